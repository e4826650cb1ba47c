// Pointer tests, visibility and row assignment of the objects on the waveform.
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineLayout.h"
#include "workspace/show/TimelineMemo.h"

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<TimelineCue> cueAt (double time, double duration, const juce::String& preset = "Red")
{
    return std::make_unique<TimelineCue> (1, 0, "Wash", preset, time, duration, 0.0, 0.0);
}

// A 10-s window 1000 px wide: 100 px per second.
TimelineWindow tenSecondWindow()
{
    TimelineWindow window;
    window.fileLength = 60.0;
    window.viewStart = 0.0;
    window.viewEnd = 10.0;
    window.viewLength = 10.0;
    return window;
}

juce::Array<int> rowsOf (const juce::OwnedArray<TimelineObj>& objects)
{
    juce::Array<int> rows;
    for (auto* object : objects)
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
            rows.add (cue->row);
    return rows;
}
} // namespace

struct InViewCase
{
    double time, length, viewStart, viewEnd;
    bool inView;
};

void PrintTo (const InViewCase& c, std::ostream* os)
{
    *os << c.time << "+" << c.length << " in " << c.viewStart << ".." << c.viewEnd;
}

class TimelineObjInView : public testing::TestWithParam<InViewCase>
{
};

TEST_P (TimelineObjInView, BothEndsOfTheWindowCount)
{
    const auto& c = GetParam();
    const TimelineCountIn object (c.time, c.length, "1");
    EXPECT_EQ (object.isInView (c.viewStart, c.viewEnd), c.inView);
}

INSTANTIATE_TEST_SUITE_P (Cases, TimelineObjInView,
                          testing::Values (InViewCase{10.0, 0.0, 10.0, 20.0, true},  // starts on the window's start
                                           InViewCase{20.0, 0.0, 10.0, 20.0, true},  // starts on the window's end
                                           InViewCase{5.0, 5.0, 10.0, 20.0, true},   // ends on the window's start
                                           InViewCase{5.0, 30.0, 10.0, 20.0, true},  // spans the whole window
                                           InViewCase{12.0, 3.0, 10.0, 20.0, true},  // inside
                                           InViewCase{5.0, 4.9, 10.0, 20.0, false},  // ends just before
                                           InViewCase{20.1, 5.0, 10.0, 20.0, false}, // starts just after
                                           InViewCase{9.9, 0.0, 10.0, 20.0, false}));

TEST (TimelineObj, ObjectSpanningTheWindowIsDrawnAndTakesClicksAlike)
{
    // A memo from 0 to 100 s while the window shows 40..50 s: drawn across the pane, and a
    // click on it hits it.
    TimelineWindow window;
    window.fileLength = 300.0;
    window.viewStart = 40.0;
    window.viewEnd = 50.0;
    window.viewLength = 10.0;

    juce::OwnedArray<TimelineObj> objects;
    auto* memo = new TimelineMemo (1, 7, "Verse", "", 0, 0, 0, 0.0, 100.0);
    objects.add (memo);
    placeObjects (objects, window, 1000);
    applyRowHeights (objects, 200);

    juce::Image image (juce::Image::ARGB, 1000, 200, true);
    juce::Graphics g (image);
    memo->draw (g, window.viewStart, window.viewEnd, 200, false, false);

    const int y = (int)memo->boxY + 5;
    EXPECT_TRUE (memo->hitTestBody (500, y));
    EXPECT_GT (image.getPixelAt (500, y).getAlpha(), 0) << "the memo takes the click but is not drawn";
}

struct SpanCase
{
    int x;
    bool onStart, onEnd;
};

void PrintTo (const SpanCase& c, std::ostream* os)
{
    *os << "x " << c.x;
}

class TimelineObjSpanEdges : public testing::TestWithParam<SpanCase>
{
};

TEST_P (TimelineObjSpanEdges, StartIsWithinTenPixelsInclusiveEndStrictly)
{
    // A cue from 100 to 300 px with its box from y 50 to 70.
    auto cue = cueAt (1.0, 2.0);
    cue->startX = 100;
    cue->endX = 300;
    cue->boxTop = 50.0f;
    cue->boxBottom = 70.0f;

    const auto& c = GetParam();
    EXPECT_EQ (cue->hitTestSpanStart (c.x, 60), c.onStart) << "x " << c.x;
    EXPECT_EQ (cue->hitTestSpanEnd (c.x, 60), c.onEnd) << "x " << c.x;
}

