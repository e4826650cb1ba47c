#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <functional>

// A mono sine WAV of the given length at 8 kHz (small and quick to read in the background).
juce::File writeToneWav (const juce::File& file, double seconds, float level = 0.5f);

// Runs the message loop until the condition holds or the time is up; the condition's answer.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

// A temporary folder deleted at the end of the test.
struct TemporaryFolder
{
    TemporaryFolder();
    ~TemporaryFolder();
    juce::File folder;
};
