#pragma once

#include "backup/TaskProgress.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// Copies the media library into another folder: every folder directly inside the media
// folder with everything in it, and the tracks that lie in the media folder itself with their
// overview caches. Nothing in the source is changed.
//
// A file already at the destination is replaced only once its new copy is complete and on the
// disk, so a copy that fails leaves the old file as it was. A link is not followed: a link to a
// folder, or to a file outside the media folder, is reported as not copied. The copy goes on
// after a failure and reports every file and folder it could not copy.
//
// Threads: check() on any thread; copy() runs on one thread at a time (the task's worker);
// requestStop() from any thread.
class MediaLibraryCopy
{
public:
    // Writes the bytes of one file into a new file; false when it could not. Tests put a
    // failing one in place of the real one.
    using FileWriter = std::function<bool (const juce::File& from, const juce::File& to)>;

    // `rootFiles`: names of the tracks that lie in the source folder itself.
    MediaLibraryCopy (const juce::File& source, const juce::File& destination, juce::StringArray rootFiles = {});

    // Why the library cannot be copied from `source` to `destination` (the same folder, or
    // one inside the source, which would copy into its own output); empty when it can.
    static juce::String check (const juce::File& source, const juce::File& destination);

    // Copies everything; true when every folder and file arrived. Before each step (a folder,
    // or a track of the root) the progress hears "Copying <name>..." and the share of the steps
    // reached with it, (i + 1) / n.
    bool copy (TaskProgress* = nullptr);

    // Ends the copy after the current step.
    void requestStop() noexcept { stopRequested = true; }

    // What could not be copied, as destination paths.
    const juce::StringArray& getFailures() const noexcept { return failures; }

    void setFileWriter (FileWriter writer) { fileWriter = std::move (writer); }

    // The file writer's copy: every byte, on the disk.
    static bool writeFileCopy (const juce::File& from, const juce::File& to);

private:
    void copyFolder (const juce::File& from, const juce::File& to);
    void copyFile (const juce::File& from, const juce::File& to);
    void syncFolder (const juce::File&);

    juce::File source, destination;
    juce::StringArray rootFiles;
    FileWriter fileWriter = writeFileCopy;
    juce::StringArray failures;
    std::atomic<bool> stopRequested{false};
};
