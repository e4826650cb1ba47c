/*
 * Pure functions that turn a drag, already converted to seconds, into new times and lengths for
 * timeline objects. Each result is clamped to the track, to the trim start or to a minimum length.
 */
#include "workspace/songeditor/TimelineDrag.h"

#include <algorithm>

namespace TimelineDrag
{
double pixelsToSeconds (int dx, int width, double viewLength)
{
    if (width <= 0)
        return 0.0;
    // Example: 50 px over a 500 px area showing 20 s gives 2 s.
    return (double)((float)dx / (float)width * (float)viewLength);
}

Span dragStartEdge (double refTime, double refLength, double delta)
{
    const double end = refTime + refLength;
    Span span{refTime + delta, refLength - delta};
    // Example: start 10, length 2, delta 1.95 leaves 0.05, so the span becomes 11.9 with 0.1, and
    // the end stays at 12.
    if (span.length < minimumLength)
        span = {end - minimumLength, minimumLength};
    // A negative start would never fire again after a seek back.
    if (span.time < 0.0)
        span = {0.0, end};
    return span;
}

double dragEndEdge (double time, double refEnd, double delta, double fileLength)
{
    const double length = refEnd - time + delta;
    // Example: time 4, refEnd 6, delta -1.95 gives 0.05, which is raised to 0.1.
    if (length < minimumLength)
        return minimumLength;
    if (time + length > fileLength)
        return fileLength - time;
    return length;
}

double moveTime (double originTime, double delta, double trimStart, double fileLength)
{
    double t = originTime + delta;
    if (t < trimStart)
        t = trimStart;
    if (t > fileLength)
        t = fileLength;
    return t;
}

double copyTime (double originTime, double delta, double fileLength)
{
    // Unlike moveTime, the lower bound is 0 rather than the trim start; a negative file length
    // clamps to 0.
    return std::clamp (originTime + delta, 0.0, std::max (0.0, fileLength));
}

double dragFade (double refTime, double time, double delta)
{
    return std::max (0.0, refTime - time + delta);
}
} // namespace TimelineDrag
