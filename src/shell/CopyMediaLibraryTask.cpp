#include "CopyMediaLibraryTask.h"

#include "datastore/KeDatabase.h"
#include "datastore/MediaFolder.h"

CopyMediaLibraryTask::CopyMediaLibraryTask (const juce::String& title, const juce::File& sourceFolder,
                                            const juce::File& destinationFolder, juce::StringArray rootFiles)
    : juce::ThreadWithProgressWindow (title, true, false), source (sourceFolder), destination (destinationFolder),
      copier (sourceFolder, destinationFolder, std::move (rootFiles))
{
}

void CopyMediaLibraryTask::run()
{
    success = copier.copy (this);
}

void CopyMediaLibraryTask::setProgress (double proportion)
{
    // Told before each step: a thread asked to exit ends the copy after the current one.
    if (threadShouldExit())
        copier.requestStop();

    ThreadWithProgressWindow::setProgress (proportion);
}

juce::StringArray CopyMediaLibraryTask::rootLevelTracks()
{
    juce::StringArray names;
    for (auto& track : KeDatabase::getInstance()->searchAudioFiles ({}))
    {
        // "/name": a file in the media folder itself.
        const auto path = track.getString ("Path");
        if (path.startsWithChar ('/') && isConfinedMediaPath (path))
            names.addIfNotAlreadyThere (path.substring (1));
    }
    return names;
}
