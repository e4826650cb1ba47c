#pragma once

#include "workspace/show/TimelineObj.h"

// A lighting cue on the waveform: one row of LuxanCues. Cues without a length sit in rows
// counted down from the top of the wave area, cues with a length in rows counted up from its
// bottom. Message thread only.
class TimelineCue final : public TimelineObj
{
public:
    TimelineCue (int lightShowId, int id, const juce::String& bankName, const juce::String& presetName, double time,
                 double duration, double fadeInTime, double fadeOutTime);

    void saveToDatabase() override;
    int getObjectType() const override { return cueType; }
    bool hitTestStartLine (int x, int y) const override;
    bool hitTestEndLine (int x, int y) const override;
    void draw (juce::Graphics&, double viewStart, double viewEnd, int areaHeight, bool readOnly,
               bool setPlayerMode) override;
    void drawStartLine (juce::Graphics&, int height) override;
    void drawEndLine (juce::Graphics&, int height) override;

    // Selects the cue and, through showBankAndPreset, shows its bank and preset in the song
    // editor's lists.
    virtual void setSelectedShowingPreset (bool shouldBeSelected);

    // Where a selected cue's bank and preset are shown: set by the song editor while it is open,
    // null otherwise. A hook, because the show engine plays these objects and comes before the
    // song editor, which draws them.
    static void (*showBankAndPreset) (const juce::String& bank, const juce::String& preset);

    juce::String getLabel() const;
    void updateLabelWidth();
    void setBankAndPreset (const juce::String& bank, const juce::String& preset);

    // Moves the cue up (zero-length) or down (with a length) until its box meets no other
    // cue of its kind in the same row, pass by pass over the list (the editor's objects, in
    // list order). The editor lays out a whole light show with assignCueRows, which comes to
    // the same rows without the repeated passes.
    void assignRow (const juce::Array<TimelineObj*>& objects, double viewStart);

    // The label box of a cue without length, as drawn: centred on startX, but not left of 0
    // when the window starts at 0. Stored in boxLeft and boxRight.
    void placeLabelBox (double viewStart);

    int fadeInWidth = 0;
    int fadeOutWidth = 0;
    int row = 0;
};
