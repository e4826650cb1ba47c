#pragma once

#include "DbModel.h"

// A lighting cue of a light show: a bank and a preset with a start, a duration (0 for none)
// and fade times (a row of LuxanCues). Message thread.
class LuxanCueModel : public DbModel
{
public:
    explicit LuxanCueModel (int id = 0) : DbModel ("LuxanCues", "LuxanCueID", id) {}

    // Binds the record to a new row; times are stored with six decimals.
    void create (int lightShowId, float cueTime, float cueDuration, float fadeInTime, float fadeOutTime,
                 const juce::String& bankName, const juce::String& presetName);

    // Times are stored with at most six significant digits. Tells nobody.
    void update (double cueTime, double cueDuration, double fadeInTime, double fadeOutTime,
                 const juce::String& bankName, const juce::String& presetName);

    // A copy of this cue in another light show, offset in time; the record keeps its own row.
    void duplicate (int targetLightShowId, float timeOffset);

    void deleteRow();
};
