/*
 * Plays a file section endlessly by reading stream position p from section sample p mod length, in
 * pieces that never cross the section's end.
 */
#include "RepeatingSource.h"

RepeatingSource::RepeatingSource (juce::AudioFormatReaderSource& section)
    : reader (*section.getAudioFormatReader()), sectionLength (section.getTotalLength())
{
}

juce::int64 RepeatingSource::positionInPass (juce::int64 p, juce::int64 length) noexcept
{
    if (length <= 0 || p <= 0)
        return 0;

    // Length 100: p 250 gives 50, p 200 gives 100 (end of the second pass), p 0 gives 0.
    const auto offset = p % length;
    return offset == 0 ? length : offset;
}

void RepeatingSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (sectionLength <= 0)
    {
        info.clearActiveBufferRegion();
        nextReadPosition += info.numSamples;
        return;
    }

    for (int done = 0; done < info.numSamples;)
    {
        const auto offset = nextReadPosition % sectionLength;
        // Length 100 at position 90 with 32 samples wanted: reads 10, then 22 from offset 0.
        const int n = (int)std::min ((juce::int64) (info.numSamples - done), sectionLength - offset);
        reader.read (info.buffer, info.startSample + done, n, offset, true, true);
        done += n;
        nextReadPosition += n;
    }
}
