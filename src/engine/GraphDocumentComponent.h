#pragma once

#include "FilterGraph.h"
#include "GraphEditorPanel.h"

#include <juce_audio_utils/juce_audio_utils.h>

// Shows the tooltip of the component under the mouse in one line.
class TooltipBar final : public juce::Component, private juce::Timer
{
public:
    TooltipBar();

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    juce::String tip;
};

// Owns the graph and the player that plays it on the audio device. The main window's content
// holds it as a hidden child for the window's life: deleting it takes the player off the device
// manager and closes the plug-in windows before the graph goes. Message thread.
class GraphDocumentComponent final : public juce::Component
{
public:
    explicit GraphDocumentComponent (juce::AudioDeviceManager&);
    ~GraphDocumentComponent() override;

    // Adds a plug-in at a position of the editor panel (pixels).
    juce::AudioProcessor* createNewPlugin (const juce::PluginDescription*, int x, int y);

    FilterGraph& getGraph() noexcept { return graph; }
    juce::AudioProcessorPlayer& getGraphPlayer() noexcept { return graphPlayer; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return *deviceManager; }

    // The graph stops sounding while it is rewired, and sounds again afterwards.
    void detachPlayerFromDevice();
    void attachPlayerToDevice();

    void resized() override;

private:
    FilterGraph graph;
    juce::AudioDeviceManager* deviceManager;
    juce::AudioProcessorPlayer graphPlayer;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<GraphEditorPanel> graphPanel;
    std::unique_ptr<juce::MidiKeyboardComponent> keyboardComponent;
    std::unique_ptr<TooltipBar> tooltipBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphDocumentComponent)
};
