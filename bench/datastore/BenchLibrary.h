#pragma once

#include <juce_core/juce_core.h>

// Writes a fresh library file with `tracks` rows straight through SQLite (much faster than
// the record classes), then opens it in the program's connection. Every tenth track is the
// click track of the one before, and the tracks are spread over 40 folders, as in a real
// library.
void openBenchLibrary (const juce::File& file, int tracks);

// A fresh library in a temporary folder, open for the benchmark's lifetime.
struct BenchLibrary
{
    explicit BenchLibrary (int tracks);
    ~BenchLibrary();

    juce::File folder, file;
};
