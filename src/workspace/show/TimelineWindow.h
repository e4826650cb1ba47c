#pragma once

// The visible window of track time on the waveform and its mapping to pixels, with the
// trims and the set-player flag that bound it. Plain values and arithmetic, so that every
// rule of zooming, scrolling and following can be checked without a display.
// Message thread only (the WaveEditor owns one).
struct TimelineWindow
{
    double viewStart = 0.0;
    double viewEnd = 0.0;
    double viewLength = 0.0; // kept equal to viewEnd - viewStart
    double fileLength = 0.0;
    double trimStart = 0.0;
    double trimEnd = 0.0; // seconds cut off the end
    bool setPlayerMode = false;

    // Times map to pixels only over a window of some length in a pane of some width: over an
    // unreadable or empty file, or a pane not laid out yet, there is nothing to divide by.
    bool canMap (int width) const { return width > 0 && viewLength > 0.0; }

    // (t - viewStart) x width / viewLength, and its truncation; 0 when the window cannot map.
    // Every mapping here stays within a billion pixels either way, and gives 0 for a time
    // that is not a number.
    double timeToPosition (double t, int width) const;
    int timeToX (double t, int width) const;

    // trunc (d x width / viewLength); 0 when the window cannot map.
    int lengthToPixels (double d, int width) const;

    // The first window of a newly loaded file: 30 s, 90 s in set-player mode, or the whole
    // file when it is shorter.
    void openFile (double length);

    // In set-player mode only: keeps the window inside the trimmed range.
    void clampToTrims();

    // A wheel turn of `delta` zooms around the time under the pointer, keeping the window
    // between 1 s and the file's length.
    void zoom (int pointerX, int width, double delta);

    // A wheel turn of `delta` moves the window by a tenth of its length per unit, never
    // before 0 or past the end of the `totalLength`.
    void scroll (double delta, double totalLength);

    // The top 80 % of the editor's height zooms; the rest (the strip and just above) scrolls.
    static bool wheelZooms (int y, int height) { return y < height * 80 / 100; }

    // Keeps the play head (seconds from the trim start) in the middle of the window, except
    // near the ends of the file, or of the trimmed range in set-player mode.
    void follow (double playPosition);

    // The range of track time the overview strip shows: the whole file, or the trimmed range
    // in set-player mode.
    double overviewStart() const;
    double overviewEnd() const;

    // (t - overviewStart) x width / the overview's length, and its truncation; 0 while the
    // overview has no length.
    double overviewPosition (double t, int width) const;
    int overviewX (double t, int width) const;
};
