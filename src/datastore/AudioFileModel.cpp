#include "AudioFileModel.h"

#include "KeDatabase.h"
#include "LightShowModel.h"
#include "MediaFolder.h"
#include "SqlText.h"
#include "TrackImport.h"
#include "platform/Dialogs.h"
#include "platform/WholeFileWrites.h"

#include <cstdio>

namespace
{
juce::String withSlashes (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

juce::String upToLastSlash (const juce::String& path)
{
    return path.upToLastOccurrenceOf ("/", false, false);
}

juce::String afterLastSlash (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}

void deleteFolderIfEmpty (const juce::File& folder)
{
    if (isEmptyFolder (folder))
        folder.deleteFile();
}

void showFileError (const juce::String& text)
{
    dialogs().showMessageBox (Dialogs::Icon::warning, "File Error", text, "OK", nullptr);
}

// A folder of the media folder may be another drive, where a move is a copy: the original goes
// only once the copy is whole.
bool moveWhole (const juce::File& from, const juce::File& to)
{
    if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return true;

    if (copyFileWhole (from, to) && from.deleteFile())
        return true;

    to.deleteFile();
    return false;
}

// How the messages name a folder of the media folder.
juce::String describeMediaFolder (const juce::String& folderName)
{
    return folderName.isEmpty() ? juce::String ("the media folder itself") : "'" + folderName + "'";
}
} // namespace

bool AudioFileModel::importFile (const juce::String& sourcePath)
{
    const auto path = withSlashes (sourcePath);

    if (!copyAudioFileToMediaFolder (path))
        return false;

    const auto place = mediaPlaceOf (path);
    auto* db = KeDatabase::getInstance();

    const int newId =
        db->insertRow ("INSERT INTO AudioFiles(Name, Path) VALUES(?,?)",
                       {storedTextValue (trackNameOf (place.fileName)), storedTextValue (place.relativePath())});

    // A failed insert must not bind the record, nor its light show, to an earlier row.
    if (newId <= 0)
        return false;

    id = newId;
    LightShowModel().create (id, "Default lightshow", {}, {}, 120.0f);
    db->notify ("AudioFiles", id, 0);
    return true;
}

void AudioFileModel::importClickTrack (int mainTrackId, const juce::String& sourcePath)
{
    // Without a backing track the file would become an ordinary track by accident.
    if (mainTrackId <= 0)
        return;

    const auto path = withSlashes (sourcePath);
    if (!canReadAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (path)))
        return;

    AudioFileModel existing;
    if (existing.findByPath (path))
    {
        if (existing.getId() == mainTrackId)
            return;

        // The track's own click track is refreshed like the track itself; any other track
        // there (an ordinary "X click" imported on its own) is the user's, and changes only
        // when the user says so.
        const bool ownClickTrack = existing.getInt ("MainAudioFileID") == mainTrackId;
        if (!ownClickTrack && !askToOverwriteTrack (existing))
            return;

        if (!existing.overwriteFile (path))
            return;

        id = existing.getId();
    }
    else if (!importFile (path))
    {
        return;
    }

    setInt ("MainAudioFileID", mainTrackId);
}

bool AudioFileModel::overwriteFile (const juce::String& sourcePath)
{
    if (!copyAudioFileToMediaFolder (withSlashes (sourcePath)))
        return false;

    updateLengthSecs();
    return true;
}

bool AudioFileModel::findByPath (const juce::String& sourcePath)
{
    const auto place = mediaPlaceOf (toStoredText (sourcePath));
    const int found = firstIntOf (KeDatabase::getInstance()->execQuery (
        "SELECT AudioFileID FROM AudioFiles WHERE Path=?", {storedTextValue (place.relativePath())}));

    if (found <= 0)
        return false;

    id = found;
    return true;
}

juce::String AudioFileModel::getFullPath() const
{
    return fullPathOf (getString ("Path"));
}

juce::String AudioFileModel::getFolder() const
{
    return folderOf (getString ("Path"));
}

bool AudioFileModel::fileExists() const
{
    return fileExistsAt (getString ("Path"));
}

