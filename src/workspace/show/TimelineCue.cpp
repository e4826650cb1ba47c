/*
 * Keeps a cue's bank and preset names and its fade times, writes them through LuxanCueModel, and
 * lays out, hit-tests and paints its box on the waveform. Cues without a length are drawn as a
 * label box centred on startX, in rows counted from the top. Cues with a length are drawn as a
 * span box, in rows stacked up from the bottom of areaHeight. draw sets boxTop, boxBottom,
 * handleTop and handleBottom before its view test, so the hit tests use the geometry of the last
 * paint. labelWidth must be measured again with updateLabelWidth whenever the names change,
 * because placeLabelBox and assignRow depend on it.
 */
#include "workspace/show/TimelineCue.h"

#include "datastore/LuxanCueModel.h"
#include "look/Palette.h"
#include "settings/Settings.h"
#include "workspace/show/TimelineStamps.h"

#include <cmath>

// bankName, presetName and the fade times are assigned in the body because they are fields of
// TimelineObj. The label is measured last, once both names are set.
TimelineCue::TimelineCue (int showId, int rowId, const juce::String& bank, const juce::String& preset, double startTime,
                          double duration, double fadeIn, double fadeOut)
    : TimelineObj (showId, rowId, startTime, duration)
{
    bankName = bank;
    presetName = preset;
    fadeInTime = fadeIn;
    fadeOutTime = fadeOut;
    updateLabelWidth();
}

juce::String TimelineCue::getLabel() const
{
    // labelWidth measures this string, so after showBankNamesSetting changes, each cue needs
    // updateLabelWidth again before its box is placed.
    return showBankNamesSetting ? bankName + " | " + presetName : presetName;
}

void TimelineCue::updateLabelWidth()
{
    // Rounded up so the box is never narrower than the text: a measured width of 41.2 gives 42.
    labelWidth = (int)std::ceil (timelineObjectFont().getStringWidthFloat (getLabel()));
}

void TimelineCue::setBankAndPreset (const juce::String& bank, const juce::String& preset)
{
    bankName = bank;
    presetName = preset;
    updateLabelWidth();
    // The width is refreshed before the save, so a redraw after the change already places the new
    // label correctly.
    saveToDatabase();
}

// Null until the editor sets it; setSelectedShowingPreset checks for null before calling it.
void (*TimelineCue::showBankAndPreset) (const juce::String&, const juce::String&) = nullptr;

void TimelineCue::setSelectedShowingPreset (bool shouldBeSelected)
{
    // The selection changes even when no hook is set; only the lists update depends on
    // showBankAndPreset.
    selected = shouldBeSelected;
    if (selected && showBankAndPreset != nullptr)
        showBankAndPreset (bankName, presetName);
}

void TimelineCue::saveToDatabase()
{
    // An id of 0 marks a cue that is not yet in the database. create inserts it and id takes the
    // new row id, so later saves update that row. update runs in both cases.
    LuxanCueModel cue (id);
    if (id == 0)
    {
        cue.create (lightShowId, (float)time, (float)length, (float)fadeInTime, (float)fadeOutTime, bankName,
                    presetName);
        id = cue.getId();
    }
    cue.update (time, length, fadeInTime, fadeOutTime, bankName, presetName);
}

bool TimelineCue::hitTestStartLine (int x, int y) const
{
    const auto fy = (float)y;
    // With startX 100 and fadeInWidth 30, x from 90 to 140 hits, within the handle band of the
    // last draw.
    return startX - 10 <= x && x <= startX + fadeInWidth + 10 && handleTop <= fy && fy <= handleBottom;
}

bool TimelineCue::hitTestEndLine (int x, int y) const
{
    const auto fy = (float)y;
    // Only cues with a length have an end handle, so a zero-length cue never matches here.
    return length > 0.0 && endX - 10 <= x && x <= endX + fadeOutWidth + 10 && handleTop <= fy && fy <= handleBottom;
}

void TimelineCue::placeLabelBox (double viewStart)
{
    // Centred with 5 px of padding on each side: labelWidth 40 at startX 100 gives boxLeft 100 -
    // 25 = 75 and boxRight 125.
    boxLeft = (float)(startX - (labelWidth + 10) / 2);
    // Clamped only when the view starts at 0, so a cue at the very start keeps its whole label
    // visible. In a scrolled view the box may reach off the left edge.
    if (boxLeft < 0.0f && viewStart == 0.0)
        boxLeft = 0.0f;
    boxRight = boxLeft + (float)labelWidth + 10.0f;
}

