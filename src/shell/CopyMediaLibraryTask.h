#pragma once

#include "MediaLibraryCopy.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Copies the media library to a new folder on a worker thread behind a modal progress window
// without a cancel button; the status line names the folder being copied. runThread (message
// thread) returns when run (worker) has ended; the result is read after that.
class CopyMediaLibraryTask final : public juce::ThreadWithProgressWindow, private TaskProgress
{
public:
    // `rootFiles`: the tracks that lie in the source folder itself.
    CopyMediaLibraryTask (const juce::String& title, const juce::File& sourceFolder,
                          const juce::File& destinationFolder, juce::StringArray rootFiles = {});

    void run() override;

    // Whether everything arrived, and what did not.
    bool succeeded() const noexcept { return success; }
    const juce::StringArray& getFailures() const noexcept { return copier.getFailures(); }

    // The tracks of the open library that lie in the media folder itself.
    static juce::StringArray rootLevelTracks();

    const juce::File source, destination;

private:
    void setProgress (double proportion) override;
    void setStatusMessage (const juce::String& message) override
    {
        ThreadWithProgressWindow::setStatusMessage (message);
    }

    MediaLibraryCopy copier;
    bool success = false;
};
