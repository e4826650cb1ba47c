#pragma once

#include "ColouredBox.h"
#include "LuxanButton.h"

// A row of command buttons in two groups, one from the left edge and one at the right.
// The toolbar owns its buttons. Message thread only.
class LuxanToolbar : public ColouredBox
{
public:
    explicit LuxanToolbar (juce::Colour colour);
    ~LuxanToolbar() override;

    // Adds a button to the left group, or to the right one; `listener` may be null. The
    // button gets its place at the next layout.
    LuxanButton* addButton (const juce::String& text, juce::Button::Listener* listener,
                            const juce::String& iconFileName, bool rightGroup);

    void resized() override;

    // The row's one text size: the largest with which every label that can read whole at its
    // button's size does, so that no label stands small beside larger ones. None when no label
    // reads whole.
    std::optional<float> labelHeight() const;

    // All buttons share the width equally when set.
    bool stretchButtons = false;

    juce::Array<LuxanButton*> leftButtons;
    juce::Array<LuxanButton*> rightButtons;
    // One entry per added button, both groups in adding order.
    juce::Array<juce::Button::Listener*> buttonListeners;

private:
    juce::Array<LuxanButton*> buttonsInAddingOrder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuxanToolbar)
};
