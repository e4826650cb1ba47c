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
    success = copier.copy (
        [this] (const juce::String& name, double proportion)
        {
            if (threadShouldExit())
                copier.requestStop();

            setProgress (proportion);
            setStatusMessage ("Copying " + name + "...");
        });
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
