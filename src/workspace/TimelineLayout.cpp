/*
 * Lays the timeline objects out in pixels in three dependent steps: placeObjects maps times and
 * fades to x, assignCueRows stacks the cues by those x values, and applyRowHeights sizes the rows
 * from the row counts that stacking produced.
 */
#include "TimelineLayout.h"

#include "TimelineCue.h"
#include "TimelineMemo.h"

void placeObjects (const juce::OwnedArray<TimelineObj>& objects, const TimelineWindow& window, int width)
{
    for (auto* object : objects)
    {
        object->startX = window.timeToX (object->time, width);
        object->endX = window.timeToX (object->time + object->length, width);
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
        {
            cue->fadeInWidth = window.lengthToPixels (cue->fadeInTime, width);
            cue->fadeOutWidth = window.lengthToPixels (cue->fadeOutTime, width);
        }
    }
}

void assignCueRows (const juce::OwnedArray<TimelineObj>& objects, const TimelineWindow& window, int width)
{
    juce::Array<TimelineCue*> cues;
    for (auto* object : objects)
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
        {
            cue->row = 0;
            cues.add (cue);
        }

    // Rows are reset even when the window cannot map this width, leaving every cue on row 0.
    if (!window.canMap (width))
        return;

    const juce::Array<TimelineObj*> list (objects.begin(), objects.size());
    for (auto* cue : cues)
        cue->assignRow (list, window.viewStart);
}

void applyRowHeights (const juce::OwnedArray<TimelineObj>& objects, int waveHeight)
{
    int zeroRows = 0;
    int lengthRows = 0;
    for (auto* object : objects)
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
        {
            int& rows = cue->length == 0.0 ? zeroRows : lengthRows;
            rows = juce::jmax (rows, cue->row + 1);
        }

    // The wave height is split among the rows of both kinds plus 3, kept to 1 to 35 px: 300 px
    // with 2 zero-length rows and 1 row of cues with a length gives 50, so 35.
    const auto unit = (float)juce::jmax (1, juce::jmin (35, waveHeight / (zeroRows + 3 + lengthRows)));
    for (auto* object : objects)
    {
        object->rowHeight = unit - 5.0f;
        if (auto* memo = dynamic_cast<TimelineMemo*> (object))
        {
            // Memos sit one unit below the zero-length rows and are 1.5 units tall.
            memo->boxY = (float)(zeroRows + 1) * unit;
            memo->rowHeight = unit * 1.5f;
        }
    }
}
