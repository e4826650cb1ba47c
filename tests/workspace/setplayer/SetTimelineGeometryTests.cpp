// The set timeline's arithmetic: ruler, grid, wheel, navigator, auto-zoom and drop position.
#include "workspace/setplayer/SetTimelineGeometry.h"

#include <gtest/gtest.h>

using namespace SetTimelineGeometry;

// The seconds shown in 75 pixels pick the steps: 600 s in 500 px is 90 s, giving 30 and 60; 15 s
// gives 5 and 10; 0.75 s gives 1 and 5; 1080 s gives 300 and 600. A height of 0 gives 1 and 5.
TEST (SetTimelineGeometry, RulerStepsFollowTheSecondsIn75Pixels)
{
    const struct
    {
        double range;
        int height, minor, major;
    } cases[] = {
        {600.0, 500, 30, 60}, {100.0, 500, 5, 10}, {5.0, 500, 1, 5}, {7200.0, 500, 300, 600}, {600.0, 0, 1, 5}};
    for (const auto& c : cases)
    {
        const auto steps = rulerSteps (c.range, c.height);
        EXPECT_EQ (steps.minor, c.minor) << c.range << " in " << c.height;
        EXPECT_EQ (steps.major, c.major) << c.range << " in " << c.height;
    }
}

// The cases cover twelve songs, no songs (which still gives 2 by 1) and a width of 0.
TEST (SetTimelineGeometry, GridSearchEndsWhenCellsAreNoLongerTallerThanWide)
{
    const struct
    {
        int count, width, height, columns, rows, cellWidth, cellHeight;
    } cases[] = {{12, 800, 400, 5, 3, 158, 130},
                 {0, 800, 400, 2, 1, 396, 392},
                 {3, 0, 400, 1, 3, -8, 130},
                 {1, 120, 120, 1, 1, 112, 112}};
    for (const auto& c : cases)
    {
        const auto cells = gridCells (c.count, c.width, c.height);
        EXPECT_EQ (cells.columns, c.columns) << c.count << " in " << c.width;
        EXPECT_EQ (cells.rows, c.rows) << c.count << " in " << c.width;
        EXPECT_EQ (cells.cellWidth, c.cellWidth) << c.count << " in " << c.width;
        EXPECT_EQ (cells.cellHeight, c.cellHeight) << c.count << " in " << c.width;
    }
}

// A view 208 s long in 216 pixels is one pixel a second, so 100 to 150 s maps to pixels 100 to
// 150. A view whose start equals its end gives an empty range instead of dividing by its zero
// length.
TEST (SetTimelineGeometry, TimelineSpanOfAnEmptyViewDoesNotDivideByZero)
{
    EXPECT_EQ (timelineSpan (100.0, 50.0, {0.0, 208.0}, 216), juce::Range<int> (100, 150));
    EXPECT_EQ (timelineSpan (100.0, 50.0, {100.0, 100.0}, 216), juce::Range<int> (0, 0));
}

// A 200-s song at 0 gives five lengths, 0 to 1000. A 100-s song at 1000 starts two lengths
// earlier, at 800, and its end is held at the show's 1050. A song of length 0 returns false.
TEST (SetTimelineGeometry, AutoZoomShowsFiveSongLengthsFromTwoBefore)
{
    View target;
    ASSERT_TRUE (autoZoomTarget (0.0, 200.0, 3000.0, target));
    EXPECT_DOUBLE_EQ (target.start, 0.0);
    EXPECT_DOUBLE_EQ (target.end, 1000.0);

    ASSERT_TRUE (autoZoomTarget (1000.0, 100.0, 1050.0, target));
    EXPECT_DOUBLE_EQ (target.start, 800.0);
    EXPECT_DOUBLE_EQ (target.end, 1050.0);

    EXPECT_FALSE (autoZoomTarget (500.0, 0.0, 1000.0, target)) << "a song of no length is not zoomed to";
}

