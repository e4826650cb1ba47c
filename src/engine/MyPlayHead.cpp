/*
 * Reports position 0 and the current tempo to whoever asks.
 */
#include "MyPlayHead.h"

MyPlayHead playHead;

juce::Optional<juce::AudioPlayHead::PositionInfo> MyPlayHead::getPosition() const
{
    PositionInfo info;
    info.setTimeInSamples (0);
    info.setBpm ((double)bpm.load());
    return info;
}
