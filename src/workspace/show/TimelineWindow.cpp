/*
 * Maps times to pixels, both in a zoomable window over the file and in an overview that covers the
 * whole file or, in set player mode, the part between the trims. It also moves the window for
 * zooming, scrolling and following playback. Every mapping is clamped so that no NaN or
 * out-of-range value reaches an int conversion.
 */
#include "workspace/show/TimelineWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far outside any pane, yet safely inside int: a time far beyond a tiny window must not
// overflow its conversion, and one that is not a number must not reach it.
constexpr double pixelLimit = 1.0e9;

// NaN becomes 0, and every other value is clamped to plus or minus pixelLimit, which an int can
// hold.
double limited (double value)
{
    return std::isnan (value) ? 0.0 : std::clamp (value, -pixelLimit, pixelLimit);
}

int toPixels (double value)
{
    return (int)limited (value);
}
} // namespace

double TimelineWindow::timeToPosition (double t, int width) const
{
    // With viewStart 10, viewLength 20 and width 1000, t = 15 maps to 250. When canMap rejects the
    // width, the result is 0.
    return canMap (width) ? limited ((t - viewStart) * width / viewLength) : 0.0;
}

int TimelineWindow::timeToX (double t, int width) const
{
    return (int)timeToPosition (t, width);
}

int TimelineWindow::lengthToPixels (double d, int width) const
{
    return canMap (width) ? toPixels (d * width / viewLength) : 0;
}

void TimelineWindow::openFile (double length)
{
    fileLength = length;
    viewStart = 0.0;
    // The first window shows 90 seconds in set player mode and 30 otherwise, never more than the
    // file.
    viewEnd = std::min (setPlayerMode ? 90.0 : 30.0, fileLength);
    viewLength = viewEnd - viewStart;
    clampToTrims();
}

// Only in set player mode: a window that starts before trimStart moves there at its own length,
// then its end is cut to fileLength - trimEnd, which shrinks it.
void TimelineWindow::clampToTrims()
{
    if (!setPlayerMode)
        return;

    if (viewStart < trimStart)
    {
        viewStart = trimStart;
        viewEnd = trimStart + viewLength;
    }
    if (viewEnd > fileLength - trimEnd)
    {
        viewEnd = fileLength - trimEnd;
        viewLength = viewEnd - viewStart;
    }
}

void TimelineWindow::zoom (int pointerX, int width, double delta)
{
    if (width <= 0)
        return;

    // Zooms about the time under the pointer, which keeps its x. With viewStart 10, viewLength 20,
    // width 1000, pointerX 250 and delta 5, the pivot is 15 and the new length 10, so the window
    // becomes 12.5 to 22.5.
    const double f = (double)pointerX / width;
    const double pivot = viewStart + viewLength * f;
    double n = viewLength - delta * viewLength / 10.0;
    n = n < 1.0 ? 1.0 : std::min (n, fileLength);

    viewLength = n;
    viewStart = pivot - n * f;
    viewEnd = pivot + (1.0 - f) * n;

    if (viewStart < 0.0)
        viewStart = 0.0;
    else if (viewStart > viewEnd - 1.0)
        viewStart = viewEnd - 1.0;

    if (viewEnd < viewStart + 1.0)
        viewEnd = viewStart + 1.0;
    else if (viewEnd > fileLength)
        viewEnd = fileLength;

    viewLength = viewEnd - viewStart;
}

void TimelineWindow::scroll (double delta, double totalLength)
{
    const double shown = viewEnd - viewStart;
    const double t = viewStart + delta * shown / 10.0;
    viewStart = t < 0.0 ? 0.0 : std::min (t, totalLength - shown);
    viewEnd = viewStart + viewLength;
}

void TimelineWindow::follow (double playPosition)
{
    const double lowest = setPlayerMode ? trimStart : 0.0;
    const double highest = setPlayerMode ? fileLength - trimEnd : fileLength;

    viewStart = trimStart + playPosition - viewLength * 0.5;
    if (viewStart < lowest)
        viewStart = lowest;
    viewEnd = viewStart + viewLength;
    if (viewEnd > highest)
    {
        viewEnd = highest;
        viewStart = highest - viewLength;
    }
    clampToTrims();
}

double TimelineWindow::overviewStart() const
{
    return setPlayerMode ? trimStart : 0.0;
}

double TimelineWindow::overviewEnd() const
{
    return setPlayerMode ? fileLength - trimEnd : fileLength;
}

double TimelineWindow::overviewPosition (double t, int width) const
{
    const double length = overviewEnd() - overviewStart();
    if (width <= 0 || length <= 0.0)
        return 0.0;
    return limited ((t - overviewStart()) * width / length);
}

int TimelineWindow::overviewX (double t, int width) const
{
    return (int)overviewPosition (t, width);
}
