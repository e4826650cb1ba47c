/*
 * Checks the drag arithmetic of the song timeline using tables of cases. Each case gives a
 * reference span, a drag delta and the expected result, so every clamp appears with its numbers:
 * the minimum length, zero, the trim start and the file end.
 */
#include "workspace/songeditor/TimelineDrag.h"

#include <gtest/gtest.h>

using namespace TimelineDrag;

TEST (TimelineDrag, StartEdgeKeepsTheEndAndAtLeastATenthOfASecondAndStopsAtZero)
{
    struct Case
    {
        const char* what;
        double refTime, refLength, delta;
        double time, length;
    };
    const Case cases[] = {
        {"shortened", 10.0, 4.0, 1.5, 11.5, 2.5},
        {"lengthened", 10.0, 4.0, -2.0, 8.0, 6.0},
        {"a 1-s cue dragged 2 s right", 10.0, 1.0, 2.0, 10.9, 0.1},
        {"exactly the minimum", 10.0, 1.0, 0.9, 10.9, 0.1},
        {"past zero", 1.0, 2.0, -3.0, 0.0, 3.0},
    };
    for (auto& c : cases)
    {
        const auto span = dragStartEdge (c.refTime, c.refLength, c.delta);
        EXPECT_NEAR (span.time, c.time, 1e-9) << c.what;
        EXPECT_NEAR (span.length, c.length, 1e-9) << c.what;
        // The end of the span stays put under every clamp. For example, in "past zero" 1 + 2 = 3 =
        // 0 + 3, and a 1-s cue dragged 2 s right stops at 10.9, so 10.9 + 0.1 still ends at 11.
        EXPECT_NEAR (span.time + span.length, c.refTime + c.refLength, 1e-9) << c.what;
    }
}

TEST (TimelineDrag, EndEdgeKeepsTheMinimumAndStopsAtTheFileEnd)
{
    struct Case
    {
        double time, refEnd, delta, fileLength;
        double length;
    };
    const Case cases[] = {
        {10.0, 11.0, 2.0, 100.0, 3.0},
        {10.0, 11.0, -5.0, 100.0, 0.1},
        {10.0, 11.0, 200.0, 100.0, 90.0},
    };
    for (auto& c : cases)
        EXPECT_NEAR (dragEndEdge (c.time, c.refEnd, c.delta, c.fileLength), c.length, 1e-9) << c.delta;
}

TEST (TimelineDrag, MovesStayBetweenTheTrimStartAndTheFileEndAndCopiesFromZero)
{
    struct Case
    {
        double origin, delta;
        double moved, copied;
    };
    // Trim start 5 s, a 60-s file.
    const Case cases[] = {
        {10.0, 3.0, 13.0, 13.0},
        {10.0, -7.0, 5.0, 3.0},
        {10.0, -20.0, 5.0, 0.0},
        {10.0, 70.0, 60.0, 60.0},
    };
    for (auto& c : cases)
    {
        // 10 − 7 = 3 lies before the 5-s trim start, so a move stops at 5 while a copy stops only
        // at 0. 10 + 70 stops at the 60-s end for both.
        EXPECT_DOUBLE_EQ (moveTime (c.origin, c.delta, 5.0, 60.0), c.moved) << c.delta;
        EXPECT_DOUBLE_EQ (copyTime (c.origin, c.delta, 60.0), c.copied) << c.delta;
    }
}

TEST (TimelineDrag, FadesNeverGoNegativeAndPixelsScaleToTheWindow)
{
    EXPECT_DOUBLE_EQ (dragFade (12.0, 10.0, 0.5), 2.5);
    EXPECT_DOUBLE_EQ (dragFade (12.0, 10.0, -3.0), 0.0);
    EXPECT_DOUBLE_EQ (pixelsToSeconds (100, 1000, 30.0), 3.0);
    EXPECT_DOUBLE_EQ (pixelsToSeconds (0, 1000, 30.0), 0.0);
    // A window of zero pixels gives 0 instead of dividing by zero. Otherwise 100 of 1000 pixels is
    // a tenth of 30 s.
    EXPECT_DOUBLE_EQ (pixelsToSeconds (100, 0, 30.0), 0.0);
}
