#pragma once

#include "look/ColouredBox.h"

// The right-hand side of the main window: the set player, the song editor and the light-show
// list, each filling the whole panel; which of them is visible decides what is seen. Message
// thread.
class RightPanel final : public ColouredBox
{
public:
    RightPanel();

    void resized() override;

    // The three views, in their order of creation; each is null until its view is built here.
    juce::Component* setPlayer = nullptr;
    juce::Component* songEditor = nullptr;
    juce::Component* lightShowList = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPanel)
};
