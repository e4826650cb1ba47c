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
