#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A desktop window showing one graph node's plug-in editor, or a generic parameter editor when
// the processor has none. Message thread.
class PluginWindow final : public juce::DocumentWindow
{
public:
    // A window that has no place of its own yet opens beside `keepClear` (a window it must not
    // hide) or, when no side of it has room, in the bottom right corner of the screen; without
    // one, at a random place.
    PluginWindow (juce::AudioProcessorEditor* editor, juce::AudioProcessorGraph::Node* node, bool isGeneric,
                  juce::Rectangle<int> keepClear = {});
    ~PluginWindow() override;

    enum class Where
    {
        anywhere,
        // Only where it hides nothing of `keepClear`; otherwise no window opens.
        onlyBeside
    };

    // The open, non-generic window of this node, or a new window; null when `where` leaves it no
    // place.
    static PluginWindow* getWindowFor (juce::AudioProcessorGraph::Node* node, juce::Rectangle<int> keepClear = {},
                                       Where where = Where::anywhere);

    // The top left corner for a window of `size` beside `keepClear` in the screen area `screen`:
    // right of it, else left of it, else below, else above, top or left edges level with it
    // where the screen allows; nothing when no side has room.
    static std::optional<juce::Point<int>> placeBeside (juce::Rectangle<int> keepClear, juce::Point<int> size,
                                                        juce::Rectangle<int> screen);

    // Deletes every open plug-in window, newest first.
    static void closeAllCurrentlyOpenWindows();

    juce::AudioProcessorGraph::Node* getNode() const noexcept { return node.get(); }
    bool isGenericEditor() const noexcept { return isGeneric; }

    void moved() override;
    void closeButtonPressed() override;

private:
    juce::AudioProcessorGraph::Node::Ptr node;
    bool isGeneric;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};

// The open plug-in windows, in opening order.
extern juce::Array<PluginWindow*> activePluginWindows;

// The lighting controller's open editor window, or null.
extern PluginWindow* lightingEditorWindow;
