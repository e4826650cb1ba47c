#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The rows the library trees are built from, each list read with one query: a rebuild runs on
// every keystroke in a filter box, so it must not issue queries per row. Message thread.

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

// The tracks that are not click tracks and whose name contains the text (SQL LIKE: ASCII
// letters in either case), by name; empty when the database is closed.
std::vector<TrackListing> listBackingTracks (const juce::String& filter);

// The shows whose name contains the text, by name; empty when the database is closed.
std::vector<ShowListing> listShows (const juce::String& filter);
