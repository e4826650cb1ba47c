#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The rows the library trees and the set player's show are built from, each list read with one
// query: a tree rebuild runs on every keystroke in a filter box, and the show is read again on
// every library edit while it plays, so neither may issue queries per row. Message thread.

struct TrackListing
{
    int id = 0;
    juce::String name;
    juce::String path; // relative to the media folder
    bool hasClickTrack = false;
};

struct ShowListing
{
    int id = 0;
    juce::String name;
    juce::String folder;
};

// One song of a show as the library's rows hold it: its SetElements row, the light show that row
// names and that light show's track with its click track. The values are as stored; whether a
// row is there, a length known or a trim within the track is for the reader to decide.
struct ShowSongListing
{
    int setElementId = 0;
    int lightShowId = 0; // the song's LightShowID
    int autoStart = 0, loop = 0, colour = 0;
    float playOrder = 0.0f;

    int lightShowRowId = 0; // 0 when no light show has the song's LightShowID
    juce::String lightShowName;
    float trimStart = 0.0f, trimEnd = 0.0f;
    int audioFileId = 0; // the light show's AudioFileID

    int trackRowId = 0; // 0 when no track has the light show's AudioFileID
    juce::String trackName, trackPath;
    float lengthSecs = 0.0f;
    int clickTrackId = 0; // 0 when the track has no click track
    juce::String clickTrackPath;
};

// The tracks that are not click tracks and whose name contains the text (SQL LIKE: ASCII
// letters in either case), by name; empty when the database is closed.
std::vector<TrackListing> listBackingTracks (const juce::String& filter);

// The shows whose name contains the text, by name; empty when the database is closed.
std::vector<ShowListing> listShows (const juce::String& filter);

// The songs of the show in play order (PlayOrder, ties by SetElementID); empty when the
// database is closed.
std::vector<ShowSongListing> listShowSongs (int setId);
