#include "MediaLibraryCopy.h"

#include "datastore/MediaFolder.h"
#include "platform/WholeFileWrites.h"

#include <climits>
#include <cstdlib>
#include <optional>

namespace
{
std::optional<juce::String> realPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return std::nullopt;
    return juce::String::fromUTF8 (resolved);
}

// A link is copied only as the file it leads to inside the source: a link to a folder is never
// followed (one back to the media folder would copy the library into itself over and over), nor
// one that leads outside the library.
bool isCopiedLink (const juce::File& source, const juce::File& link)
{
    const auto realSource = realPathOf (source), realTarget = realPathOf (link);
    return link.existsAsFile() && realSource && realTarget && realTarget->startsWith (*realSource + "/");
}
} // namespace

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
    return copyFileWhole (from, to);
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
        {
            if (folder.isSymbolicLink())
                failures.add (fileInside (destination, folder.getFileName()).getFullPathName());
            else
                steps.push_back ({folder, true});
        }

        for (auto& name : rootFiles)
        {
            const auto file = fileInside (source, name);
            if (file.getParentDirectory() == source && file.existsAsFile() &&
                (!file.isSymbolicLink() || isCopiedLink (source, file)))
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

        const auto to = fileInside (destination, step.from.getFileName());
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

    if (!steps.empty())
        syncFolder (destination);

    return failures.isEmpty() && !stopRequested;
}

// The files renamed into a folder are there for good only once the folder is on the disk.
void MediaLibraryCopy::syncFolder (const juce::File& folder)
{
    if (!putOnDisk (folder))
        failures.add (folder.getFullPathName());
}

void MediaLibraryCopy::copyFolder (const juce::File& from, const juce::File& to)
{
    if (!to.createDirectory())
    {
        failures.add (to.getFullPathName());
        return;
    }

    for (auto& file : from.findChildFiles (juce::File::findFiles, false))
    {
        const auto target = fileInside (to, file.getFileName());
        if (file.isSymbolicLink() && !isCopiedLink (source, file))
            failures.add (target.getFullPathName());
        else
            copyFile (file, target);
    }

    for (auto& folder : from.findChildFiles (juce::File::findDirectories, false))
    {
        const auto target = fileInside (to, folder.getFileName());
        if (folder.isSymbolicLink())
            failures.add (target.getFullPathName());
        else
            copyFolder (folder, target);
    }

    // The files renamed into it and the folders made in it.
    syncFolder (to);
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