juce::String AudioFileModel::getDisplayName() const
{
    return displayNameOf (getString ("Name"), getClickTrackId() > 0);
}

juce::String AudioFileModel::folderOf (const juce::String& relativePath)
{
    return relativePath.containsChar ('/') ? upToLastSlash (relativePath) : relativePath;
}

juce::String AudioFileModel::fullPathOf (const juce::String& relativePath)
{
    // A library written on Windows may separate with "\"; a restore places such a file by "/".
    return relativePath.isEmpty() ? juce::String() : mediaFolderWithSlashes() + withSlashes (relativePath);
}

bool AudioFileModel::fileExistsAt (const juce::String& relativePath)
{
    const auto fullPath = fullPathOf (relativePath);
    return fullPath.isNotEmpty() && juce::File (fullPath).existsAsFile();
}

juce::String AudioFileModel::displayNameOf (const juce::String& name, bool hasClickTrack)
{
    return hasClickTrack ? name + " | CLICK" : name;
}

int AudioFileModel::getClickTrackId() const
{
    // MainAudioFileID 0 marks every ordinary track: an unbound record has no click track.
    if (id <= 0)
        return 0;

    // An old or damaged library may have more than one row naming the same backing track: the
    // lowest id is its click track, here and wherever tracks are read with their click tracks.
    return firstIntOf (KeDatabase::getInstance()->execQuery (
        "SELECT AudioFileID FROM AudioFiles WHERE MainAudioFileID=" + juce::String (id) +
        " ORDER BY AudioFileID LIMIT 1"));
}

void AudioFileModel::deleteClickTrack()
{
    if (const int clickId = getClickTrackId(); clickId > 0 && clickId != id)
        AudioFileModel (clickId).deleteTrack();
}

int AudioFileModel::countOtherTracksWithPath (const juce::String& relativePath) const
{
    return firstIntOf (KeDatabase::getInstance()->execQuery (
        "SELECT COUNT(*) FROM AudioFiles WHERE Path=? AND AudioFileID<>" + juce::String (id),
        {storedTextValue (relativePath)}));
}

void AudioFileModel::deleteTrack()
{
    // No undo brings the media files back, so none brings back the rows: an undo of part
    // of them (a light show without its track) could never be replayed.
    KeDatabase::getInstance()->runWithoutUndo (
        [this]
        {
            deleteClickTrack();

            const auto relativePath = getString ("Path");

            // A path brought in from elsewhere that points outside the media folder is never
            // acted on, and a file that another track still plays stays.
            if (isConfinedMediaPath (relativePath) && countOtherTracksWithPath (relativePath) == 0)
            {
                const juce::File file (getFullPath());
                file.deleteFile();
                overviewCacheOf (file).deleteFile();
                deleteFolderIfEmpty (juce::File (upToLastSlash (getFullPath())));
            }

            KeDatabase::getInstance()->execQuery ("DELETE FROM AudioFiles WHERE AudioFileID=" + juce::String (id));
        });
}

