#include "workspace/songeditor/TapTempo.h"

double TapTempo::tap (juce::uint32 now, double shownTempo)
{
    msSinceTap = 0;
    const juce::uint32 gap = now - lastTapTime; // wraps with the counter
    lastTapTime = now;
    const float bpm = 1000.0f / (float)gap * 60.0f;

    if (!hasAverage)
    {
        tapAverage = shownTempo;
        hasAverage = true;
    }

    // While idle, the gap to the tap that ended the last learning measures nothing: this
    // tap starts learning like one after a pause, showing the tempo learned before rather
    // than a tempo that would never be stored.
    if (gap > 3000 || !learning)
    {
        learning = true;
        tapCount = 0.0;
    }
    else if (tapCount == 0.0)
    {
        tapAverage = bpm;
        tapCount = 1.0;
    }
    else if (std::abs ((double)bpm - tapAverage) <= tapAverage / juce::jmin (tapCount, 10.0))
    {
        tapAverage = ((double)bpm + tapAverage * tapCount) / (tapCount + 1.0);
        tapCount += 1.0;
    }

    return tapAverage;
}

bool TapTempo::tick()
{
    msSinceTap += 100;
    if (msSinceTap <= 2000 || !learning)
        return false;

    tapCount = 0.0;
    learning = false;
    return true;
}
