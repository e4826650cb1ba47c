#pragma once

#include "TestFiles.h"
#include "Waiting.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

// A mono sine WAV of the given length at 8 kHz (small and quick to read in the background).
juce::File writeToneWav (const juce::File& file, double seconds, float level = 0.5f);
