#pragma once

#include "DbModel.h"
#include "LuxanCueModel.h"
#include "ShowMemoModel.h"

#include <vector>

// A light show: one timeline of lighting cues and memos for one track (a row of LightShows).
// Message thread.
class LightShowModel : public DbModel
{
public:
    explicit LightShowModel (int id = 0) : DbModel ("LightShows", "LightShowID", id) {}

    // The tempos the tempo slider offers, and a new light show's.
    static constexpr float lowestTempo = 30.0f, highestTempo = 300.0f, defaultTempo = 120.0f;

    // Seconds skipped at the start of the track, and cut off its end.
    struct Trims
    {
        double start = 0.0, end = 0.0;
    };

    // The stored numbers as they are played and shown; the row stays as stored until the user
    // edits it. A tempo beyond the slider's ends is played at that end (one that is not a
    // number at the default): beats neither shorter than a tick nor ages long.
    static float tempoWithinLimits (float storedTempo);
    float getTempo() const;

    // A trim that is not a number of seconds within the track, or that leaves nothing of it to
    // play, counts as 0: the song plays whole rather than not at all. A track of no known
    // length counts as the longest a track can last.
    static Trims trimsWithinTrack (double storedStart, double storedEnd, double trackLength);
    Trims getTrims (double trackLength) const;

    // The volumes the volume knob offers, in dB, and a new light show's. A stored volume beyond
    // the knob's ends plays at that end (one that is not a number at 0 dB): never a gain that
    // puts a clipped track or silence on the outputs.
    static constexpr float lowestVolumeDb = -60.0f, highestVolumeDb = 20.0f, defaultVolumeDb = 0.0f;
    static float volumeWithinLimits (float storedVolumeDb);
    float getVolumeDb() const;

    // Binds the record to a new row; on a failed insert it stays as it was and nobody is told.
    void create (int audioFileId, const juce::String& name, const juce::String& luxanShowName, const juce::String& note,
                 float tempo);

    // A copy of the source on the same track with its cues and memos, as one undoable step.
    void createAsCopyOf (int sourceId, const juce::String& name, const juce::String& note);

    // Makes this light show's cues and memos copies of the source's.
    void copyCuesAndMemos (const LightShowModel& source);

    void deleteAllCues();
    void deleteAllNotes();

    // Deletes the light show with its cues and memos; the show songs that use it go with it.
    void deleteShow();

    void addCue (const juce::String& bankName, const juce::String& presetName, float cueTime, float cueDuration,
                 float fadeInTime, float fadeOutTime);

    // A chunk id of -1 stores no chunk.
    void addMemo (const juce::String& shortName, const juce::String& memo, float memoTime, int countIn,
                  int startChunkId, int endChunkId, float memoLength);

    std::vector<LuxanCueModel> getCues() const;
    std::vector<ShowMemoModel> getMemos() const;

    // How many show songs play this light show.
    int getUseCount() const;
};
