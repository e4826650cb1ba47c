/*
 * Maps a source path to a folder-and-file place in the media folder, copies the file there, and
 * answers questions about media files. mediaPlaceOf normalises the path and keeps only the last
 * folder name and the file name. copyAudioFileToMediaFolder then checks that place, creates the
 * folders, copies the file off the message thread and deletes the stale overview cache. liesInside
 * and resolvedPath compare real paths, so that a link cannot carry an action outside a folder.
 */
#include "MediaFolder.h"
#include "ImportRun.h"
#include "SupportContact.h"

#include "platform/Dialogs.h"
#include "platform/OffMessageThread.h"
#include "platform/WholeFileWrites.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
juce::String normalisedSourcePath (const juce::String& sourcePath)
{
    // For example "a/./b//../c" gives "a/c" and "/../x" gives "/x", while a relative "../../x"
    // keeps both ".." steps, because a ".." after a kept ".." does not cancel it.
    const bool absolute = sourcePath.startsWith ("/");
    juce::StringArray steps;

    for (auto& step : juce::StringArray::fromTokens (sourcePath, "/", {}))
    {
        if (step.isEmpty() || step == ".")
            continue;

        if (step == ".." && !steps.isEmpty() && steps[steps.size() - 1] != "..")
            steps.remove (steps.size() - 1);
        else if (step == ".." && absolute)
            continue; // nothing lies above the root
        else
            steps.add (step);
    }

    return (absolute ? "/" : "") + steps.joinIntoString ("/");
}

bool isOneFolderStep (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf ("/\\");
}