INSTANTIATE_TEST_SUITE_P (Cases, TimelineObjSpanEdges,
                          testing::Values (SpanCase{99, false, false}, // left of the span
                                           SpanCase{100, true, false}, SpanCase{110, true, false},
                                           SpanCase{111, false, false}, SpanCase{290, false, false},
                                           SpanCase{291, false, true}, SpanCase{300, false, true},
                                           SpanCase{301, false, false})); // right of the span

TEST (TimelineObj, SpanTestsNeedALengthAndTheBoxRows)
{
    auto cue = cueAt (1.0, 0.0);
    cue->startX = cue->endX = 100;
    cue->boxTop = 50.0f;
    cue->boxBottom = 70.0f;
    EXPECT_FALSE (cue->hitTestSpanStart (100, 60));
    EXPECT_FALSE (cue->hitTestSpanEnd (100, 60));

    cue->length = 1.0;
    cue->endX = 200;
    EXPECT_TRUE (cue->hitTestSpanStart (100, 60));
    EXPECT_FALSE (cue->hitTestSpanStart (100, 71));
}

TEST (TimelineObj, LassoMeetsTheBoxOnClosedRanges)
{
    auto cue = cueAt (1.0, 0.0);
    cue->boxLeft = 10.0f;
    cue->boxRight = 20.0f;
    cue->boxTop = 10.0f;
    cue->boxBottom = 20.0f;

    EXPECT_TRUE (cue->overlapsRect (0, 0, 10, 10));  // touches the top left corner
    EXPECT_TRUE (cue->overlapsRect (20, 20, 5, 5));  // touches the bottom right corner
    EXPECT_FALSE (cue->overlapsRect (0, 0, 9, 30));  // left of it
    EXPECT_FALSE (cue->overlapsRect (21, 0, 5, 30)); // right of it
}

TEST (TimelineObj, CountInIsNeverDrawnAndItsBoxStaysAtTheTopLeftCorner)
{
    TimelineCountIn countIn (7.0, 0.5, "2    1    \n\nVerse");
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    countIn.startX = 50;
    countIn.endX = 60;
    countIn.draw (g, 0.0, 10.0, 100, false, false);

    EXPECT_EQ (countIn.getObjectType(), TimelineObj::countInType);
    EXPECT_TRUE (countIn.hitTestBody (55, 0));
    EXPECT_FALSE (countIn.hitTestBody (55, 1));
    EXPECT_TRUE (countIn.overlapsRect (0, 0, 0, 0));
    EXPECT_FALSE (countIn.overlapsRect (1, 1, 5, 5));
}

TEST (TimelineCue, LabelShowsTheBankOnlyWithBankNamesOnAndItsWidthFollows)
{
    showBankNamesSetting = false;
    auto cue = cueAt (1.0, 0.0, "Red");
    EXPECT_EQ (cue->getLabel(), "Red");
    const int presetOnly = cue->labelWidth;

    showBankNamesSetting = true;
    cue->updateLabelWidth();
    EXPECT_EQ (cue->getLabel(), "Wash | Red");
    EXPECT_GT (cue->labelWidth, presetOnly);
    EXPECT_EQ (cue->labelWidth, (int)std::ceil (timelineObjectFont().getStringWidthFloat ("Wash | Red")));
    showBankNamesSetting = false;
}

TEST (TimelineCue, HandlesCoverTheFadeBarsAndTheEndHandleNeedsALength)
{
    auto cue = cueAt (1.0, 0.0);
    cue->startX = 100;
    cue->endX = 100;
    cue->fadeInWidth = 50;
    cue->fadeOutWidth = 20;
    cue->handleTop = 10.0f;
    cue->handleBottom = 30.0f;

    EXPECT_TRUE (cue->hitTestStartLine (90, 10));
    EXPECT_TRUE (cue->hitTestStartLine (160, 30));
    EXPECT_FALSE (cue->hitTestStartLine (161, 20));
    EXPECT_FALSE (cue->hitTestEndLine (100, 20));

    cue->length = 1.0;
    cue->endX = 200;
    EXPECT_TRUE (cue->hitTestEndLine (190, 20));
    EXPECT_TRUE (cue->hitTestEndLine (230, 20));
    EXPECT_FALSE (cue->hitTestEndLine (231, 20));
}

