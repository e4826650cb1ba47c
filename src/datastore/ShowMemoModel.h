#pragma once

#include "DbModel.h"

// A memo or count-in of a light show: a short on-screen text with a time, a length, a
// count-in and the MIDI chunks sent at its start and end (a row of ShowMemos). Message thread.
class ShowMemoModel : public DbModel
{
public:
    explicit ShowMemoModel (int id = 0) : DbModel ("ShowMemos", "ShowMemoID", id) {}

    // The most beats of count-in the memo options offer.
    static constexpr int longestCountIn = 8;

    // Binds the record to a new row; times are stored with at most six significant digits,
    // and a chunk id of 0 or less stores no chunk.
    void create (int lightShowId, float memoTime, const juce::String& shortName, const juce::String& memo, int countIn,
                 int startChunkId, int endChunkId, float memoLength);

    // A copy of this memo in another light show, offset in time; the record keeps its own row.
    void duplicate (int targetLightShowId, float timeOffset);

    void deleteRow();
};
