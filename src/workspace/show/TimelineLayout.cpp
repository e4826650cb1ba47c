#include "workspace/show/TimelineLayout.h"

#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"

#include <algorithm>
#include <vector>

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

namespace
{
// One cue's closed pixel range: its label box without length, its span with one. Held as
// double, which keeps both the float boxes and the int spans exact.
struct CueRange
{
    double left;
    double right;
    TimelineCue* cue;
};

// Rows for cues of one kind, in list order. A cue placed pass by pass climbs one row each
// time it meets a cue of its own row, until a pass meets none: it ends on the lowest row
// that no overlapping cue holds (earlier cues on their rows, later ones still on 0). That
// row is found here directly, looking only at cues whose range can reach this one's.
void assignRowsOfKind (std::vector<CueRange>& ranges)
{
    std::vector<const CueRange*> byLeft;
    double widest = 0.0;
    for (auto& range : ranges)
    {
        byLeft.push_back (&range);
        widest = juce::jmax (widest, range.right - range.left);
    }
    std::sort (byLeft.begin(), byLeft.end(), [] (auto* a, auto* b) { return a->left < b->left; });

    // marks[r] == i: row r is held by a cue that meets range i. Rows above the number of
    // cues can never be reached, so they need no mark.
    std::vector<size_t> marks (ranges.size() + 1, ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const auto& range = ranges[i];
        const double lowestLeft = range.left - widest;
        auto it = std::lower_bound (byLeft.begin(), byLeft.end(), lowestLeft,
                                    [] (const CueRange* r, double left) { return r->left < left; });
        for (; it != byLeft.end() && (*it)->left <= range.right; ++it)
            if (*it != &range && range.left <= (*it)->right)
            {
                const auto row = (size_t)(*it)->cue->row;
                if (row < marks.size())
                    marks[row] = i;
            }

        int row = 0;
        while (marks[(size_t)row] == i)
            ++row;
        range.cue->row = row;
    }
}
} // namespace

void assignCueRows (const juce::OwnedArray<TimelineObj>& objects, const TimelineWindow& window, int width)
{
    std::vector<CueRange> zeroLength;
    std::vector<CueRange> withLength;
    for (auto* object : objects)
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
        {
            cue->row = 0;
            if (cue->length == 0.0)
            {
                cue->placeLabelBox (window.viewStart);
                zeroLength.push_back ({(double)cue->boxLeft, (double)cue->boxRight, cue});
            }
            else if (cue->length > 0.0)
            {
                withLength.push_back ({(double)cue->startX, (double)cue->endX, cue});
            }
        }

    if (!window.canMap (width))
        return;

    assignRowsOfKind (zeroLength);
    assignRowsOfKind (withLength);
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

    const auto unit = (float)juce::jmax (1, juce::jmin (35, waveHeight / (zeroRows + 3 + lengthRows)));
    for (auto* object : objects)
    {
        object->rowHeight = unit - 5.0f;
        if (auto* memo = dynamic_cast<TimelineMemo*> (object))
        {
            memo->boxY = (float)(zeroRows + 1) * unit;
            memo->rowHeight = unit * 1.5f;
        }
    }
}
