#include "MediaLibraryCopy.h"

#include "datastore/MediaFolder.h"

#include <filesystem>

MediaLibraryCopy::MediaLibraryCopy (const juce::File& sourceFolder, const juce::File& destinationFolder,
                                    juce::StringArray rootFileNames)
    : source (sourceFolder), destination (destinationFolder), rootFiles (std::move (rootFileNames))
{
}

juce::String MediaLibraryCopy::check (const juce::File& from, const juce::File& to)
{
    if (from == to)
        return "The chosen folder is the media folder in use.";

    if (to.isAChildOf (from))
        return "The chosen folder lies inside the media folder in use, so the library would be copied into "
               "its own copy.";

    return {};
}

bool MediaLibraryCopy::writeFileCopy (const juce::File& from, const juce::File& to)
{
    // The kernel's own copy: as fast as the system's copy command, and never a partial file
    // reported as whole.
    std::error_code error;
    return std::filesystem::copy_file (from.getFullPathName().toStdString(), to.getFullPathName().toStdString(),
                                       error) &&
           !error;
}

bool MediaLibraryCopy::copy (TaskProgress* progress)
{
    failures.clear();
    stopRequested = false;

    struct Step
    {
        juce::File from;
        bool isFolder;
    };

    std::vector<Step> steps;
    if (source.isDirectory())
    {
        for (auto& folder : source.findChildFiles (juce::File::findDirectories, false))
            steps.push_back ({folder, true});

        for (auto& name : rootFiles)
        {
            const auto file = source.getChildFile (name);
            if (file.getParentDirectory() == source && file.existsAsFile())
                steps.push_back ({file, false});
        }
    }

    if (!steps.empty() && !destination.createDirectory())
    {
        failures.add (destination.getFullPathName());
        return false;
    }

    for (size_t i = 0; i < steps.size() && !stopRequested; ++i)
    {
        const auto& step = steps[i];
        if (progress != nullptr)
        {
            progress->setProgress ((double)(i + 1) / (double)steps.size());
            progress->setStatusMessage ("Copying " + step.from.getFileName() + "...");
        }

        const auto to = destination.getChildFile (step.from.getFileName());
        if (step.isFolder)
        {
            copyFolder (step.from, to);
        }
        else
        {
            copyFile (step.from, to);
            const auto cache = overviewCacheOf (step.from);
            if (cache.existsAsFile())
                copyFile (cache, overviewCacheOf (to));
        }
    }

    return failures.isEmpty() && !stopRequested;
}

void MediaLibraryCopy::copyFolder (const juce::File& from, const juce::File& to)
{
    if (!to.createDirectory())
    {
        failures.add (to.getFullPathName());
        return;
    }

    for (auto& file : from.findChildFiles (juce::File::findFiles, false))
        copyFile (file, to.getChildFile (file.getFileName()));

    for (auto& folder : from.findChildFiles (juce::File::findDirectories, false))
        copyFolder (folder, to.getChildFile (folder.getFileName()));
}

void MediaLibraryCopy::copyFile (const juce::File& from, const juce::File& to)
{
    // Written beside the target and swapped in by a rename, so that the target is either the
    // old file or the complete new one.
    juce::TemporaryFile temporary (to, juce::TemporaryFile::useHiddenFile);
    const auto& copied = temporary.getFile();

    if (to.isDirectory() || !fileWriter (from, copied) || copied.getSize() != from.getSize())
    {
        failures.add (to.getFullPathName());
        return;
    }

    // The copy keeps the file's modification time: a track's overview cache names the time of
    // the audio it was made from, and is otherwise read again as another version's (which is
    // all that a volume keeping no such times costs).
    copied.setLastModificationTime (from.getLastModificationTime());
    if (!temporary.overwriteTargetFileWithTemporary())
        failures.add (to.getFullPathName());
}
