#pragma once

#include "DbModel.h"
#include "LightShowModel.h"

#include <vector>

// A track of the library: one row of AudioFiles, either a backing track or the click track
// of one (MainAudioFileID names its backing track). It ties the row to its file in the media
// folder: Path is "folder name/file name" relative to the media folder.
//
// Message thread, except getFullPath, which the backup task also calls from its worker.
class AudioFileModel : public DbModel
{
public:
    explicit AudioFileModel (int id = 0) : DbModel ("AudioFiles", "AudioFileID", id) {}

    // Copies the file into the media folder, inserts its row with a "Default lightshow" and
    // binds the record to it. False, with the record unbound, when the copy or the insert
    // failed (their boxes have been shown).
    bool importFile (const juce::String& sourcePath);

    // Attaches the file as the click track of the given backing track when an audio format
    // opens it. A track already at the file's place in the media folder becomes the click
    // track (its file copied again), so one media file never gets a second row; unless it is
    // already this track's click track, the user is asked first, as for any overwrite.
    void importClickTrack (int mainTrackId, const juce::String& sourcePath);

    // Copies the file again over this track's media file and reads its length again. The row
    // keeps its id, name, path and light shows.
    bool overwriteFile (const juce::String& sourcePath);

    // Binds the record to the track at the place the source file would get, if there is one.
    bool findByPath (const juce::String& sourcePath);

    juce::String getFullPath() const;
    juce::String getFolder() const;
    bool fileExists() const;

    // The name, followed by " | CLICK" when the track has a click track.
    juce::String getDisplayName() const;

    // The same rules applied to column values already read, for listings that read many rows
    // in one query: a Path's folder, its full path ("" for an empty Path), whether its file is
    // there, and a display name.
    static juce::String folderOf (const juce::String& relativePath);
    static juce::String fullPathOf (const juce::String& relativePath);
    static bool fileExistsAt (const juce::String& relativePath);
    static juce::String displayNameOf (const juce::String& name, bool hasClickTrack);

    // 0 when the track has no click track.
    int getClickTrackId() const;
    void deleteClickTrack();

    // Deletes the click track, the media file with its overview cache (unless another track
    // names the same file), a folder left empty, and the row with its light shows.
    void deleteTrack();

    // Moves the file and its overview cache into a folder of the media folder, then the row.
    // Refuses (with a box) a name that is not one folder in the media folder and a target
    // that already holds a file of that name; a move that fails changes nothing and says so.
    bool moveToFolder (const juce::String& folderName);

    // True when the file is there, or after the user picked it and it was copied in. A pick
    // that would land on another track's file is refused with a box.
    bool locateMissingFile();

    // The longest a track can last: a stored length beyond it is damaged.
    static constexpr double longestLengthSecs = 24.0 * 60.0 * 60.0;

    // A stored length that can be trusted: a number of seconds above 0 and within the longest.
    static bool isKnownLength (double seconds);

    // Reads the length from the file and stores it; 0 when no format opens the file.
    float updateLengthSecs();
    // Reads it from the file when the stored length is not known (0, or damaged).
    void ensureLengthSecs();
    // The length as the show counts it: the stored one, else the file's (read and stored as
    // ensureLengthSecs does); 0 when neither is known.
    double getLengthSecs();

    // The light shows of this track, in the order the database gives them.
    std::vector<LightShowModel> getLightShows() const;

private:
    int countOtherTracksWithPath (const juce::String& relativePath) const;
};
