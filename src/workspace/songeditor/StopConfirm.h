#pragma once

#include "look/ColouredBox.h"

// The small sunken box over the waveform that asks for a second press to stop playback.
// Message thread only.
class StopConfirm final : public ColouredBox
{
public:
    explicit StopConfirm (const juce::String& message);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getMessage() const { return label->getText(); }

private:
    juce::Label* label; // owned as a child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopConfirm)
};
