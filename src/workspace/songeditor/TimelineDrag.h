#pragma once

// The arithmetic of dragging timeline objects with the mouse, apart from any event, so each
// rule can be checked on its own. Times and lengths in seconds of the track.
namespace TimelineDrag
{
// The shortest length an edge drag leaves an object with.
constexpr double minimumLength = 0.1;

// A pointer move of dx pixels over a wave area `width` wide showing `viewLength` seconds.
double pixelsToSeconds (int dx, int width, double viewLength);

struct Span
{
    double time = 0.0;
    double length = 0.0;
};

// The start edge moved by delta; the end stays where it was. The start stops at 0 and the
// length at the minimum.
Span dragStartEdge (double refTime, double refLength, double delta);

// The length after moving the end edge (which was at refEnd) by delta: at least the
// minimum, and not past the end of the file.
double dragEndEdge (double time, double refEnd, double delta, double fileLength);

// A moved object stays within [trimStart, fileLength]; a copy within [0, fileLength].
double moveTime (double originTime, double delta, double trimStart, double fileLength);
double copyTime (double originTime, double delta, double fileLength);

// A fade handle moved by delta: the fade's length, never negative.
double dragFade (double refTime, double time, double delta);
} // namespace TimelineDrag
