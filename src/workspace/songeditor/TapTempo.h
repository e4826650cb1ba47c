#pragma once

#include <juce_core/juce_core.h>

// Learns a tempo from taps on a button: a tap while idle or more than 3 s after the previous
// one starts learning, later taps refine an average that ignores taps far from it, and
// learning ends 2 s after the last tap. Times are the system's millisecond counter, passed in. Message thread.
class TapTempo
{
public:
    explicit TapTempo (juce::uint32 now) : lastTapTime (now) {}

    // One tap; `shownTempo` is what the slider shows, the average to refine when nothing has
    // been learned yet. Returns the tempo to show.
    double tap (juce::uint32 now, double shownTempo);

    // 100 ms have passed; true when that ends learning (the tempo is then to be stored).
    bool tick();

    juce::uint32 lastTapTime;
    int msSinceTap = 0;
    double tapAverage = 0.0;
    double tapCount = 0.0; // 0 while not learning
    bool learning = false;

private:
    bool hasAverage = false;
};