void TimelineCue::assignRow (const juce::Array<TimelineObj*>& objects, double viewStart)
{
    // Whole passes repeat until one moves nothing, since raising this cue can create an overlap
    // with a cue already passed over. Each move sets the row to the matching row plus one, so the
    // row only climbs.
    for (bool moved = true; moved;)
    {
        moved = false;
        for (auto* object : objects)
        {
            auto* other = dynamic_cast<TimelineCue*> (object);
            if (other == nullptr || other == this)
                continue;

            // Both label boxes are placed again for the current viewStart before comparing. Boxes
            // that only touch at an edge still count as overlapping.
            if (length == 0.0 && other->length == 0.0 && row == other->row)
            {
                placeLabelBox (viewStart);
                other->placeLabelBox (viewStart);
                if (boxLeft <= other->boxRight && other->boxLeft <= boxRight)
                {
                    row = other->row + 1;
                    moved = true;
                }
            }

            // Cues with a length collide by pixel span. A zero-length cue is never compared with
            // one that has a length, because the two kinds stack separately.
            if (length > 0.0 && other->length > 0.0 && row == other->row && startX <= other->endX &&
                other->startX <= endX)
            {
                row = other->row + 1;
                moved = true;
            }
        }
    }
}

void TimelineCue::draw (juce::Graphics& g, double viewStart, double viewEnd, int areaHeight, bool readOnly,
                        bool setPlayerMode)
{
    // In player mode nothing is drawn, and the stored box and handle positions stay as they were.
    if (setPlayerMode)
        return;

    // The box is at least 10 px high even when rowHeight is smaller.
    const float h = juce::jmax (rowHeight, 10.0f);
    const bool zeroLength = length == 0.0;

    if (zeroLength)
    {
        placeLabelBox (viewStart);
        // Rows count down from the top: row 2 with rowHeight 30 gives boxTop 70, handleTop 90 and
        // handleBottom 110. The band is centred on the box bottom, where the marker sits.
        boxTop = (rowHeight + 5.0f) * (float)row;
        handleTop = boxTop + rowHeight - 10.0f;
    }
    else
    {
        boxLeft = (float)startX;
        boxRight = (float)endX;
        // Rows count up from the bottom: areaHeight 300, row 0 and rowHeight 30 give boxTop 265.
        // The handle band runs from 255 to 275, around the markers on the top edge.
        boxTop = (float)areaHeight - (float)(row + 1) * (rowHeight + 5.0f);
        handleTop = boxTop - 10.0f;
    }
    boxBottom = boxTop + h;
    handleBottom = handleTop + 20.0f;

    if (!isInView (viewStart, viewEnd))
        return;

    const juce::Colour yellow (0xffffff00);
    const juce::Rectangle<float> box (boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop);

    juce::Colour fill;
    // The order sets precedence: disabled over read-only over selected. A selected new copy
    // without length is filled fainter.
    if (!enabled)
        fill = juce::Colour (0xffff0000).withAlpha (0.9f);
    else if (readOnly)
        fill = textColour.withAlpha (0.4f);
    else if (selected && isNewCopy && zeroLength)
        fill = yellow.withAlpha (0.3f);
    else if (selected)
        fill = yellow.withAlpha (0.6f);
    else
        fill = textColour.withAlpha (0.7f);
    TimelineStamps::roundedBox (g, box, 3.0f, 0.0f, fill);

    if (selected && !readOnly)
    {
        TimelineStamps::roundedBox (g, box, 3.0f, 2.0f, zeroLength && isNewCopy ? yellow.withAlpha (0.5f) : yellow);
    }

    const juce::Colour black (0xff000000);
    if (zeroLength)
    {
        // A zero-length cue has one marker on its box's bottom edge, with the fade-in bar running
        // right. A cue with a length has its fade-in marker on the left top corner and its
        // fade-out marker on the right one.
        drawCueMarker (g, (float)startX, boxBottom, 6.0f, (float)fadeInWidth, yellow, black);
    }
    else
    {
        drawCueMarker (g, boxLeft, boxTop, 6.0f, (float)fadeInWidth, yellow, black);
        drawCueMarker (g, boxRight, boxTop, 6.0f, (float)fadeOutWidth, yellow, black);
    }

    // On the enabled fill the label uses the inverse text colour; on the red disabled fill it uses
    // the plain one.
    const auto labelColour = enabled ? textColourInverse : textColour;
    const auto font = timelineObjectFont();
    // A zero-length label is centred in a 400 px area around the box centre at the row's top. A
    // span label starts 3 px inside the box and may take two lines when h is over 20.
    if (zeroLength)
        TimelineStamps::fittedText (
            g, getLabel(), labelColour, font, (int)((boxRight - boxLeft) * 0.5f + boxLeft - 200.0f),
            (int)((rowHeight + 5.0f) * (float)row), 400, (int)h, juce::Justification::centred, 1, 0.0f);
    else
        TimelineStamps::fittedText (g, getLabel(), labelColour, font, (int)boxLeft + 3, (int)boxTop,
                                    TimelineStamps::textAreaWidth (boxRight - boxLeft - 6.0f), (int)h,
                                    juce::Justification::left, h > 20.0f ? 2 : 1, 0.0f);
}

