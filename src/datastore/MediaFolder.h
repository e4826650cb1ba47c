#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Where a track's file lies in the media folder, and copying files into it.
//
// A track's place is "folder name/file name": the name of the folder that held the source
// file, and the file's name. Everything here runs on the message thread, except
// mediaFolderWithSlashes, which the backup task also reads.

struct MediaPlace
{
    juce::String folderName; // empty for a file in the media folder itself
    juce::String fileName;

    // The media-relative path kept in the library: folder name + "/" + file name.
    juce::String relativePath() const { return folderName + "/" + fileName; }

    // False when the place would lie outside the media folder (a ".." that could not be
    // resolved) or names no file.
    bool isInsideMediaFolder() const;
};

// The place a source file gets. The source path uses "/" as separator; "." and ".." steps
// and doubled separators are resolved first, so that a path can never name a folder above
// the media folder.
MediaPlace mediaPlaceOf (const juce::String& sourcePath);

// The media folder with "/" separators and its trailing "/".
juce::String mediaFolderWithSlashes();

// The media file of a place.
juce::File mediaFileOf (const MediaPlace&);

// A folder name the user may move tracks into: one folder directly in the media folder, or
// the empty name for the media folder itself. "/", "\", "." and ".." are refused.
bool isValidMediaFolderName (const juce::String& folderName);

// The display name of a file: its name without the extension, or the whole name when the
// only "." is its first character or there is none.
juce::String trackNameOf (const juce::String& fileName);

// The waveform overview cache that lies beside a media file.
juce::File overviewCacheOf (const juce::File& mediaFile);

// The file at a path relative to the folder ("/" separators), every character of it taken as it
// is: unlike juce::File::getChildFile, a leading "~" names a folder of that name, not a home
// folder.
juce::File fileInside (const juce::File& folder, const juce::String& relativePath);

// Whether `file` lies inside `folder` once every link on the way to it is resolved: a link in
// the media folder to a folder elsewhere must not lead a restore or a copy to act there. The
// file itself may be a link (replacing or deleting one acts on the link alone).
bool liesInside (const juce::File& folder, const juce::File& file);

// True when the folder holds no entries at all, hidden ones included.
bool isEmptyFolder (const juce::File& folder);

// Copies a source file ("/" separators) to its place in the media folder, replacing a file
// already there and deleting that file's stale overview cache. Each failure is shown in its
// own box and gives false; during an import (ImportRun), a stop and a full drive give false
// without a box, for the import to tell once.
bool copyAudioFileToMediaFolder (const juce::String& sourcePath);

// Whether a registered audio format opens the file (WAV, AIFF, FLAC, Ogg Vorbis).
bool canReadAudioFile (const juce::File&);

// The file's length in seconds through the registered audio formats; nothing when no format
// opens it.
std::optional<float> readAudioFileLengthSecs (const juce::File&);

// Whether a stored media-relative path names a file directly in the media folder or in one
// of its folders ("folder/file" or "/file"), so that acting on it stays inside the media
// folder whatever a library file brought in from elsewhere holds.
bool isConfinedMediaPath (const juce::String& relativePath);
