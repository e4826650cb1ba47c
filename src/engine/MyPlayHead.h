#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The play head handed to the lighting controller: it reports only the tempo (and position 0,
// which JUCE's VST 2 host insists on). The message thread sets the tempo; the controller reads
// it on the audio thread, so it is a lock-free atomic.
//
// JUCE's processor graph hands its own play head to every node before each block, so this play
// head must be given to the graph, not to the controller's node.
class MyPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    void setBpm (float newBpm) noexcept { bpm.store (newBpm); }
    float getBpm() const noexcept { return bpm.load(); }

private:
    std::atomic<float> bpm{120.0f};
};

extern MyPlayHead playHead;
