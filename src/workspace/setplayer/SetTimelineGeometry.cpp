/*
 * Turns the set timeline's visible range and pixel sizes into layout: ruler steps, grid cells,
 * song boxes, the view after the wheel, playback or a navigator drag, and where dropped songs go.
 * Each function works only on its arguments and returns a value, so they share no state and need
 * no order of calls; `View` carries the visible seconds between them.
 */
#include "workspace/setplayer/SetTimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace SetTimelineGeometry
{
namespace
{
constexpr double minimumWheelRange = 10.0;
constexpr double minimumNavigatorRange = 5.0;
} // namespace

RulerSteps rulerSteps (double range, int height)
{
    // The largest entry that the seconds in 75 pixels exceed becomes the major step, and the entry
    // below it the minor step. For example, range 600 over height 600 gives 75 s, which exceeds
    // 60, so the steps are {30, 60}; 1 s or less falls through to {1, 5}.
    static constexpr int table[] = {1, 5, 10, 30, 60, 300, 600};
    if (height <= 0)
        return {};
    const auto secondsIn75Pixels = (float)range * 75.0f / (float)height;
    for (int i = 6; i >= 1; --i)
        if (secondsIn75Pixels > (float)table[i])
            return {table[i - 1], table[i]};
    return {};
}

GridCells gridCells (int elementCount, int width, int height)
{
    GridCells cells;
    // t is a trial cell width growing by 10 from 110, so the column count falls. Width 808, height
    // 408 and four songs give 4 columns of 200 by 400 up to t = 260; at t = 270 there are 3
    // columns of 266 and 2 rows of 200, and the loop stops.
    int t = 100;
    do
    {
        t += 10;
        // A width of 0 or an empty show would otherwise divide by zero.
        cells.columns = std::max (1, (int)std::ceil ((double)width / t));
        cells.cellWidth = (width - 8) / cells.columns;
        cells.rows = std::max (1, (int)std::ceil ((double)elementCount / cells.columns));
        cells.cellHeight = (int)((height - 8) / cells.rows);
    } while (t < width && cells.cellHeight > cells.cellWidth);
    return cells;
}

juce::Range<int> timelineSpan (double start, double length, View view, int height)
{
    const double range = view.end - view.start;
    if (range <= 0.0)
        return {0, 0};
    // Four pixels are kept top and bottom, and timelineColumn adds the 4. View 0 to 600 over
    // height 608 gives 1 pixel a second, so a song from 60 s lasting 30 s spans 60 to 90.
    const double pixelsPerSecond = (height - 8) / range;
    return {(int)((start - view.start) * pixelsPerSecond), (int)((start + length - view.start) * pixelsPerSecond)};
}

std::vector<juce::Rectangle<int>> timelineColumn (const std::vector<ColumnSong>& songs, View view, int height, int x,
                                                  int width, int missingHeight)
{
    std::vector<juce::Rectangle<int>> bounds;
    double start = 0.0;
    for (const auto& song : songs)
    {
        const auto span = timelineSpan (start, song.length, view, height);
        bounds.push_back ({x, span.getStart() + 4, width, span.getLength()});
        start += song.length;
    }

    // Missing songs in a row are lines one under the other, centred where the songs around them
    // meet (at the start of the show under its start, at its end over its end), and those songs
    // make room for them: a line over the song after it would hide that song's name and
    // auto-start icon.
    for (size_t first = 0; first < songs.size();)
    {
        if (!songs[first].missing)
        {
            ++first;
            continue;
        }
        size_t end = first;
        while (end < songs.size() && songs[end].missing)
            ++end;

        const int linesHeight = missingHeight * (int)(end - first);
        // A missing song's span has no length, so its top is where its neighbours meet. With
        // missingHeight 20 and two missing songs at y 100, the lines sit at 80 and 100, the song
        // above ends at 80 and the one below starts at 120.
        const int boundary = bounds[first].getY();
        const int top = first == 0            ? boundary
                        : end == songs.size() ? boundary - linesHeight
                                              : boundary - linesHeight / 2;
        for (size_t i = first; i < end; ++i)
            bounds[i] = {x, top + missingHeight * (int)(i - first), width, missingHeight};

        // Songs shorter than the lines' reach give way whole.
        for (size_t i = first; i > 0 && bounds[i - 1].getBottom() > top && !songs[i - 1].missing; --i)
            bounds[i - 1].setBottom (std::max (bounds[i - 1].getY(), top));
        for (size_t i = end; i < songs.size() && bounds[i].getY() < top + linesHeight && !songs[i].missing; ++i)
            bounds[i].setTop (std::min (bounds[i].getBottom(), top + linesHeight));
        first = end;
    }
    return bounds;
}

bool autoZoomTarget (double songStart, double songLength, double totalLength, View& target)
{
    if (songLength <= 0.0)
        return false;
    // A song at 300 s lasting 60 s gives 180 to 480, cut at the show's end; false when the cut
    // leaves nothing.
    target.start = std::max (0.0, songStart - 2.0 * songLength);
    target.end = std::min (totalLength, target.start + 5.0 * songLength);
    return target.end > target.start;
}

View wheel (View view, double delta, bool zoom, double f, double totalLength)
{
    const double range = view.end - view.start;
    if (zoom)
    {
        // The second under the pointer stays at fraction f. For example, view 0 to 600 with delta
        // 1 and f 0.5 in a 1000 s show narrows the range by a tenth to 540 around 300, giving 30
        // to 570.
        const double anchor = view.start + range * f;
        const double newRange = std::clamp (range - delta * range / 10.0, 1.0, std::max (1.0, totalLength));
        view.start = anchor - newRange * f;
        view.end = anchor + (1.0 - f) * newRange;
        if (view.start < 0.0)
            view.start = 0.0;
        else if (view.start > view.end - minimumWheelRange)
            view.start = std::max (0.0, view.end - minimumWheelRange);
        if (view.end < view.start + minimumWheelRange)
            view.end = view.start + minimumWheelRange;
        else if (view.end > totalLength)
            view.end = std::max (totalLength, view.start + minimumWheelRange);
        return view;
    }

    // The upper limit first: in a show shorter than the view it is negative.
    view.start = std::max (0.0, std::min (view.start + delta * range / 10.0, totalLength - range));
    view.end = view.start + range;
    return view;
}

View followPlayback (View view, double showPosition, double totalLength)
{
    // For example, view 0 to 100 at position 500 in a 540 s show: the centred start 450 exceeds
    // 440, so the view becomes 440 to 540.
    const double range = view.end - view.start;
    // The upper limit first, as for a scroll: in a show shorter than the view it is negative.
    view.start = std::max (0.0, std::min (showPosition - range / 2.0, totalLength - range));
    view.end = view.start + range;
    return view;
}

View dragNavigatorTop (View view, int y, int h, double v)
{
    // The pointer's share of the height is that share of the show: y 50 of 200 in an 800 s show
    // puts the start at 200.
    if (h > 0)
        view.start = std::max (0.0, std::min ((double)y / h * v, view.end - minimumNavigatorRange));
    return view;
}

View dragNavigatorBottom (View view, int y, int h, double v)
{
    if (h > 0)
        view.end = std::min (v, std::max ((double)y / h * v, view.start + minimumNavigatorRange));
    return view;
}

View dragNavigatorBox (View view, int y, int dragStartY, double dragStartVisibleStart, int h, double v)
{
    if (h <= 0)
        return view;
    const double range = view.end - view.start;
    // The box moves by the pointer's travel since the drag began, added to the start at that
    // moment, so each call depends only on the current pointer; the range is kept.
    view.start = std::max (0.0, std::min ((double)(y - dragStartY) / h * v + dragStartVisibleStart, v - range));
    view.end = view.start + range;
    return view;
}

bool nearEdge (int y, int edge)
{
    return std::abs (y - edge) < 10;
}

bool boundsContain (juce::Rectangle<int> b, juce::Point<int> p)
{
    // Where stacked boxes meet, a point on the seam lies in both, and dropPosition takes the
    // earlier one.
    return b.getX() < p.x && p.x <= b.getRight() && b.getY() <= p.y && p.y <= b.getBottom();
}

Drop dropPosition (const std::vector<juce::Rectangle<int>>& elements, juce::Point<int> p, bool gridMode)
{
    for (int i = 0; i < (int)elements.size(); ++i)
    {
        const auto b = elements[(size_t)i];
        if (!boundsContain (b, p))
            continue;
        // The half of the box under the pointer decides before or after it; in grid mode the
        // marker stands 4 pixels outside the chosen edge.
        if (gridMode)
            return p.x > b.getX() + b.getWidth() / 2 ? Drop{i + 1, b.getRight() + 4, b.getY(), b.getHeight()}
                                                     : Drop{i, b.getX() - 4, b.getY(), b.getHeight()};
        return p.y > b.getY() + b.getHeight() / 2 ? Drop{i + 1, 0, b.getBottom(), 0} : Drop{i, 0, b.getY(), 0};
    }

    // A pointer over no box puts the songs after the last one; with no boxes the default Drop,
    // index 0, comes back.
    if (elements.empty())
        return {};
    const auto last = elements.back();
    const int count = (int)elements.size();
    return gridMode ? Drop{count, last.getRight() + 4, last.getY(), last.getHeight()}
                    : Drop{count, 0, last.getBottom(), 0};
}
} // namespace SetTimelineGeometry

juce::String formatSetTime (double seconds, bool withSeconds)
{
    const auto hours = (int)std::floor (seconds / 3600.0);
    // Minutes and seconds wrap from the whole count: 3723 s gives 1 hour, 62 % 60 = 2 minutes and
    // 3 seconds.
    const auto minutes = (int)((juce::int64)std::floor (seconds / 60.0) % 60);
    const auto secs = (int)((juce::int64)std::floor (seconds) % 60);
    return withSeconds ? juce::String::formatted ("%d:%02d:%02d", hours, minutes, secs)
                       : juce::String::formatted ("%d:%02d", hours, minutes);
}
