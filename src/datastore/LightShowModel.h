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
