#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The set timeline's arithmetic, apart from its component: ruler steps, grid cells, the wheel,
// the navigator, auto-zoom targets and the drop position. Pure functions; message thread.
namespace SetTimelineGeometry
{
struct View
{
    double start = 0.0, end = 600.0;
};

// Seconds between the ruler's small ticks and between its labels for a range over a height.
struct RulerSteps
{
    int minor = 1, major = 5;
};
RulerSteps rulerSteps (double range, int height);

// The widest cells first; columns fall until cells are no longer taller than wide.
struct GridCells
{
    int columns = 1, rows = 1, cellWidth = 0, cellHeight = 0;
};
GridCells gridCells (int elementCount, int width, int height);

// Top and bottom pixel of a span of time in the timeline column; a view of no length puts
// everything at its top.
juce::Range<int> timelineSpan (double start, double length, View view, int height);

// The songs' boxes in the timeline column (left x and width given), each over its span of
// time. A missing song takes no time, yet must be seen: a line of text `missingHeight` high at
// its place, in front of its neighbours.
struct ColumnSong
{
    double length = 0.0;
    bool missing = false;
};
std::vector<juce::Rectangle<int>> timelineColumn (const std::vector<ColumnSong>& songs, View view, int height, int x,
                                                  int width, int missingHeight);

// Five song lengths from two before the song, within the show; nothing for a song of no length.
bool autoZoomTarget (double songStart, double songLength, double totalLength, View& target);

// The wheel: left of the last tenth it zooms around the pointer (fraction f of the height),
// else it scrolls. The range stays at least 10 s and the start never goes below 0.
View wheel (View view, double delta, bool zoom, double f, double totalLength);

// The view centred on the play position while the show plays, its end no later than the
// show's; a view longer than the show (the show got shorter, or lasts under 10 s) starts at 0.
View followPlayback (View view, double showPosition, double totalLength);

// The navigator's edges and box dragged to pointer y of height h (show length v).
View dragNavigatorTop (View view, int y, int h, double v);
View dragNavigatorBottom (View view, int y, int h, double v);
View dragNavigatorBox (View view, int y, int dragStartY, double dragStartVisibleStart, int h, double v);

// Strictly within 10 pixels of an edge.
bool nearEdge (int y, int edge);

// Where dropped songs go among the element bounds (x < px <= x + w, y <= py <= y + h), with
// the marker: in grid mode a vertical line (x, y, length), in timeline mode only its y.
struct Drop
{
    int index = 0, markerX = 0, markerY = 0, markerLength = 0;
};
bool boundsContain (juce::Rectangle<int> bounds, juce::Point<int> p);
Drop dropPosition (const std::vector<juce::Rectangle<int>>& elements, juce::Point<int> p, bool gridMode);
} // namespace SetTimelineGeometry

// A time of the show as the ruler, the totals and the clock write it: "1:02:03" with seconds,
// "1:02" without.
juce::String formatSetTime (double seconds, bool withSeconds);