// The arguments are the view, the wheel delta, whether to zoom, the fraction at which the zoom is
// anchored, and the show's length.
TEST (SetTimelineGeometry, WheelKeepsAtLeastTenSecondsWithinTheShowAndNeverBelowZero)
{
    // Zoomed in as far as it goes, around the middle of a long show.
    View view{100.0, 120.0};
    // Fifty zoom-in steps are enough to reach the 10-s floor.
    for (int i = 0; i < 50; ++i)
        view = wheel (view, 1.0, true, 0.5, 600.0);
    EXPECT_DOUBLE_EQ (view.end - view.start, 10.0);

    // Zoomed out as far as it goes: the whole show.
    for (int i = 0; i < 200; ++i)
        view = wheel (view, -1.0, true, 0.5, 600.0);
    EXPECT_DOUBLE_EQ (view.start, 0.0);
    EXPECT_NEAR (view.end, 600.0, 1e-6);
    // EXPECT_NEAR alone would let the view end just past 600; this check keeps it within the show.
    EXPECT_LE (view.end, 600.0);

    // A show shorter than 10 s: the view reaches past its end.
    view = wheel ({0.0, 8.0}, 1.0, true, 0.9, 8.0);
    EXPECT_DOUBLE_EQ (view.start, 0.0);
    EXPECT_DOUBLE_EQ (view.end, 10.0);

    // Scrolling up from the top, and scrolling a view longer than the show.
    view = wheel ({5.0, 105.0}, -3.0, false, 0.0, 600.0);
    EXPECT_DOUBLE_EQ (view.start, 0.0);
    view = wheel ({0.0, 10.0}, 1.0, false, 0.0, 8.0);
    EXPECT_DOUBLE_EQ (view.start, 0.0);
    EXPECT_DOUBLE_EQ (view.end, 10.0);
    view = wheel ({500.0, 550.0}, 3.0, false, 0.0, 600.0);
    EXPECT_DOUBLE_EQ (view.start, 515.0);
    EXPECT_DOUBLE_EQ (view.end, 565.0);
}

// The view keeps its length and is centred on the play head: 300 − 50 gives a start of 250. The
// start is held between 0 and total minus the view's length, so 980 gives 900. A view longer than
// the show starts at 0.
TEST (SetTimelineGeometry, FollowingPlaybackCentresThePlayHeadWithinTheShowFromZeroOn)
{
    const struct
    {
        View view;
        double position, total, start;
    } cases[] = {
        {{0.0, 100.0}, 300.0, 1000.0, 250.0}, // centred
        {{0.0, 100.0}, 20.0, 1000.0, 0.0},    // near the start
        {{0.0, 100.0}, 980.0, 1000.0, 900.0}, // near the end
        {{0.0, 600.0}, 250.0, 300.0, 0.0},    // the show got shorter than its view
        {{0.0, 10.0}, 4.0, 6.0, 0.0},         // a show under the 10-s view
    };
    for (const auto& c : cases)
    {
        const auto v = followPlayback (c.view, c.position, c.total);
        EXPECT_DOUBLE_EQ (v.start, c.start) << c.position << " of " << c.total;
        EXPECT_DOUBLE_EQ (v.end - v.start, c.view.end - c.view.start) << c.position << " of " << c.total;
    }
}

TEST (SetTimelineGeometry, NavigatorEdgesKeepFiveSecondsAndTheBoxStaysInTheShow)
{
    // y / H x V in floating point: 50 / 400 x 600 is 75, not 0.
    EXPECT_DOUBLE_EQ (dragNavigatorTop ({0.0, 300.0}, 50, 400, 600.0).start, 75.0);
    // 390 / 400 × 600 is 585, but the top may come no nearer than 5 s to the end at 300, so it
    // stops at 295.
    EXPECT_DOUBLE_EQ (dragNavigatorTop ({0.0, 300.0}, 390, 400, 600.0).start, 295.0);
    EXPECT_DOUBLE_EQ (dragNavigatorTop ({100.0, 300.0}, -20, 400, 600.0).start, 0.0);
    // 10 / 400 × 600 is 15, which is held at 5 s past the start, giving 105. The drag to 500
    // pixels is capped at the show's 600.
    EXPECT_DOUBLE_EQ (dragNavigatorBottom ({100.0, 300.0}, 10, 400, 600.0).end, 105.0);
    EXPECT_DOUBLE_EQ (dragNavigatorBottom ({100.0, 300.0}, 500, 400, 600.0).end, 600.0);

    // The box keeps its 200-s length and stops at the show's end, so it starts at 400. Dragging to
    // pixel 0 starts it at 0.
    const auto moved = dragNavigatorBox ({100.0, 300.0}, 300, 100, 100.0, 400, 600.0);
    EXPECT_DOUBLE_EQ (moved.start, 400.0);
    EXPECT_DOUBLE_EQ (moved.end, 600.0);
    EXPECT_DOUBLE_EQ (dragNavigatorBox ({100.0, 300.0}, 0, 100, 100.0, 400, 600.0).start, 0.0);

    // An edge counts as near within 9 pixels either side: 91 and 109 pass, while 90 and 110 do
    // not.
    EXPECT_TRUE (nearEdge (109, 100));
    EXPECT_TRUE (nearEdge (91, 100));
    EXPECT_FALSE (nearEdge (110, 100));
    EXPECT_FALSE (nearEdge (90, 100));
}