struct RowCase
{
    const char* name;
    std::vector<std::pair<double, double>> cues; // time, duration, in list order
    std::vector<int> rows;
};

void PrintTo (const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class CueRows : public testing::TestWithParam<RowCase>
{
};

TEST_P (CueRows, OverlappingCuesOfOneKindMoveToFreeRows)
{
    juce::OwnedArray<TimelineObj> objects;
    for (auto [time, duration] : GetParam().cues)
        objects.add (cueAt (time, duration).release());

    const auto window = tenSecondWindow();
    placeObjects (objects, window, 1000);
    assignCueRows (objects, window, 1000);

    EXPECT_EQ (rowsOf (objects), juce::Array<int> (GetParam().rows.data(), (int)GetParam().rows.size()));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, CueRows,
    testing::Values (
        RowCase{"TwoEqualZeroLengthCues", {{2.0, 0.0}, {2.0, 0.0}}, {1, 0}},
        RowCase{"ThreeOverlappingSpans", {{2.0, 3.0}, {2.5, 3.0}, {3.0, 3.0}}, {1, 2, 0}},
        RowCase{"ZeroLengthAndSpansNeverPushEachOther", {{2.0, 0.0}, {2.0, 3.0}}, {0, 0}},
        RowCase{"SpanAndZeroLengthBesideThreeSpans", {{2.0, 3.0}, {2.5, 3.0}, {3.0, 0.0}, {3.0, 3.0}}, {1, 2, 0, 0}},
        RowCase{"FarApartCuesShareRowZero", {{1.0, 0.0}, {5.0, 0.0}, {1.0, 1.0}, {5.0, 1.0}}, {0, 0, 0, 0}}),
    [] (const testing::TestParamInfo<RowCase>& info) { return std::string (info.param.name); });

TEST (CueRowsWithoutAWindow, NothingIsStackedWhenTimesCannotMapToPixels)
{
    // A light show over a file no format reads (window of length 0), or a pane of width 0:
    // every position is 0 and every cue keeps row 0.
    juce::OwnedArray<TimelineObj> objects;
    for (int i = 0; i < 20; ++i)
        objects.add (cueAt (i * 0.5, 0.0).release());

    TimelineWindow empty;
    auto wide = tenSecondWindow();
    for (auto [window, width] : {std::pair{empty, 1000}, std::pair{wide, 0}})
    {
        placeObjects (objects, window, width);
        assignCueRows (objects, window, width);
        for (auto* object : objects)
        {
            EXPECT_EQ (object->startX, 0);
            EXPECT_EQ (object->endX, 0);
        }
        EXPECT_EQ (rowsOf (objects), juce::Array<int> (std::vector<int> (20, 0).data(), 20));
    }
}

TEST (CueRows, ZeroLengthCueAtTheStartOfAWindowFromZeroStartsItsBoxAtZero)
{
    juce::OwnedArray<TimelineObj> objects;
    auto* cue = objects.add (cueAt (0.0, 0.0).release());
    auto window = tenSecondWindow();
    placeObjects (objects, window, 1000);

    juce::Image image (juce::Image::ARGB, 1000, 200, true);
    juce::Graphics g (image);
    cue->draw (g, window.viewStart, window.viewEnd, 200, false, false);
    EXPECT_EQ (cue->boxLeft, 0.0f);

    window.viewStart = 0.5;
    placeObjects (objects, window, 1000);
    cue->draw (g, window.viewStart, window.viewEnd, 200, false, false);
    EXPECT_LT (cue->boxLeft, 0.0f);
}

TEST (TimelineMemo, ChunkIdZeroMeansNoneAndTheDisplayTextFallsBackToTheShortName)
{
    const TimelineMemo memo (1, 3, "Verse", "", 0, 0, 12, 8.0, 4.0);
    EXPECT_EQ (memo.startChunkId, -1);
    EXPECT_EQ (memo.endChunkId, 12);
    EXPECT_EQ (memo.getDisplayText(), "Verse");

    const TimelineMemo withText (1, 3, "Verse", "All the words", 0, 0, 0, 8.0, 4.0);
    EXPECT_EQ (withText.getDisplayText(), "All the words");
}

TEST (CueRows, LayoutComesToTheSameRowsAsPlacingEachCuePassByPass)
{
    // Random dense light shows in several windows: the editor's layout and the cue-by-cue
    // passes must agree on every row.
    juce::Random random (15);
    for (int show = 0; show < 12; ++show)
    {
        juce::OwnedArray<TimelineObj> objects;
        double time = 0.0;
        for (int i = 0; i < 300; ++i)
        {
            time += random.nextDouble() * 0.8;
            const double duration = random.nextInt (3) == 0 ? 0.0 : random.nextDouble() * 6.0;
            objects.add (new TimelineCue (1, i + 1, "Wash", juce::String::repeatedString ("W", 1 + random.nextInt (12)),
                                          time, duration, 0.5, 0.5));
            if (random.nextInt (5) == 0)
                objects.add (new TimelineMemo (1, i + 1, "Memo", "", 0, 0, 0, time, 1.0));
        }

        TimelineWindow window;
        window.fileLength = time + 10.0;
        const double starts[] = {0.0, 0.5, time / 2.0};
        window.viewStart = starts[show % 3];
        window.viewLength = show < 6 ? 10.0 : window.fileLength;
        window.viewEnd = window.viewStart + window.viewLength;

        placeObjects (objects, window, 1200);
        assignCueRows (objects, window, 1200);
        const auto laidOut = rowsOf (objects);

        const juce::Array<TimelineObj*> list (objects.begin(), objects.size());
        for (auto* object : objects)
            if (auto* cue = dynamic_cast<TimelineCue*> (object))
                cue->row = 0;
        for (auto* object : objects)
            if (auto* cue = dynamic_cast<TimelineCue*> (object))
                cue->assignRow (list, window.viewStart);

        EXPECT_EQ (laidOut, rowsOf (objects)) << "show " << show;
        EXPECT_GT (laidOut.indexOf (2), 0) << "show " << show << " should stack some cues";
    }
}

TEST (TimelineCue, BoxesStackFromTheTopWithoutLengthAndFromTheBottomWithOne)
{
    juce::Image image (juce::Image::ARGB, 1000, 200, true);
    juce::Graphics g (image);

    auto zeroLength = cueAt (5.0, 0.0);
    zeroLength->startX = 500;
    zeroLength->row = 2;
    zeroLength->rowHeight = 20.0f;
    zeroLength->draw (g, 0.0, 10.0, 200, false, false);
    EXPECT_EQ (zeroLength->boxLeft, (float)(500 - (zeroLength->labelWidth + 10) / 2));
    EXPECT_EQ (zeroLength->boxRight, zeroLength->boxLeft + (float)zeroLength->labelWidth + 10.0f);
    EXPECT_EQ (zeroLength->boxTop, 50.0f);
    EXPECT_EQ (zeroLength->boxBottom, 70.0f);
    EXPECT_EQ (zeroLength->handleTop, 60.0f);
    EXPECT_EQ (zeroLength->handleBottom, 80.0f);

    auto spanning = cueAt (5.0, 2.0);
    spanning->startX = 500;
    spanning->endX = 700;
    spanning->row = 1;
    spanning->rowHeight = 5.0f; // boxes are at least 10 high
    spanning->draw (g, 0.0, 10.0, 200, false, false);
    EXPECT_EQ (spanning->boxLeft, 500.0f);
    EXPECT_EQ (spanning->boxRight, 700.0f);
    EXPECT_EQ (spanning->boxTop, 180.0f);
    EXPECT_EQ (spanning->boxBottom, 190.0f);
    EXPECT_EQ (spanning->handleTop, 170.0f);
}

TEST (TimelineMemo, BoxStartsAfterTheMidiImageOnlyWhenTheMemoSendsAChunk)
{
    juce::Image image (juce::Image::ARGB, 1000, 200, true);
    juce::Graphics g (image);
    for (auto [startChunk, endChunk, expectedLeft] :
         {std::tuple{0, 0, 100.0f}, std::tuple{4, 0, 127.0f}, std::tuple{0, 4, 127.0f}})
    {
        TimelineMemo memo (1, 3, "Verse", "", 0, startChunk, endChunk, 1.0, 3.0);
        memo.startX = 100;
        memo.endX = 400;
        memo.rowHeight = 24.0f;
        memo.boxY = 40.0f;
        memo.draw (g, 0.0, 10.0, 200, false, false);
        EXPECT_EQ (memo.boxLeft, expectedLeft) << startChunk << " " << endChunk;
        EXPECT_EQ (memo.boxTop, 40.0f);
        EXPECT_EQ (memo.boxBottom, 64.0f);
    }
}
