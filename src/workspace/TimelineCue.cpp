/*
 * Holds a lighting cue on the timeline: its bank, preset and fades, its label, its database row,
 * and how it is stacked, hit-tested and drawn. A zero-length cue is a point whose label box is
 * centred on its start and stacked down from the top of the area. A cue with a length spans startX
 * to endX and is stacked up from the bottom. The layout code sets startX, endX, the fade widths
 * and rowHeight, and assignRow picks the row. draw then fixes the box and handle band, and the hit
 * tests and start and end lines read them as the last draw left them.
 */
#include "TimelineCue.h"

#include "SongEditor.h"
#include "datastore/LuxanCueModel.h"
#include "TimelineStamps.h"
#include "look/Palette.h"
#include "settings/Settings.h"

#include <cmath>

TimelineCue::TimelineCue (int showId, int rowId, const juce::String& bank, const juce::String& preset, double startTime,
                          double duration, double fadeIn, double fadeOut)
    : TimelineObj (showId, rowId, startTime, duration)
{
    bankName = bank;
    presetName = preset;
    fadeInTime = fadeIn;
    fadeOutTime = fadeOut;
    // The label width is cached here and at every bank or preset change; placeLabelBox reads it,
    // so it stays as measured until this runs again.
    updateLabelWidth();
}

juce::String TimelineCue::getLabel() const
{
    return showBankNamesSetting ? bankName + " | " + presetName : presetName;
}

void TimelineCue::updateLabelWidth()
{
    labelWidth = (int)std::ceil (timelineObjectFont().getStringWidthFloat (getLabel()));
}

void TimelineCue::setBankAndPreset (const juce::String& bank, const juce::String& preset)
{
    bankName = bank;
    presetName = preset;
    updateLabelWidth();
    saveToDatabase();
}

void TimelineCue::setSelectedShowingPreset (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    if (selected)
        SongEditor::selectBankAndPreset (bankName, presetName);
}

void TimelineCue::saveToDatabase()
{
    // An id of 0 means the cue has no row yet: create makes one from float copies of the values
    // and takes its id. update then runs in either case, also straight after a create, with the
    // values as they are.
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
    // The start handle reaches 10 px either side of the span from the start to the end of the
    // fade-in, and vertically the band the last draw set.
    const auto fy = (float)y;
    return startX - 10 <= x && x <= startX + fadeInWidth + 10 && handleTop <= fy && fy <= handleBottom;
}

bool TimelineCue::hitTestEndLine (int x, int y) const
{
    const auto fy = (float)y;
    // A zero-length cue has no end handle.
    return length > 0.0 && endX - 10 <= x && x <= endX + fadeOutWidth + 10 && handleTop <= fy && fy <= handleBottom;
}

void TimelineCue::placeLabelBox (double viewStart)
{
    // The box is the label plus 5 px a side, centred on the start: startX 50 and labelWidth 60
    // give 15 to 85. Only a view from the track's start keeps it from running past the left edge.
    boxLeft = (float)(startX - (labelWidth + 10) / 2);
    if (boxLeft < 0.0f && viewStart == 0.0)
        boxLeft = 0.0f;
    boxRight = boxLeft + (float)labelWidth + 10.0f;
}