TEST (SetTimelineGeometry, DropIndexIsDecidedByTheHalfOfTheSongUnderThePointer)
{
    // Three 40-pixel boxes at y 0, 40 and 80. A point at y 85 is in the upper half of the third
    // box, so the drop goes before it (index 2) with the marker at 80. A point at y 110 is in its
    // lower half, giving index 3 at 120. A point below every box also gives the end.
    const std::vector<juce::Rectangle<int>> column{{10, 0, 100, 40}, {10, 40, 100, 40}, {10, 80, 100, 40}};
    const struct
    {
        juce::Point<int> p;
        int index, markerY;
    } timelineCases[] = {{{50, 85}, 2, 80}, {{50, 110}, 3, 120}, {{50, 300}, 3, 120}, {{10, 85}, 3, 120}};
    for (const auto& c : timelineCases)
    {
        const auto drop = dropPosition (column, c.p, false);
        EXPECT_EQ (drop.index, c.index) << c.p.toString();
        EXPECT_EQ (drop.markerY, c.markerY) << c.p.toString();
    }

    // The boxes span 8–158 and 166–316. x 200 is in the left half of the second box, so the index
    // is 1 and the marker sits at 162, midway in the gap. x 300 is in its right half, giving 2 at
    // 320. The marker takes the box's top of 8 and its height of 122.
    const std::vector<juce::Rectangle<int>> grid{{8, 8, 150, 122}, {166, 8, 150, 122}};
    const auto left = dropPosition (grid, {200, 50}, true);
    EXPECT_EQ ((std::vector<int>{left.index, left.markerX, left.markerY, left.markerLength}),
               (std::vector<int>{1, 162, 8, 122}));
    const auto right = dropPosition (grid, {300, 50}, true);
    EXPECT_EQ ((std::vector<int>{right.index, right.markerX}), (std::vector<int>{2, 320}));
    const auto after = dropPosition (grid, {600, 300}, true);
    EXPECT_EQ ((std::vector<int>{after.index, after.markerX, after.markerY}), (std::vector<int>{2, 320, 8}));

    // With no boxes, every field of the drop is 0.
    const auto none = dropPosition ({}, {5, 5}, false);
    EXPECT_EQ ((std::vector<int>{none.index, none.markerX, none.markerY, none.markerLength}),
               (std::vector<int>{0, 0, 0, 0}));
}

TEST (SetTimelineGeometry, AMissingSongHasALineOfItsOwnThatItsNeighboursMakeRoomFor)
{
    // A 600-pixel column showing 0 to 592 s: a pixel a second, the first box at y 4.
    const View view{0.0, 592.0};
    const int missingHeight = 22;
    const ColumnSong song{100.0, false}, shortSong{10.0, false}, missing{0.0, true};
    const std::vector<std::vector<ColumnSong>> shows = {
        {song, missing, song},
        {missing, song},
        {song, missing},
        {song, missing, missing, song},
        {song, missing, shortSong, song},
        {missing, missing, song, song},
    };

    for (size_t s = 0; s < shows.size(); ++s)
    {
        const auto& show = shows[s];
        // The arguments are the songs, the view, a 600-pixel height, x 40, width 300 and the
        // height of a missing song's line.
        const auto boxes = timelineColumn (show, view, 600, 40, 300, missingHeight);
        ASSERT_EQ (boxes.size(), show.size());

        // Accumulates the start time of each song; a missing song adds its length of 0, so it
        // takes no time.
        double start = 0.0;
        for (size_t i = 0; i < show.size(); ++i)
        {
            const auto& box = boxes[i];
            EXPECT_EQ (box.getX(), 40) << "show " << s << ", song " << i;
            EXPECT_EQ (box.getWidth(), 300) << "show " << s << ", song " << i;
            // A missing song is checked only for its fixed height. Any other song must lie within
            // its span of time, shifted by the 4-pixel top, and may lose at most two missing
            // lines' worth of height to its neighbours.
            if (show[i].missing)
                EXPECT_EQ (box.getHeight(), missingHeight) << "show " << s << ", song " << i;
            else
            {
                // Within its own span of time, which it fills but for the missing songs' lines.
                const auto span = timelineSpan (start, show[i].length, view, 600) + 4;
                EXPECT_GE (box.getY(), span.getStart()) << "show " << s << ", song " << i;
                EXPECT_LE (box.getBottom(), span.getEnd()) << "show " << s << ", song " << i;
                EXPECT_GE (box.getHeight(), span.getLength() - 2 * missingHeight) << "show " << s << ", song " << i;
            }
            // Every box is checked against all the boxes before it, so no two boxes in a column
            // overlap.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (box.intersects (boxes[j])) << "show " << s << ": song " << i << " over song " << j;
            start += show[i].length;
        }
    }
}
