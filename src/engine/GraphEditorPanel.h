#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class FilterGraph;

// What the graph panel's pop-up menu offers: the known plug-ins of whoever holds them (the main
// window). The panel finds it among its parent components.
class PluginMenuProvider
{
public:
    virtual ~PluginMenuProvider() = default;

    virtual void addPluginsToMenu (juce::PopupMenu&) = 0;

    // The description behind a chosen menu item, or null.
    virtual const juce::PluginDescription* getChosenType (int menuItemId) = 0;
};

// The (hidden) editor area of the graph: it adds plug-ins at a position. Message thread.
class GraphEditorPanel final : public juce::Component, public juce::ChangeListener
{
public:
    explicit GraphEditorPanel (FilterGraph&);
    ~GraphEditorPanel() override;

    // Adds the plug-in at (x, y) in pixels, stored as fractions of the panel's size; a panel
    // that was never laid out stores 0.
    juce::AudioProcessor* createNewPlugin (const juce::PluginDescription*, int x, int y);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    FilterGraph& graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditorPanel)
};
