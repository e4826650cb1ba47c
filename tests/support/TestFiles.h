#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Files that tests make and read with their own means, beside the program's.

// A folder of the test's own in the temporary folder, deleted with all it holds when the object
// goes. Tests run in many processes at once: the folder is made in one step under a name no
// other process can be given (mkdtemp), never under a name looked up first and made after.
struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& prefix = "kestrune-test");
    ~TemporaryFolder();
    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File folder;
};

// Such a folder, made for a caller that deletes it itself. Throws (failing the test) when the
// temporary folder takes none.
juce::File makeTemporaryFolder (const juce::String& prefix);

using Rows = std::vector<std::vector<std::string>>;

// Runs SQL on a file through a connection of the test's own, beside the program's.
void runSql (const juce::File& file, const std::string& sql);

// Every row of the query, each value as text ("NULL" for NULL).
Rows queryRows (const juce::File& file, const std::string& sql);

// A fresh version-7 library, as the build makes it.
void writeFreshLibrary (const juce::File& file);

// Writes the buffer as a 16-bit WAV file (replacing one that is there), creating its folder.
void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