namespace
{
// Shape ids for the stamp cache, kept apart from the cue marker's 0 and the memo line's 200.
enum LineKind
{
    risingLine = 100,
    fallingLine = 101
};

// The line at either end of a selected cue with a length: clear at mid-height, white
// towards the bottom, from the top of the wave area down to the cue's box.
void drawRisingLine (juce::Graphics& g, int x, int height, float boxTop)
{
    const TimelineStamps::Shape shape{risingLine, (float)height, boxTop};
    // The bounds are a 2 px column around x = 0 from y 2 down to boxTop + 2, rounded out to whole
    // pixels.
    const auto bounds = juce::Rectangle<float> (-1.0f, 2.0f, 2.0f, boxTop).getSmallestIntegerContainer();
    TimelineStamps::draw (g, shape, bounds, (float)x, 0.0f,
                          [height, boxTop] (juce::Graphics& target, float originX, float originY)
                          {
                              const juce::Colour white (0xffffffff);
                              // The gradient runs from clear at half the height to opaque white 6
                              // px above the bottom. Only the part above boxTop + 2 is filled, so
                              // the visible line mostly fades in towards the box.
                              target.setGradientFill (juce::ColourGradient (
                                  white.withAlpha (0.0f), originX - 1.0f, originY + (float)(height / 2), white,
                                  originX + 1.0f, originY + (float)(height - 6), false));
                              target.fillRect (originX - 1.0f, originY + 2.0f, 2.0f, boxTop);
                          });
}

// The start line of a selected cue without length: white at the top, clear at mid-height,
// from the cue's box down to the bottom of the wave area.
void drawFallingLine (juce::Graphics& g, int x, int height, float boxBottom)
{
    const TimelineStamps::Shape shape{fallingLine, (float)height, boxBottom};
    const auto bounds =
        juce::Rectangle<float> (-1.0f, boxBottom, 2.0f, (float)height - boxBottom).getSmallestIntegerContainer();
    TimelineStamps::draw (g, shape, bounds, (float)x, 0.0f,
                          [height, boxBottom] (juce::Graphics& target, float originX, float originY)
                          {
                              const juce::Colour white (0xffffffff);
                              // Opaque at y 2 and clear at mid-height, but filled only from
                              // boxBottom downwards. A label in a low row therefore starts its
                              // line already partly faded.
                              target.setGradientFill (juce::ColourGradient (white, originX - 1.0f, originY + 2.0f,
                                                                            white.withAlpha (0.0f), originX + 1.0f,
                                                                            originY + (float)(height / 2), false));
                              target.fillRect (originX - 1.0f, originY + boxBottom, 2.0f, (float)height - boxBottom);
                          });
}
} // namespace

void TimelineCue::drawStartLine (juce::Graphics& g, int height)
{
    // A cue with a length draws lines above its box, at both ends. A zero-length cue draws one
    // line below its label box.
    if (length > 0.0)
        drawRisingLine (g, startX, height, boxTop);
    else
        drawFallingLine (g, startX, height, boxBottom);
}

void TimelineCue::drawEndLine (juce::Graphics& g, int height)
{
    // A zero-length cue has no end line.
    if (length > 0.0)
        drawRisingLine (g, endX, height, boxTop);
}
