#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The trimmed section of a file as an endless stream: stream position p plays section sample
// p mod length, so the stream runs on into the next pass by itself. Whether a pass is heard
// again or cut off at its end is then decided by the player on each block, and a loop never
// needs the transport stopped, moved or started again on the audio thread. An empty section
// reads as silence.
//
// Threads: the transport's read-ahead thread reads and moves it; the message thread creates it
// and reads its length and rate.
class RepeatingSource final : public juce::PositionableAudioSource
{
public:
    explicit RepeatingSource (juce::AudioFormatReaderSource& section);

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    void setNextReadPosition (juce::int64 position) override { nextReadPosition = std::max ((juce::int64)0, position); }
    juce::int64 getNextReadPosition() const override { return nextReadPosition; }

    // Endless, and far enough from the limit that the transport may scale it by a rate ratio.
    juce::int64 getTotalLength() const override { return std::numeric_limits<juce::int64>::max() / 8; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}

    juce::int64 getSectionLength() const noexcept { return sectionLength; }
    double getSampleRate() const noexcept { return reader.sampleRate; }

    // Where stream position p falls in its pass, from 0 to the section length; a position on a
    // pass boundary other than 0 counts as the end of the pass before it.
    static juce::int64 positionInPass (juce::int64 p, juce::int64 sectionLength) noexcept;

private:
    juce::AudioFormatReader& reader;
    const juce::int64 sectionLength;
    juce::int64 nextReadPosition = 0;

    JUCE_DECLARE_NON_COPYABLE (RepeatingSource)
};
