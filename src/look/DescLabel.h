#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A read-only text box that reports a double-click as a change message instead of selecting
// a word. Message thread only.
class DescLabel final : public juce::TextEditor, public juce::ChangeBroadcaster
{
public:
    DescLabel();

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DescLabel)
};
