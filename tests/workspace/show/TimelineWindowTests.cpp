// The visible window of the waveform: its first extent, zooming, scrolling, following and the
// set player's trims.
#include "workspace/show/TimelineWindow.h"

#include <gtest/gtest.h>

namespace
{
// Builds a window as if a file were already open, setting the three view fields consistently by
// hand without openFile; trims and the set-player flag keep their defaults.
TimelineWindow windowOf (double start, double end, double fileLength)
{
    TimelineWindow window;
    window.fileLength = fileLength;
    window.viewStart = start;
    window.viewEnd = end;
    window.viewLength = end - start;
    return window;
}
} // namespace

struct OpenCase
{
    double fileLength;
    bool setPlayerMode;
    double trimStart, trimEnd;
    double viewStart, viewEnd;
};

void PrintTo (const OpenCase& c, std::ostream* os)
{
    *os << c.fileLength << " s" << (c.setPlayerMode ? " in the set player" : "") << ", trims " << c.trimStart << " and "
        << c.trimEnd;
}

class TimelineWindowOpen : public testing::TestWithParam<OpenCase>
{
};

// Outside the set player the first window is the first 30 s, or the whole file if it is shorter.
// In the set player it starts at trimStart and spans 90 s, cut at fileLength - trimEnd: 100 s with
// trims 20 and 5 gives 20 to 95.
TEST_P (TimelineWindowOpen, FirstWindowIsThirtyOrNinetySecondsOrTheFile)
{
    const auto& c = GetParam();
    TimelineWindow window;
    window.setPlayerMode = c.setPlayerMode;
    window.trimStart = c.trimStart;
    window.trimEnd = c.trimEnd;
    window.openFile (c.fileLength);

    EXPECT_DOUBLE_EQ (window.viewStart, c.viewStart);
    EXPECT_DOUBLE_EQ (window.viewEnd, c.viewEnd);
    EXPECT_DOUBLE_EQ (window.viewLength, c.viewEnd - c.viewStart);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, TimelineWindowOpen,
    testing::Values (OpenCase{20.0, false, 0.0, 0.0, 0.0, 20.0}, OpenCase{300.0, false, 0.0, 0.0, 0.0, 30.0},
                     OpenCase{300.0, false, 10.0, 20.0, 0.0, 30.0}, // trims only bind the set player
                     OpenCase{300.0, true, 0.0, 0.0, 0.0, 90.0}, OpenCase{300.0, true, 10.0, 20.0, 10.0, 100.0},
                     OpenCase{100.0, true, 20.0, 5.0, 20.0, 95.0}, OpenCase{0.0, false, 0.0, 0.0, 0.0, 0.0}));

TEST (TimelineWindow, ZoomKeepsTheTimeUnderThePointer)
{
    // Zooming in at 3/4 of a 30-s window over a 300-s file: the time under the pointer stays
    // there until the window is 1 s long.
    auto window = windowOf (0.0, 30.0, 300.0);
    // The pointer at 750 of 1000 px sits at 0.75 of the window: 0 + 30 x 0.75 = 22.5 s.
    const double pivot = 22.5;
    for (int step = 0; step < 60; ++step)
    {
        window.zoom (750, 1000, 1.0);
        EXPECT_NEAR (window.viewStart + window.viewLength * 0.75, pivot, 1e-9) << "step " << step;
        EXPECT_GE (window.viewLength, 1.0 - 1e-9);
    }
    // Sixty steps reach the 1-s floor, and further steps leave both the length and the pivot where
    // they are.
    EXPECT_NEAR (window.viewLength, 1.0, 1e-9);
}

TEST (TimelineWindow, ZoomOutStopsAtTheStartAndAtTheFileLength)
{
    auto window = windowOf (0.0, 30.0, 300.0);
    for (int step = 0; step < 100; ++step)
    {
        window.zoom (100, 1000, -1.0);
        EXPECT_GE (window.viewStart, 0.0);
        EXPECT_LE (window.viewEnd, 300.0);
        EXPECT_DOUBLE_EQ (window.viewLength, window.viewEnd - window.viewStart);
    }
    EXPECT_DOUBLE_EQ (window.viewStart, 0.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 300.0);
}

TEST (TimelineWindow, ZoomAtTheRightEdgeKeepsTheEndOfTheFile)
{
    auto window = windowOf (270.0, 300.0, 300.0);
    // With the pointer at the right edge, zooming in shrinks 30 s to 24 s while the end stays at
    // the file's 300 s.
    window.zoom (1000, 1000, 2.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 300.0);
    EXPECT_DOUBLE_EQ (window.viewLength, 24.0);
}

TEST (TimelineWindow, BottomFifthOfTheEditorScrollsInsteadOfZooming)
{
    // 79 of 100 px zoom; from 80 on the wheel scrolls, although the strip is at most 60 px.
    EXPECT_TRUE (TimelineWindow::wheelZooms (79, 100));
    // The wheel zooms only above four fifths of the height: 80 of 100 and 400 of 500 already
    // scroll.
    EXPECT_FALSE (TimelineWindow::wheelZooms (80, 100));
    EXPECT_TRUE (TimelineWindow::wheelZooms (399, 500));
    EXPECT_FALSE (TimelineWindow::wheelZooms (400, 500));
}

TEST (TimelineWindow, ScrollingNeverLeavesTheFile)
{
    auto window = windowOf (10.0, 40.0, 100.0);
    // A step of 1.0 moves this 30-s window by 3 s. Repeated steps then stop against the file's end
    // and its start, and the length stays 30 s.
    window.scroll (1.0, 100.0);
    EXPECT_DOUBLE_EQ (window.viewStart, 13.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 43.0);

    for (int step = 0; step < 50; ++step)
        window.scroll (5.0, 100.0);
    EXPECT_DOUBLE_EQ (window.viewStart, 70.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 100.0);

    for (int step = 0; step < 50; ++step)
        window.scroll (-5.0, 100.0);
    EXPECT_DOUBLE_EQ (window.viewStart, 0.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 30.0);
}