// The path with every link on the way resolved: the nearest part of it that exists, resolved,
// followed by the rest, which holds no link since it does not exist yet. Nothing when the part
// that exists cannot be resolved (a link that leads nowhere).
std::optional<juce::String> resolvedPath (const juce::File& file)
{
    auto existing = file;
    struct stat status;
    // lstat counts a link as existing even when it leads nowhere; the loop stops at the root,
    // whose parent is itself.
    while (::lstat (existing.getFullPathName().toRawUTF8(), &status) != 0 && existing != existing.getParentDirectory())
        existing = existing.getParentDirectory();

    char resolved[PATH_MAX];
    // A dangling link found by the loop above fails here, and the result is nothing.
    if (::realpath (existing.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return std::nullopt;

    const auto rest = file.getRelativePathFrom (existing);
    return existing == file ? juce::String::fromUTF8 (resolved) : juce::String::fromUTF8 (resolved) + "/" + rest;
}

void showCopyError (const juce::String& title, const juce::String& text)
{
    dialogs().showMessageBox (Dialogs::Icon::warning, title,
                              text + "\n\nPlease report this issue to " + supportContactAddress, "OK", nullptr);
}
} // namespace

bool MediaPlace::isInsideMediaFolder() const
{
    // A folder name of ".." that a relative path could not resolve fails here, as does any name
    // holding "/" or "\".
    return isOneFolderStep (fileName) && (folderName.isEmpty() || isOneFolderStep (folderName));
}

MediaPlace mediaPlaceOf (const juce::String& sourcePath)
{
    const auto path = normalisedSourcePath (sourcePath);
    const int lastSlash = path.lastIndexOfChar ('/');

    // The text before the last "/", or the whole text when there is none.
    const auto directory = lastSlash < 0 ? path : path.substring (0, lastSlash);

    MediaPlace place;
    // Only the last folder step is kept: "/music/album/song.wav" gives folder "album" and file
    // "song.wav", while a bare "song.wav" gives an empty folder name.
    if (directory.containsChar ('/'))
        place.folderName = directory.fromLastOccurrenceOf ("/", false, false);

    place.fileName = lastSlash < 0 ? path : path.substring (lastSlash + 1);
    return place;
}

juce::String mediaFolderWithSlashes()
{
    return mediaFolderPath.replaceCharacter ('\\', '/');
}

juce::File mediaFileOf (const MediaPlace& place)
{
    return juce::File (mediaFolderWithSlashes() + place.folderName + "/" + place.fileName);
}

bool isValidMediaFolderName (const juce::String& folderName)
{
    return folderName.isEmpty() || isOneFolderStep (folderName);
}

juce::String trackNameOf (const juce::String& fileName)
{
    const int dot = fileName.lastIndexOfChar ('.');
    // For example "song.wav" gives "song" and "a.b.wav" gives "a.b", while ".hidden" stays whole
    // because its dot is at index 0.
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

juce::File overviewCacheOf (const juce::File& mediaFile)
{
    return juce::File (mediaFile.getFullPathName() + ".luxan");
}

juce::File fileInside (const juce::File& folder, const juce::String& relativePath)
{
    // An absolute path is never read for "~".
    return juce::File (folder.getFullPathName() + "/" + relativePath);
}

bool liesInside (const juce::File& folder, const juce::File& file)
{
    // The cheap lexical test comes first, and the resolved test then catches links; the parent is
    // resolved rather than the file, so a link file is judged by where it sits.
    if (!file.isAChildOf (folder))
        return false;

    const auto realFolder = resolvedPath (folder);
    const auto realParent = resolvedPath (file.getParentDirectory());
    // Trimming and then adding "/" stops "/media2" from passing as inside "/media"; a folder that
    // resolves to "/" matches every absolute path.
    return realFolder && realParent &&
           (*realParent == *realFolder || realParent->startsWith (realFolder->trimCharactersAtEnd ("/") + "/"));
}

bool isEmptyFolder (const juce::File& folder)
{
    return folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0;
}

bool copyAudioFileToMediaFolder (const juce::String& sourcePath)
{
    const juce::File mediaFolder (mediaFolderWithSlashes());

    // Each failure shows its own numbered box and returns false before anything further is
    // created.
    if (!mediaFolder.exists() && !mediaFolder.createDirectory())
    {
        showCopyError ("Kestrune Setlist : Fatal Error", "[#2001] Could not create Kestrune Setlist media folder.");
        return false;
    }

    const auto place = mediaPlaceOf (sourcePath);

    if (!place.isInsideMediaFolder())
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "File Error",
                                  "Could not import '" + sourcePath +
                                      "': it does not name a file that can be placed inside the Kestrune Setlist "
                                      "media folder.",
                                  "OK", nullptr);
        return false;
    }

    const juce::File subfolder (mediaFolderWithSlashes() + place.folderName);

    if (!subfolder.exists() && !subfolder.createDirectory())
    {
        showCopyError ("File Error", "[#2002] Could not create Kestrune Setlist media subfolder.");
        return false;
    }

    // getChildFile leaves an absolute source path as it is and resolves a relative one against the
    // working directory.
    const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (sourcePath));
    const auto destination = mediaFileOf (place);

    // Copying a file onto itself succeeds without touching it. The copy is written beside the
    // file it replaces (an overwritten track's own): a full drive or a kill leaves the old one.
    // The copy and its sync take long for a big file: the window and the show's screen go on
    // meanwhile.
    auto* import = ImportRun::current();
    if (source != destination)
    {
        // Outside an import the copy always goes ahead; inside one, aboutToCopy can refuse it, and
        // the refusal then takes the failure path below.
        bool copied = import == nullptr || import->aboutToCopy (place);
        KeepCopying keepGoing;
        if (import != nullptr)
            keepGoing = [import] { return import->keepCopying(); };
        if (copied)
            runOffMessageThread (
                [&] { copied = source.existsAsFile() && replaceWithCopyWhole (source, destination, keepGoing); });

        if (!copied)
        {
            // An import tells of a stop and of a full drive once, for the whole of it.
            if (import != nullptr && import->isStopRequested())
                return false;
            // Too little room for the source's size is taken as a full drive and left for the
            // import to report.
            if (import != nullptr && subfolder.getBytesFreeOnVolume() < source.getSize())
            {
                import->noRoomFor (sourcePath);
                return false;
            }
            showCopyError ("File Error", "[#2003] Could not copy audio file into Kestrune Setlist media folder.");
            return false;
        }
    }
    // This is also reached when source and destination are the same file, so the import counts
    // that file as copied.
    if (import != nullptr)
        import->copied (sourcePath);

    // JUCE's deleteFile returns true when the file does not exist, so only a cache that exists and
    // cannot be removed fails.
    if (!overviewCacheOf (destination).deleteFile())
    {
        showCopyError ("File Error", "[#2004] Could not remove old wave thumbnail file.");
        return false;
    }

    return true;
}

bool canReadAudioFile (const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader> (audioFormatManager.createReaderFor (file)) != nullptr;
}

std::optional<float> readAudioFileLengthSecs (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormatManager.createReaderFor (file));

    // A zero or negative rate would make the division meaningless; for example 441000 samples at
    // 44100 Hz gives 10.0 s.
    if (reader == nullptr || reader->sampleRate <= 0)
        return std::nullopt;

    return (float)((double)reader->lengthInSamples / reader->sampleRate);
}

bool isConfinedMediaPath (const juce::String& relativePath)
{
    // For example "album/song.wav" and "/song.wav" pass, while "song.wav" fails for having no
    // slash and "a/b/c.wav" fails because its second part holds a slash.
    const int slash = relativePath.indexOfChar ('/');
    if (slash < 0)
        return false;

    return isValidMediaFolderName (relativePath.substring (0, slash)) &&
           isOneFolderStep (relativePath.substring (slash + 1));
}
