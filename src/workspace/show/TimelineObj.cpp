/*
 * Provides the base of the timeline objects: stored time, length and fades, box geometry written
 * by each subclass's draw, and hit tests against that geometry. Free helpers clamp an object into
 * a track's time range and draw the cue marker, a diamond or a fade bar. The marker is drawn
 * through TimelineStamps' cache, or directly when it is too wide for a stamp. The hit tests read
 * the box fields, so they reflect the last draw rather than the current time.
 */
#include "workspace/show/TimelineObj.h"

#include "workspace/show/TimelineStamps.h"

#include "look/Palette.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cmath>

TimelineObj::TimelineObj (int showId, int rowId, double startTime, double objectLength)
    : lightShowId (showId), id (rowId), time (startTime), length (objectLength), dragOriginTime (startTime)
{
}

bool TimelineObj::isInView (double viewStart, double viewEnd) const
{
    const double end = time + length;
    // A closed test: an object ending exactly at viewStart counts as in view. A zero-length object
    // needs viewStart <= time <= viewEnd.
    return time <= viewEnd && end >= viewStart;
}

void TimelineObj::copyFrom (const TimelineObj& other)
{
    // Only base fields are assigned, including id, so the copy refers to the same database row
    // until id changes. A cue's row and fade widths and a memo's texts are not among these fields.
    isNewCopy = other.isNewCopy;
    selected = other.selected;
    enabled = other.enabled;
    lightShowId = other.lightShowId;
    id = other.id;
    time = other.time;
    length = other.length;
    dragOriginTime = other.dragOriginTime;
    fadeInTime = other.fadeInTime;
    fadeOutTime = other.fadeOutTime;
    bankName = other.bankName;
    presetName = other.presetName;
    boxLeft = other.boxLeft;
    boxRight = other.boxRight;
    boxTop = other.boxTop;
    boxBottom = other.boxBottom;
    handleTop = other.handleTop;
    handleBottom = other.handleBottom;
    rowHeight = other.rowHeight;
    labelWidth = other.labelWidth;
    startX = other.startX;
    endX = other.endX;
}

bool TimelineObj::hitTestBody (int x, int y) const
{
    const auto fx = (float)x;
    const auto fy = (float)y;
    // An object with a length is hit across its integer span. A zero-length one is hit across its
    // float label box.
    const bool inX = length > 0.0 ? (startX <= x && x <= endX) : (boxLeft <= fx && fx <= boxRight);
    return inX && boxTop <= fy && fy <= boxBottom;
}

bool TimelineObj::inSpanBand (int x, int y) const
{
    const auto fy = (float)y;
    return length > 0.0 && startX <= x && x <= endX && boxTop <= fy && fy <= boxBottom;
}

bool TimelineObj::hitTestSpanStart (int x, int y) const
{
    return inSpanBand (x, y) && startX - 10 <= x && x <= startX + 10;
}

bool TimelineObj::hitTestSpanEnd (int x, int y) const
{
    // Within the span band, the start zone covers startX to startX + 10 and the end zone covers
    // endX - 9 to endX. On a span from 100 to 115, x 106 to 110 matches both.
    return inSpanBand (x, y) && endX - 10 < x && x < endX + 10;
}

bool TimelineObj::overlapsRect (int x, int y, int width, int height) const
{
    const auto left = (float)x;
    const auto top = (float)y;
    const auto right = (float)x + (float)width;
    const auto bottom = (float)y + (float)height;
    // Edges that only touch count as overlapping, as in the other tests here.
    return boxLeft <= right && left <= boxRight && boxTop <= bottom && top <= boxBottom;
}

// A count-in has show and row ids of 0 and takes one beat as its length.
TimelineCountIn::TimelineCountIn (double startTime, double beat, const juce::String& countText)
    : TimelineObj (0, 0, startTime, beat), text (countText)
{
}

namespace
{
double trackEnd (double trackLength)
{
    constexpr double aDay = 24.0 * 60.0 * 60.0;
    // A length that is not positive, infinite or NaN falls back to 86400, a day counted in
    // seconds, so every clamp still has an upper bound.
    return trackLength > 0.0 && std::isfinite (trackLength) ? trackLength : aDay;
}
} // namespace

// Every comparison here is written so that a value that is not a number fails it.
double startWithinTrack (double time, double trackLength)
{
    // NaN fails time >= 0 and gives 0. -3 also gives 0, and 500 on a 300 track gives 300.
    return time >= 0.0 ? std::min (time, trackEnd (trackLength)) : 0.0;
}

