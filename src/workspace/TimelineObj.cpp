/*
 * Holds one object on a light show's timeline: a span in seconds with its show, row, fades and
 * presets, plus the pixel layout kept in its box and span fields. The hit and overlap tests read
 * that stored layout rather than the times, so they follow whatever layout was last stored. Cue
 * markers are drawn through TimelineStamps, which reuses a cached image when they land on whole
 * pixels.
 */
#include "TimelineObj.h"

#include "TimelineStamps.h"

#include "look/Palette.h"
#include "settings/Settings.h"

TimelineObj::TimelineObj (int showId, int rowId, double startTime, double objectLength)
    : lightShowId (showId), id (rowId), time (startTime), length (objectLength), dragOriginTime (startTime)
{
}

bool TimelineObj::isInView (double viewStart, double viewEnd) const
{
    const double end = time + length;
    // Both ends are inclusive. An object at 10 s lasting 5 s ends at 15 s, so it still counts as
    // in view for a view from 15 s to 20 s.
    return time <= viewEnd && end >= viewStart;
}

void TimelineObj::copyFrom (const TimelineObj& other)
{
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
    // An object with a length is hit on its integer span startX..endX. A zero or negative length
    // falls back to the float box edges. Both ends are inclusive.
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
    // With startX at 100, the start handle takes x from 90 to 110 inclusive. The end handle below
    // takes 191 to 209 around an endX of 200.
    return inSpanBand (x, y) && startX - 10 <= x && x <= startX + 10;
}

bool TimelineObj::hitTestSpanEnd (int x, int y) const
{
    return inSpanBand (x, y) && endX - 10 < x && x < endX + 10;
}

bool TimelineObj::overlapsRect (int x, int y, int width, int height) const
{
    const auto left = (float)x;
    const auto top = (float)y;
    const auto right = (float)x + (float)width;
    const auto bottom = (float)y + (float)height;
    return boxLeft <= right && left <= boxRight && boxTop <= bottom && top <= boxBottom;
}

// A count-in belongs to show 0 and row 0, and its length is one beat.
TimelineCountIn::TimelineCountIn (double startTime, double beat, const juce::String& countText)
    : TimelineObj (0, 0, startTime, beat), text (countText)
{
}

void drawCueMarkerDirectly (juce::Graphics& g, float x, float y, float s, float w, juce::Colour fill, juce::Colour outline)
{
    // A bar is drawn as an outlined rectangle of height s with diamonds at both ends. The fill is
    // then painted over the rectangle's inside, one pixel in from its top and bottom, which hides
    // the diamonds' inner edges.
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
    // A w of 0 gives a diamond reaching s from the centre on every side. A negative w traces one
    // closed six-point path between x+w and x.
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
    // Every cue draws one or two of these, so a dense light show draws thousands per frame.
    constexpr int cueMarkerShape = 0;
    const TimelineStamps::Shape shape{cueMarkerShape, s, w, 0.0f, fill.getARGB(), outline.getARGB()};
    // The bounds cover the shape around the origin plus 2 px. For example, s 6 and w 20 give -8,-8
    // to 28,8: a 36 by 16 image with the origin 8 px in from its left and top.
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
    return arialFont (smallFontSize);
}
