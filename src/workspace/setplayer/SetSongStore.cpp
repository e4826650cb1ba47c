#include "workspace/setplayer/SetSongStore.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibraryListing.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetElementModel.h"
#include "datastore/SetModel.h"

namespace SetSongStore
{
namespace
{
void writeRow (const SetSong& song, int playOrder)
{
    SetElementModel row (song.setElementId);
    row.setInt ("PlayOrder", playOrder);
    row.setInt ("Colour", song.colour);
}

struct UndoStep
{
    explicit UndoStep (const juce::String& description)
    {
        KeDatabase::getInstance()->beginUndoableAction (description);
    }
    ~UndoStep() { KeDatabase::getInstance()->endUndoableAction(); }
};
} // namespace

juce::String displayNameOf (const juce::String& trackName, const juce::String& lightShowName)
{
    return lightShowName == "Default lightshow" ? trackName : trackName + " (" + lightShowName + ")";
}

namespace
{
// What a song's rows say, read one column at a time or with the whole show, made into the song
// the show plays.
SetSong songOf (const ShowSongListing& stored)
{
    SetSong song;
    song.setElementId = stored.setElementId;
    song.lightShowId = stored.lightShowId;
    song.audioFileId = stored.audioFileId;
    song.autoStart = stored.autoStart == 1;
    song.loop = stored.loop == 1;
    song.playOrder = stored.playOrder;
    song.colour = stored.colour;
    song.libraryOpening = KeDatabase::getInstance()->getOpenings();

    // A library whose light show or track row went without the song (an old or damaged file):
    // what is left of its name, and nothing to play or to look for.
    const bool lightShowThere = stored.lightShowId > 0 && stored.lightShowRowId == stored.lightShowId;
    const bool trackThere = stored.audioFileId > 0 && stored.trackRowId == stored.audioFileId;
    if (!lightShowThere || !trackThere)
    {
        song.missing = true;
        song.fileExists = false;
        song.displayName = lightShowThere ? stored.lightShowName : juce::String();
        if (song.displayName.isEmpty())
            song.displayName = "missing song";
        return song;
    }

    song.displayName = displayNameOf (stored.trackName, stored.lightShowName);
    song.folder = AudioFileModel::folderOf (stored.trackPath);
    song.audioPath = AudioFileModel::fullPathOf (stored.trackPath);
    song.fileExists = AudioFileModel::fileExistsAt (stored.trackPath);
    if (stored.clickTrackId > 0)
        song.clickPath = AudioFileModel::fullPathOf (stored.clickTrackPath);

    // A track whose length was never measured is measured and stored now.
    const double trackLength = AudioFileModel::isKnownLength (stored.lengthSecs)
                                   ? (double)stored.lengthSecs
                                   : AudioFileModel (stored.audioFileId).getLengthSecs();
    const auto trims = LightShowModel::trimsWithinTrack (stored.trimStart, stored.trimEnd, trackLength);
    song.trimStart = trims.start;
    song.trimEnd = trims.end;
    // Trims that are kept within no known length could leave less than nothing.
    song.length = trackLength > 0.0 ? trackLength - trims.start - trims.end : 0.0;
    return song;
}
} // namespace

SetSong read (int setElementId, int lightShowId)
{
    const SetElementModel row (setElementId);
    const LightShowModel show (lightShowId);
    const AudioFileModel track (show.getInt ("AudioFileID"));

    ShowSongListing stored;
    stored.setElementId = setElementId;
    stored.lightShowId = lightShowId;
    stored.autoStart = row.getInt ("AutoStart");
    stored.loop = row.getInt ("Loop");
    stored.colour = row.getInt ("Colour");
    stored.playOrder = row.getFloat ("PlayOrder");
    stored.lightShowRowId = show.getInt ("LightShowID");
    stored.lightShowName = show.getString ("Name");
    stored.trimStart = show.getFloat ("TrimStart");
    stored.trimEnd = show.getFloat ("TrimEnd");
    stored.audioFileId = track.getId();
    stored.trackRowId = track.getInt ("AudioFileID");
    stored.trackName = track.getString ("Name");
    stored.trackPath = track.getString ("Path");
    stored.lengthSecs = track.getFloat ("LengthSecs");
    stored.clickTrackId = track.getClickTrackId();
    if (stored.clickTrackId > 0)
        stored.clickTrackPath = AudioFileModel (stored.clickTrackId).getString ("Path");
    return songOf (stored);
}

std::vector<SetSong> readSongs (int setId)
{
    // Measuring a track's length writes its row: only once the query has been read through.
    const auto stored = listShowSongs (setId);
    std::vector<SetSong> songs;
    songs.reserve (stored.size());
    for (const auto& song : stored)
        songs.push_back (songOf (song));
    return songs;
}

bool readGridMode (int setId)
{
    return SetModel (setId).getInt ("Type") == 1;
}

void setGridMode (int setId, bool on)
{
    SetModel (setId).setInt ("Type", on ? 1 : 0);
}

void saveOrderAndColours (const std::vector<SetSong>& songs)
{
    UndoStep step ("Set Edited");
    for (size_t i = 0; i < songs.size(); ++i)
        writeRow (songs[i], (int)i);
}

void writeOrderAndColour (const SetSong& song)
{
    writeRow (song, (int)song.playOrder);
}

void deleteSongs (const std::vector<int>& setElementIds, const std::vector<SetSong>& remaining)
{
    UndoStep step ("Delete Songs From Set");
    for (const int id : setElementIds)
        SetElementModel (id).deleteRow();
    saveOrderAndColours (remaining);
}
} // namespace SetSongStore
