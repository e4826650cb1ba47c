#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Types into the modal input window that is about to open: once a part of it has the keyboard
// (or after a while without), notes which part, then types the text and presses Return in it,
// as the display delivers keys to the window it has focused. A window that took none of the
// keys is closed with result 0 a little later. Message thread; make it before the window opens.
class InputWindowTypist final : private juce::Timer
{
public:
    explicit InputWindowTypist (juce::String textToType);

    // The name of the part of the window that had the keyboard when typing began (a text
    // field is named as its field), and whether it was a text field; "" and false when nothing
    // of the window had it.
    juce::String focusedName;
    bool focusedOnTextField = false;
    bool typed = false;

private:
    void timerCallback() override;

    juce::String text;
    int waits = 0;
    // The window typed into, closed by this typist's own timer if it took none of the keys: a
    // delayed call of the framework's would outlive the test and its window.
    juce::Component::SafePointer<juce::Component> typedInto;
};
