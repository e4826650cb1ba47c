#pragma once

#include "workspace/show/TimelineObj.h"

// An on-screen memo of a light show (one row of ShowMemos), drawn as a box in the row below
// the zero-length cues, with the MIDI image when it sends a chunk. Message thread only.
class TimelineMemo final : public TimelineObj
{
public:
    // A chunk id of 0 means none and is kept as -1.
    TimelineMemo (int lightShowId, int id, const juce::String& shortName, const juce::String& memoText, int countIn,
                  int startChunkId, int endChunkId, double time, double length);

    // Writes the memo as one undoable step "Edit Memo"; a new memo (id 0) is inserted first
    // and keeps its new row id, so the rebuild after a copy finds it again.
    void saveToDatabase() override;
    int getObjectType() const override { return memoType; }
    bool hitTestStartLine (int, int) const override { return false; }
    bool hitTestEndLine (int, int) const override { return false; }
    void draw (juce::Graphics&, double viewStart, double viewEnd, int areaHeight, bool readOnly,
               bool setPlayerMode) override;
    void drawStartLine (juce::Graphics&, int height) override;
    void drawEndLine (juce::Graphics&, int height) override;

    // What the memo panels show: the memo text, or the short name when there is none.
    juce::String getDisplayText() const;

    juce::String shortName;
    juce::String memoText;
    int countIn = 0;
    int startChunkId = -1;
    int endChunkId = -1;
    float boxY = 0.0f;

private:
    void drawLine (juce::Graphics&, int x, int height);
};