TEST (TimelineWindow, ClampToTrimsActsOnlyInSetPlayerMode)
{
    auto window = windowOf (0.0, 90.0, 300.0);
    window.trimStart = 10.0;
    window.trimEnd = 20.0;
    window.clampToTrims();
    EXPECT_DOUBLE_EQ (window.viewStart, 0.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 90.0);

    window.setPlayerMode = true;
    window.clampToTrims();
    // In the set player the range is 10 to 300 - 20 = 280 s. A window that starts before 10 is
    // shifted to 10 and keeps its 90 s.
    EXPECT_DOUBLE_EQ (window.viewStart, 10.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 100.0);

    window.viewStart = 250.0;
    window.viewEnd = 340.0;
    window.clampToTrims();
    // A window running past 280 is cut rather than shifted: 250 to 340 becomes 250 to 280.
    // viewLength is recomputed from the ends as 30 s, although it was left at 90 above.
    EXPECT_DOUBLE_EQ (window.viewEnd, 280.0);
    EXPECT_DOUBLE_EQ (window.viewLength, 30.0);
}

TEST (TimelineWindow, SetPlayerWheelStaysInTheTrimmedRange)
{
    auto window = windowOf (10.0, 100.0, 300.0);
    window.setPlayerMode = true;
    window.trimStart = 10.0;
    window.trimEnd = 20.0;
    // Zooming out at the left edge and scrolling backwards, each followed by clampToTrims, must
    // never leave the trimmed range of 10 to 280 s.
    for (int step = 0; step < 30; ++step)
    {
        window.zoom (0, 1000, -1.0);
        window.clampToTrims();
        window.scroll (-3.0, 300.0);
        window.clampToTrims();
        EXPECT_GE (window.viewStart, 10.0);
        EXPECT_LE (window.viewEnd, 280.0);
    }
}

TEST (TimelineWindow, FollowKeepsThePlayHeadInTheMiddleExceptNearTheEnds)
{
    auto window = windowOf (0.0, 30.0, 300.0);
    window.trimStart = 2.0;

    // follow takes a position counted from trimStart, so 100 + 2 = 102 s, centred in the 30-s
    // window as 87 to 117.
    window.follow (100.0); // track time 102
    EXPECT_DOUBLE_EQ (window.viewStart, 87.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 117.0);

    // Near the ends the centring stops at the file. 1 + 2 - 15 would start below 0, and 299 + 15
    // would run past 300, so the window sits at 0 and then at 270 to 300.
    window.follow (1.0);
    EXPECT_DOUBLE_EQ (window.viewStart, 0.0);
    window.follow (297.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 300.0);
    EXPECT_DOUBLE_EQ (window.viewStart, 270.0);

    window.setPlayerMode = true;
    window.trimEnd = 20.0;
    // In the set player the trims bound it instead: the start stops at trimStart 2 and the end at
    // 300 - 20 = 280.
    window.follow (0.0);
    EXPECT_DOUBLE_EQ (window.viewStart, 2.0);
    window.follow (297.0);
    EXPECT_DOUBLE_EQ (window.viewEnd, 280.0);
}

TEST (TimelineWindow, TimesMapToPixelsAndAnEmptyWindowOrPaneMapsToZero)
{
    const auto window = windowOf (10.0, 20.0, 60.0);
    // x = (time - viewStart) / viewLength x width, truncated. (15 - 10) / 10 x 1000 = 500; 0.0009
    // s is 0.09 px, so 0; 5 s gives -500; and 0.25 s spans 25 px.
    EXPECT_EQ (window.timeToX (15.0, 1000), 500);
    EXPECT_EQ (window.timeToX (10.0009, 1000), 0); // truncated
    EXPECT_EQ (window.timeToX (5.0, 1000), -500);
    EXPECT_EQ (window.lengthToPixels (0.25, 1000), 25);

    // A pane with no width, or a window with no length, maps every time and every length to 0.
    EXPECT_EQ (window.timeToX (15.0, 0), 0);
    EXPECT_EQ (windowOf (0.0, 0.0, 0.0).timeToX (15.0, 1000), 0);
    EXPECT_EQ (windowOf (0.0, 0.0, 0.0).lengthToPixels (15.0, 1000), 0);
    EXPECT_EQ (windowOf (0.0, 0.0, 0.0).overviewX (15.0, 1000), 0);

    // Far outside a tiny window the pixel stays a defined int.
    EXPECT_EQ (windowOf (0.0, 0.001, 0.001).timeToX (1.0e6, 4000), 1000000000);
}

TEST (TimelineWindow, OverviewShowsTheFileOrTheSetPlayersTrimmedRange)
{
    auto window = windowOf (0.0, 30.0, 100.0);
    window.trimStart = 10.0;
    window.trimEnd = 10.0;
    // Outside the set player the overview spans the whole file, so 50 of 100 s is 500 px, whatever
    // the trims.
    EXPECT_EQ (window.overviewX (50.0, 1000), 500);

    window.setPlayerMode = true;
    // In the set player it spans trimStart to fileLength - trimEnd, here 10 to 90 s. So 50 s is
    // (50 - 10) / 80 x 1000 = 500 px, and the two trim points map to 0 and 1000.
    EXPECT_EQ (window.overviewX (50.0, 1000), 500);
    EXPECT_EQ (window.overviewX (10.0, 1000), 0);
    EXPECT_EQ (window.overviewX (90.0, 1000), 1000);
}