void TimelineCue::assignRow (const juce::Array<TimelineObj*>& objects, double viewStart)
{
    // Repeats until a whole pass moves nothing. Only this cue moves, each time to one row above
    // the cue it overlaps, so its row only grows and the loop ends. Zero-length cues collide by
    // label boxes and cues with a length by their x spans, touching included. The two kinds never
    // push each other.
    for (bool moved = true; moved;)
    {
        moved = false;
        for (auto* object : objects)
        {
            auto* other = dynamic_cast<TimelineCue*> (object);
            if (other == nullptr || other == this)
                continue;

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
    // In set-player mode nothing is drawn and the geometry of the last draw stays.
    if (setPlayerMode)
        return;

    const float h = juce::jmax (rowHeight, 10.0f);
    const bool zeroLength = length == 0.0;

    // Zero-length rows go down from the top, rowHeight + 5 apart, with the handle band from 10 px
    // above the box's bottom to 10 px below it. Rows of cues with a length go up from the bottom
    // of the area, their band centred on the box's top edge.
    if (zeroLength)
    {
        placeLabelBox (viewStart);
        boxTop = (rowHeight + 5.0f) * (float)row;
        handleTop = boxTop + rowHeight - 10.0f;
    }
    else
    {
        boxLeft = (float)startX;
        boxRight = (float)endX;
        boxTop = (float)areaHeight - (float)(row + 1) * (rowHeight + 5.0f);
        handleTop = boxTop - 10.0f;
    }
    boxBottom = boxTop + h;
    handleBottom = handleTop + 20.0f;

    // The geometry is set before this check, so hit tests and lines see cues out of view too.
    if (!isInView (viewStart, viewEnd))
        return;

    const juce::Colour yellow (0xffffff00);
    const juce::Rectangle<float> box (boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop);

    juce::Colour fill;
    // A disabled cue is red whatever its selection or the read-only state; a selected new copy of
    // a zero-length cue is paler.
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
        drawCueMarker (g, (float)startX, boxBottom, 6.0f, (float)fadeInWidth, yellow, black);
    }
    else
    {
        drawCueMarker (g, boxLeft, boxTop, 6.0f, (float)fadeInWidth, yellow, black);
        drawCueMarker (g, boxRight, boxTop, 6.0f, (float)fadeOutWidth, yellow, black);
    }

    const auto labelColour = enabled ? textColourInverse : textColour;
    const auto font = timelineObjectFont();
    // A zero-length label is centred in a 400-px strip around the box middle, on one line; a
    // longer cue's label sits 3 px inside its box, on two lines when rows are taller than 20 px.
    if (zeroLength)
        TimelineStamps::fittedText (g, getLabel(), labelColour, font, (int)((boxRight - boxLeft) * 0.5f + boxLeft - 200.0f),
                          (int)((rowHeight + 5.0f) * (float)row), 400, (int)h, juce::Justification::centred, 1, 0.0f);
    else
        TimelineStamps::fittedText (g, getLabel(), labelColour, font, (int)boxLeft + 3, (int)boxTop, (int)juce::jmax (0.0f, boxRight - boxLeft - 6.0f),
                          (int)h, juce::Justification::left, h > 20.0f ? 2 : 1, 0.0f);
}

void TimelineCue::drawStartLine (juce::Graphics& g, int height)
{
    const auto x = (float)startX;
    const juce::Colour white (0xffffffff);
    // Cues with a length draw the line from the top of the area down to their box, zero-length
    // cues from their box down to the bottom.
    if (length > 0.0)
    {
        g.setGradientFill (juce::ColourGradient (white.withAlpha (0.0f), x - 1.0f, (float)(height / 2), white, x + 1.0f,
                                                 (float)(height - 6), false));
        g.fillRect (x - 1.0f, 2.0f, 2.0f, boxTop);
    }
    else
    {
        g.setGradientFill (
            juce::ColourGradient (white, x - 1.0f, 2.0f, white.withAlpha (0.0f), x + 1.0f, (float)(height / 2), false));
        g.fillRect (x - 1.0f, boxBottom, 2.0f, (float)height - boxBottom);
    }
}

void TimelineCue::drawEndLine (juce::Graphics& g, int height)
{
    if (length <= 0.0)
        return;

    const auto x = (float)endX;
    const juce::Colour white (0xffffffff);
    g.setGradientFill (juce::ColourGradient (white.withAlpha (0.0f), x - 1.0f, (float)(height / 2), white, x + 1.0f,
                                             (float)(height - 6), false));
    g.fillRect (x - 1.0f, 2.0f, 2.0f, boxTop);
}
