/*
 * Holds a memo's name, text, count-in and chunk ids, writes them through ShowMemoModel inside one
 * undoable action, and paints a box at boxY with an optional image and the fitted short name. The
 * image is shared by all memos and is loaded at most once, by the first constructor.
 * applyRowHeights must set boxY and rowHeight before draw, which builds the box from them. The
 * start and end lines are one stamped full-height line drawn at startX and endX.
 */
#include "workspace/show/TimelineMemo.h"

#include "datastore/KeDatabase.h"
#include "datastore/ShowMemoModel.h"
#include "look/BinaryData.h"
#include "look/Palette.h"
#include "workspace/show/TimelineStamps.h"

namespace
{
// Loaded with the first memo and kept for the life of the process: every memo that sends a
// chunk draws it.
juce::Image memoImage;

void loadMemoImageOnce()
{
    // The flag is set before loading, so a missing or unreadable image is tried only once.
    // memoImage then stays invalid, which draw checks before painting it.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;

    int size = 0;
    if (const char* data = getImageDataForFile ("midi-green.png", size))
        memoImage = juce::ImageFileFormat::loadFrom (data, (size_t)size);
}
} // namespace

TimelineMemo::TimelineMemo (int showId, int rowId, const juce::String& name, const juce::String& text, int beats,
                            int startChunk, int endChunk, double startTime, double memoLength)
    : TimelineObj (showId, rowId, startTime, memoLength), shortName (name), memoText (text), countIn (beats),
      startChunkId (startChunk == 0 ? -1 : startChunk), endChunkId (endChunk == 0 ? -1 : endChunk)
{
    loadMemoImageOnce();
}

juce::String TimelineMemo::getDisplayText() const
{
    return memoText.isEmpty() ? shortName : memoText;
}

void TimelineMemo::saveToDatabase()
{
    auto* database = KeDatabase::getInstance();
    // begin and end bracket the insert of a new row as well as the field writes.
    database->beginUndoableAction ("Edit Memo");

    ShowMemoModel memo (id);
    if (id == 0)
    {
        memo.create (lightShowId, (float)time, shortName, memoText, countIn, startChunkId, endChunkId, (float)length);
        id = memo.getId();
    }
    // The fields are written even right after create, which already received them. The chunk ids
    // are passed only to create and are not written here.
    memo.setString ("ShortName", shortName);
    memo.setString ("Memo", memoText);
    memo.setFloat ("MemoTime", (float)time);
    memo.setFloat ("MemoLength", (float)length);
    memo.setInt ("CountIn", countIn);

    database->endUndoableAction();
}

void TimelineMemo::draw (juce::Graphics& g, double viewStart, double viewEnd, int areaHeight, bool readOnly,
                         bool setPlayerMode)
{
    // In player mode the box takes two thirds of areaHeight instead of the row height: areaHeight
    // 300 gives 200.
    const int h = setPlayerMode ? 2 * areaHeight / 3 : (int)rowHeight;
    boxLeft = (float)startX;
    boxRight = (float)endX;
    boxTop = boxY;
    boxBottom = boxY + (float)h;

    // The box fields are stored before the view test, so an off-screen memo still has current
    // geometry for hit tests.
    if (!isInView (viewStart, viewEnd))
        return;

    const juce::Colour yellow (0xffffff00);
    const juce::Rectangle<float> box (boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop);

    juce::Colour fill;
    // A read-only memo keeps the same 0.7 alpha as an unselected one, unlike a read-only cue.
    if (!enabled)
        fill = juce::Colour (0xffff0000).withAlpha (0.9f);
    else if (readOnly)
        fill = textColour.withAlpha (0.7f);
    else if (selected && isNewCopy)
        fill = yellow.withAlpha (0.3f);
    else if (selected)
        fill = yellow.withAlpha (0.6f);
    else
        fill = textColour.withAlpha (0.7f);
    TimelineStamps::roundedBox (g, box, 5.0f, 0.0f, fill);

    if (selected && !readOnly)
    {
        TimelineStamps::roundedBox (g, box, 5.0f, 2.0f, isNewCopy ? yellow.withAlpha (0.5f) : yellow);
    }

    if (memoImage.isValid() && (startChunkId != -1 || endChunkId != -1))
    {
        // Widened to 64 bits, so the difference of two far-apart int positions cannot overflow.
        const auto span = (juce::int64)endX - startX;
        // The image is a square inset by 3 px. It is h - 6 when the span is wider than h,
        // otherwise span - 6: h 30 and span 100 give 24.
        const int side = span > h ? h - 6 : (int)span - 6;
        // A memo starting far left of the window keeps its image there, out of sight.
        if (g.clipRegionIntersects ({startX + 3, (int)boxTop + 3, side, side}))
        {
            g.setOpacity (1.0f);
            g.drawImageWithin (memoImage, startX + 3, (int)boxTop + 3, side, side, juce::RectanglePlacement::xLeft);
        }
        // The label then starts after the image: with h 30, boxLeft moves right by 33 px.
        boxLeft += (float)(h + 3);
    }

    const auto labelColour = enabled ? textColourInverse : textColour;
    const auto font = timelineObjectFont();
    const int textX = (int)boxLeft + 3;
    const int textWidth = TimelineStamps::textAreaWidth (boxRight - boxLeft - 6.0f);
    // In player mode the fit allows up to six lines with 1.0 as the last argument. Elsewhere it
    // allows one or two lines with 0.7.
    if (setPlayerMode)
        TimelineStamps::fittedText (g, shortName, labelColour, font, textX, (int)boxTop, textWidth, h,
                                    juce::Justification::left, 6, 1.0f);
    else
        TimelineStamps::fittedText (g, shortName, labelColour, font, textX, (int)boxTop, textWidth, h,
                                    juce::Justification::left, h > 20 ? 2 : 1, 0.7f);
}

namespace
{
// Distinct from the other shapes of the timeline in the stamps' cache.
constexpr int memoLineShape = 200;
} // namespace

void TimelineMemo::drawLine (juce::Graphics& g, int x, int height)
{
    // The whole height of the wave area, white around the memo's top: a memo's two lines
    // differ only in x, so they are stamped.
    const TimelineStamps::Shape shape{memoLineShape, (float)height, boxY};
    const juce::Rectangle<int> bounds (-1, 0, 2, height);
    const float top = boxY;
    TimelineStamps::draw (g, shape, bounds, (float)x, 0.0f,
                          [height, top] (juce::Graphics& target, float originX, float originY)
                          {
                              const juce::Colour white (0xffffffff);
                              // The gradient is radial (last argument true). It is centred at boxY
                              // and fades to clear over about an eighth of the height, so height
                              // 400 gives a white glow of about 50 px around the memo's top.
                              target.setGradientFill (juce::ColourGradient (white, originX - 1.0f, originY + top,
                                                                            white.withAlpha (0.0f), originX + 1.0f,
                                                                            originY + top + (float)(height / 8), true));
                              target.fillRect (originX - 1.0f, originY, 2.0f, (float)height);
                          });
}

void TimelineMemo::drawStartLine (juce::Graphics& g, int height)
{
    drawLine (g, startX, height);
}

void TimelineMemo::drawEndLine (juce::Graphics& g, int height)
{
    drawLine (g, endX, height);
}
