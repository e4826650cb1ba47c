/*
 * Reads a show's songs from the library's set element, light show and audio file rows into SetSong
 * records, and writes running order and colour back. Reads are plain model lookups. Writes of a
 * whole order, and deletions, run inside an UndoStep, so each edit comes back as one undo step. A
 * song whose light show or track row is gone is still returned, flagged missing, so the show keeps
 * its place in the order.
 */
#include "SetSongStore.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetElementModel.h"
#include "datastore/SetModel.h"

namespace SetSongStore
{
namespace
{
// Only PlayOrder and Colour are written; the element's other columns stay as they are.
void writeRow (const SetSong& song, int playOrder)
{
    SetElementModel row (song.setElementId);
    row.setInt ("PlayOrder", playOrder);
    row.setInt ("Colour", song.colour);
}

// Brackets every write made in its scope in one undoable action: begun when it is built, ended
// when it leaves scope, also on an early return.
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
    // For example, track "Intro" with light show "Encore" gives "Intro (Encore)".
    return lightShowName == "Default lightshow" ? trackName : trackName + " (" + lightShowName + ")";
}

SetSong read (int setElementId, int lightShowId)
{
    const SetElementModel row (setElementId);
    const LightShowModel show (lightShowId);
    AudioFileModel track (show.getInt ("AudioFileID"));

    SetSong song;
    song.setElementId = setElementId;
    song.lightShowId = lightShowId;
    song.audioFileId = track.getId();
    song.autoStart = row.getInt ("AutoStart") == 1;
    song.loop = row.getInt ("Loop") == 1;
    song.playOrder = row.getFloat ("PlayOrder");
    song.colour = row.getInt ("Colour");
    song.libraryOpening = KeDatabase::getInstance()->getOpenings();

    // A library whose light show or track row went without the song (an old or damaged file):
    // what is left of its name, and nothing to play or to look for.
    const bool lightShowThere = lightShowId > 0 && show.getInt ("LightShowID") == lightShowId;
    // Each row's own id column is read back and compared with the id asked for, and a match is
    // taken as the row being there.
    if (!lightShowThere || track.getId() <= 0 || track.getInt ("AudioFileID") != track.getId())
    {
        song.missing = true;
        song.fileExists = false;
        song.displayName = lightShowThere ? show.getString ("Name") : juce::String();
        if (song.displayName.isEmpty())
            song.displayName = "missing song";
        return song;
    }

    song.displayName = displayNameOf (track.getString ("Name"), show.getString ("Name"));
    song.folder = track.getFolder();
    song.audioPath = track.getFullPath();
    song.fileExists = track.fileExists();
    // A click track id of zero or less is taken as no click track, which leaves clickPath empty.
    if (const int clickId = track.getClickTrackId(); clickId > 0)
        song.clickPath = AudioFileModel (clickId).getFullPath();
    const double trackLength = track.getLengthSecs();
    const auto trims = show.getTrims (trackLength);
    song.trimStart = trims.start;
    song.trimEnd = trims.end;
    // Trims that are kept within no known length could leave less than nothing.
    song.length = trackLength > 0.0 ? trackLength - trims.start - trims.end : 0.0;
    return song;
}

std::vector<SetSong> readSongs (int setId)
{
    std::vector<SetSong> songs;
    for (const auto& row : SetModel (setId).getElements())
        songs.push_back (read (row.getId(), row.getInt ("LightShowID")));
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
    // The stored float order is cut to an int; SetSequence renumbers its songs 0, 1, 2, ... before
    // it calls this, so nothing is lost.
    writeRow (song, (int)song.playOrder);
}

void deleteSongs (const std::vector<int>& setElementIds, const std::vector<SetSong>& remaining)
{
    UndoStep step ("Delete Songs From Set");
    for (const int id : setElementIds)
        SetElementModel (id).deleteRow();
    // The songs left are renumbered 0, 1, 2, ... by their place in the vector, closing the gaps
    // the deleted rows leave.
    saveOrderAndColours (remaining);
}
} // namespace SetSongStore
