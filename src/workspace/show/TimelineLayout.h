#pragma once

#include "workspace/show/TimelineObj.h"
#include "workspace/show/TimelineWindow.h"

#include <juce_core/juce_core.h>

// Where the objects of a light show go on the waveform: their pixel positions in the window,
// the rows of the cues and the row heights of a paint. Free of any component, so the show
// engine and the tests use the same arithmetic as the editor. Message thread only.

// startX and endX of every object, and the fade widths of cues.
void placeObjects (const juce::OwnedArray<TimelineObj>& objects, const TimelineWindow& window, int width);

// Every cue back on row 0, then each moved to a free row in list order. When the window
// cannot map times to pixels every object sits on one pixel: the rows stay 0 rather than
// stacking every cue on top of the others.
void assignCueRows (const juce::OwnedArray<TimelineObj>& objects, const TimelineWindow& window, int width);

// The row unit of a paint: zero-length cue labels fill the top rows, memos lie one unit
// below them and cues with a length stack up from the bottom of the wave area. Sets every
// object's rowHeight and each memo's boxY.
void applyRowHeights (const juce::OwnedArray<TimelineObj>& objects, int waveHeight);
