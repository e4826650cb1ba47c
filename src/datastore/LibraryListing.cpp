#include "LibraryListing.h"

#include "KeDatabase.h"
#include "SqlText.h"

std::vector<TrackListing> listBackingTracks (const juce::String& filter)
{
    std::vector<TrackListing> tracks;
    auto* db = KeDatabase::getInstance();
    if (!db->isOpen())
        return tracks;

    // The click tracks are joined as one set of backing-track ids: looking each one up by
    // MainAudioFileID, which has no index, would scan the table once per track.
    db->forEachRow ("SELECT a.AudioFileID, a.Name, a.Path, c.MainAudioFileID IS NOT NULL FROM AudioFiles a "
                    "LEFT JOIN (SELECT DISTINCT MainAudioFileID FROM AudioFiles WHERE MainAudioFileID>0) c "
                    "ON c.MainAudioFileID=a.AudioFileID "
                    "WHERE a.Name LIKE ? AND IFNULL(a.MainAudioFileID,0)<=0 ORDER BY a.Name, a.AudioFileID",
                    {containsPattern (filter)},
                    [&tracks] (const CppSQLite3Query& row) {
                        tracks.push_back ({intAt (row, 0), textAt (row, 1), textAt (row, 2), intAt (row, 3) != 0});
                    });
    return tracks;
}

std::vector<ShowListing> listShows (const juce::String& filter)
{
    std::vector<ShowListing> shows;
    auto* db = KeDatabase::getInstance();
    if (!db->isOpen())
        return shows;

    db->forEachRow ("SELECT SetID, Name, Folder FROM Sets WHERE Name LIKE ? ORDER BY Name, SetID",
                    {containsPattern (filter)},
                    [&shows] (const CppSQLite3Query& row) {
                        shows.push_back ({intAt (row, 0), textAt (row, 1), textAt (row, 2)});
                    });
    return shows;
}

std::vector<ShowSongListing> listShowSongs (int setId)
{
    std::vector<ShowSongListing> songs;
    auto* db = KeDatabase::getInstance();
    if (!db->isOpen())
        return songs;

    // Each row is joined by the id that reading its column as an int gives, as a record bound
    // to that id would look it up. The click tracks are joined as one set, as the track tree
    // does, each backing track's being the one with the lowest id.
    db->forEachRow ("SELECT e.SetElementID, e.LightShowID, e.AutoStart, e.Loop, e.Colour, e.PlayOrder, "
                    "l.LightShowID, l.Name, l.TrimStart, l.TrimEnd, l.AudioFileID, "
                    "a.AudioFileID, a.Name, a.Path, a.LengthSecs, c.ClickID, ct.Path "
                    "FROM SetElements e "
                    "LEFT JOIN LightShows l ON l.LightShowID=CAST(e.LightShowID AS INTEGER) "
                    "LEFT JOIN AudioFiles a ON a.AudioFileID=CAST(l.AudioFileID AS INTEGER) "
                    "LEFT JOIN (SELECT MainAudioFileID, MIN(AudioFileID) AS ClickID FROM AudioFiles "
                    "WHERE MainAudioFileID>0 GROUP BY MainAudioFileID) c ON c.MainAudioFileID=a.AudioFileID "
                    "LEFT JOIN AudioFiles ct ON ct.AudioFileID=c.ClickID "
                    "WHERE e.SetID=? ORDER BY e.PlayOrder, e.SetElementID",
                    {SqlValue::integer (setId)},
                    [&songs] (const CppSQLite3Query& row)
                    {
                        ShowSongListing song;
                        song.setElementId = intAt (row, 0);
                        song.lightShowId = intAt (row, 1);
                        song.autoStart = intAt (row, 2);
                        song.loop = intAt (row, 3);
                        song.colour = intAt (row, 4);
                        song.playOrder = floatAt (row, 5);
                        song.lightShowRowId = intAt (row, 6);
                        song.lightShowName = textAt (row, 7);
                        song.trimStart = floatAt (row, 8);
                        song.trimEnd = floatAt (row, 9);
                        song.audioFileId = intAt (row, 10);
                        song.trackRowId = intAt (row, 11);
                        song.trackName = textAt (row, 12);
                        song.trackPath = textAt (row, 13);
                        song.lengthSecs = floatAt (row, 14);
                        song.clickTrackId = intAt (row, 15);
                        song.clickTrackPath = textAt (row, 16);
                        songs.push_back (song);
                    });
    return songs;
}
