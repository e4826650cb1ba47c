#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A small library with real audio, made through the program's own import and record classes
// into the open library database: three tone tracks, each imported with its click track; light
// shows with cues, memos, count-ins and MIDI chunks on the first; and a show of the three
// songs. Message thread; needs the audio formats registered and the media folder set.
struct TestLibrary
{
    struct Track
    {
        juce::String name;
        double seconds = 0.0;
        int id = 0;
        int clickTrackId = 0;
        int lightShowId = 0; // its "Default lightshow"
    };

    std::vector<Track> tracks;

    // The first track's second light show, with no cues and no memos.
    int acousticLightShowId = 0;

    // MIDI chunks sent at memo starts and ends.
    int pianoChunkId = 0;
    int blackoutChunkId = 0;

    // The show, and its songs in running order.
    int showId = 0;
    std::vector<int> songIds;

    // The lighting controller's show that the light shows use (the bundled stand-in's first).
    static constexpr const char* lightingShowName = "Club Night";

    // Writes the source WAV files below `sourcesFolder` and imports them.
    static TestLibrary generate (const juce::File& sourcesFolder);
};