bool AudioFileModel::moveToFolder (const juce::String& folderName)
{
    if (!isValidMediaFolderName (folderName))
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "Invalid folder name",
                                  "'" + folderName +
                                      "' cannot be used as a folder of the Kestrune Setlist media folder.\n\n"
                                      "A folder name cannot contain '/' or '\\' and cannot be '.' or '..'.",
                                  "OK", nullptr);
        return false;
    }

    const auto oldPath = getString ("Path");
    const auto fileName = afterLastSlash (oldPath);

    if (!isConfinedMediaPath (oldPath))
    {
        showFileError ("Could not move '" + oldPath + "': it does not lie in the Kestrune Setlist media folder.");
        return false;
    }

    const auto newPath = folderName + "/" + fileName;
    if (newPath == oldPath)
        return true;

    const juce::File oldFile (mediaFolderWithSlashes() + oldPath);
    const juce::File newFile (mediaFolderWithSlashes() + newPath);
    const auto folderText = describeMediaFolder (folderName);

    if (newFile.exists() || countOtherTracksWithPath (newPath) > 0)
    {
        showFileError ("Could not move '" + fileName + "' into " + folderText +
                       ": a file of that name is already there.");
        return false;
    }

    const auto newFolder = newFile.getParentDirectory();
    const bool folderExisted = newFolder.isDirectory();

    // A file that another track also names is copied, so that track keeps its file.
    const bool shared = countOtherTracksWithPath (oldPath) > 0;
    auto transfer = [shared] (const juce::File& from, const juce::File& to)
    { return shared ? copyFileWhole (from, to) : moveWhole (from, to); };

    if (oldFile.existsAsFile() && !(newFolder.createDirectory() && transfer (oldFile, newFile)))
    {
        if (!folderExisted)
            deleteFolderIfEmpty (newFolder);

        showFileError ("Could not move '" + fileName + "' into " + folderText + ".");
        return false;
    }

    const auto oldCache = overviewCacheOf (oldFile), newCache = overviewCacheOf (newFile);
    if (oldCache.existsAsFile() && newCache.deleteFile())
        transfer (oldCache, newCache);

    setString ("Path", newPath);

    if (!shared)
        deleteFolderIfEmpty (oldFile.getParentDirectory());

    return true;
}

bool AudioFileModel::locateMissingFile()
{
    const auto fullPath = getFullPath();
    if (fullPath.isNotEmpty() && juce::File (fullPath).existsAsFile())
        return true;

    const auto fileName = afterLastSlash (fullPath);
    dialogs().showMessageBox (Dialogs::Icon::info, "Audio file not found in Kestrune Setlist media folder",
                              "File '" + fileName + "' not found - please locate it in the next window...", "OK",
                              nullptr);

    const int dot = fileName.lastIndexOfChar ('.');
    Dialogs::ChooserRequest request;
    request.mode = Dialogs::ChooserMode::openFile;
    request.title = "Locate " + fileName;
    request.initialLocation =
        juce::File (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/" + fileName);
    request.patterns = "*" + (dot >= 0 ? fileName.substring (dot) : juce::String());

    const auto chosen = dialogs().chooseFiles (request);
    if (chosen.isEmpty())
        return false;

    const auto& file = chosen.getReference (0);
    if (!file.existsAsFile() || file.getFileName() != fileName)
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "Audio file not found",
                                  "Could not find '" + fileName + "' in your chosen location.", "OK", nullptr);
        return false;
    }

    const auto chosenPath = withSlashes (file.getFullPathName());
    const auto place = mediaPlaceOf (chosenPath);

    // Copying into a place that another track names would replace that track's audio.
    if (place.relativePath() != getString ("Path") && countOtherTracksWithPath (place.relativePath()) > 0)
    {
        showFileError ("Could not copy '" + fileName + "' into " + describeMediaFolder (place.folderName) +
                       ": another track of the library uses the file of that name there.");
        return false;
    }

    if (!copyAudioFileToMediaFolder (chosenPath))
        return false;

    setString ("Path", place.relativePath());
    return true;
}

float AudioFileModel::updateLengthSecs()
{
    const auto length = readAudioFileLengthSecs (juce::File (getFullPath()));
    if (!length.has_value())
        return 0.0f;

    setFloat ("LengthSecs", *length);
    return *length;
}

void AudioFileModel::ensureLengthSecs()
{
    if (!isKnownLength (getFloat ("LengthSecs")))
        updateLengthSecs();
}

bool AudioFileModel::isKnownLength (double seconds)
{
    // Written so that a value that is not a number fails the test.
    return seconds > 0.0 && seconds <= longestLengthSecs;
}

double AudioFileModel::getLengthSecs()
{
    ensureLengthSecs();
    const double stored = getFloat ("LengthSecs");
    return isKnownLength (stored) ? stored : 0.0;
}

std::vector<LightShowModel> AudioFileModel::getLightShows() const
{
    return KeDatabase::getInstance()->listOf<LightShowModel> ("SELECT LightShowID FROM LightShows WHERE AudioFileID=" +
                                                              juce::String (id));
}
