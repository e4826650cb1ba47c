#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Files that tests make and read with their own means, beside the program's.

using Rows = std::vector<std::vector<std::string>>;

// Runs SQL on a file through a connection of the test's own, beside the program's.
void runSql (const juce::File& file, const std::string& sql);

// Every row of the query, each value as text ("NULL" for NULL).
Rows queryRows (const juce::File& file, const std::string& sql);

// A fresh version-7 library, as the build makes it.
void writeFreshLibrary (const juce::File& file);

// Writes the buffer as a 16-bit WAV file (replacing one that is there), creating its folder.
void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