void keepWithinTrack (TimelineObj& object, double trackLength)
{
    const double end = trackEnd (trackLength);
    object.time = startWithinTrack (object.time, trackLength);

    const bool noEnd = object.length == 0.0;
    // A zero length is kept. A length that is negative, NaN or runs past the end is cut to reach
    // exactly the end: time 290, length 20 on a 300 track gives 10.
    if (!noEnd && !(object.length > 0.0 && object.time + object.length <= end))
        object.length = end - object.time;

    // A negative fade becomes 0. A NaN fade or one above the end shrinks to the time left after
    // its anchor, and never below 0. On a 300 track, a cue from 100 to 150 with fade-out 1000 gets
    // 150.
    const auto keepFade = [end] (double& fade, double from)
    {
        if (fade < 0.0)
            fade = 0.0;
        else if (!(fade <= end))
            fade = std::max (0.0, end - from);
    };
    keepFade (object.fadeInTime, object.time);
    keepFade (object.fadeOutTime, object.time + object.length);
}

void drawCueMarkerDirectly (juce::Graphics& g, float x, float y, float s, float w, juce::Colour fill,
                            juce::Colour outline)
{
    // The bar is drawn as an outlined rectangle, then a diamond at each end, then the fill. The
    // fill comes last so the bar's inside covers the inner halves of the diamonds within its
    // height.
    if (w > 0.0f)
    {
        g.setColour (outline);
        g.drawRect (x, y - s / 2.0f, w, s, 1.0f);
        drawCueMarkerDirectly (g, x, y, s, 0.0f, fill, outline);
        drawCueMarkerDirectly (g, x + w, y, s, 0.0f, fill, outline);
        g.setColour (fill);
        g.fillRect (x, y - s / 2.0f + 1.0f, w, s - 2.0f);
        return;
    }

    juce::Path path;
    path.startNewSubPath (x, y - s);
    // Width 0 gives a diamond of radius s around (x, y). A negative width traces the six-point
    // outline below instead.
    if (w == 0.0f)
    {
        path.lineTo (x + s, y);
        path.lineTo (x, y + s);
        path.lineTo (x - s, y);
    }
    else
    {
        path.lineTo (x + w, y - s);
        path.lineTo (x + w + s, y);
        path.lineTo (x + w, y + s);
        path.lineTo (x, y + s);
        path.lineTo (x - s, y);
    }
    path.closeSubPath();

    // The fill is skipped when the clip is empty or the path is empty, but the outline is stroked
    // in every case.
    if (!g.getClipBounds().isEmpty() && !path.isEmpty())
    {
        g.setColour (fill);
        g.fillPath (path);
    }
    g.setColour (outline);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
void drawCueMarker (juce::Graphics& g, float x, float y, float s, float w, juce::Colour fill, juce::Colour outline)
{
    // An empty clip or a non-finite argument returns before anything is drawn or cached.
    if (g.isClipEmpty() || !std::isfinite (x) || !std::isfinite (y) || !std::isfinite (s) || !std::isfinite (w))
        return;

    // A fade bar far wider than a stamp is drawn directly, cut back to the clip: its ends'
    // diamonds or points, left beyond the margin, cannot reach a pixel of it.
    if (std::abs (w) > (float)TimelineStamps::maxStampSide - 2.0f * s - 8.0f)
    {
        const auto area = TimelineStamps::clipWithMargin (g, s + 4.0f);
        // The bar's extent, x to x + w in either direction, is cut to the clip plus margin.
        // Nothing is drawn when it misses horizontally or the marker's ±s height misses
        // vertically.
        const float left = std::max (x + std::min (0.0f, w), area.getX());
        const float right = std::min (x + std::max (0.0f, w), area.getRight());
        if (right <= left || y + s < area.getY() || y - s > area.getBottom())
            return;
        if (w > 0.0f)
            drawCueMarkerDirectly (g, left, y, s, right - left, fill, outline);
        else
            drawCueMarkerDirectly (g, right, y, s, left - right, fill, outline);
        return;
    }

    // Every cue draws one or two of these, so a dense light show draws thousands per frame.
    constexpr int cueMarkerShape = 0;
    // Markers with equal size, width and colours differ only in the origin, which is passed
    // separately, so one stamp serves all of them.
    const TimelineStamps::Shape shape{cueMarkerShape, s, w, 0.0f, fill.getARGB(), outline.getARGB()};
    // The bounds are in stamp coordinates around the origin: s 6 and w 30 span -6 to 36 across and
    // -6 to 6 down, grown by 2 px on each side for the stroke.
    const auto bounds =
        juce::Rectangle<float>::leftTopRightBottom (juce::jmin (0.0f, w) - s, -s, juce::jmax (0.0f, w) + s, s)
            .expanded (2.0f)
            .getSmallestIntegerContainer();
    TimelineStamps::draw (g, shape, bounds, x, y,
                          [s, w, fill, outline] (juce::Graphics& target, float originX, float originY)
                          { drawCueMarkerDirectly (target, originX, originY, s, w, fill, outline); });
}

juce::Font timelineObjectFont()
{
    // Cue and memo labels are drawn and measured with this one font, so labelWidth matches the
    // drawn text.
    return arialFont (smallFontSize);
}
