#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The process-wide audio format manager: every reader of an audio file in the program goes
// through it, so it is filled once at start-up.
extern juce::AudioFormatManager audioFormatManager;

// WAV, AIFF, FLAC and Ogg Vorbis. (Windows Media formats do not exist on this platform.) A WAV or
// AIFF file lasts as long as the sample data it holds, whatever its header claims.
void registerAudioFormats (juce::AudioFormatManager&);
