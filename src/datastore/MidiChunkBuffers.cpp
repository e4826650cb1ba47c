#include "MidiChunkBuffers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
bool isDataByte (int value)
{
    return value >= 0 && value <= 127;
}

bool hasSecondDataByte (int status)
{
    const int type = status & 0xf0;
    return type != 0xc0 && type != 0xd0;
}

// Written so that a time that is not a number fails the test.
std::optional<int> samplePositionOf (double time, double sampleRate)
{
    const double position = time * sampleRate;
    if (!(std::isfinite (time) && position <= (double)std::numeric_limits<int>::max()))
        return std::nullopt;
    return position > 0.0 ? (int)position : 0;
}
} // namespace

bool isSendableMidiMessage (const MidiChunkMessage& m)
{
    if (m.channel < 0 || m.channel > 15 || m.message < 0x80 || m.message > 0xef)
        return false;

    if (!isDataByte (m.data1))
        return false;

    return !hasSecondDataByte (m.message) || isDataByte (m.data2);
}

MidiBuffersByDevice buildMidiBuffers (const std::vector<MidiChunkMessage>& messages, double sampleRate)
{
    MidiBuffersByDevice buffers;

    for (auto& m : messages)
    {
        auto& buffer = buffers[m.outDevice];

        const auto position = samplePositionOf (m.time, sampleRate);
        if (!isSendableMidiMessage (m) || !position.has_value())
            continue;

        const juce::uint8 bytes[] = {(juce::uint8) (m.message | m.channel), (juce::uint8)m.data1, (juce::uint8)m.data2};

        // The buffer keeps as many bytes as the status byte's message has: two for a program
        // change or channel pressure, three otherwise.
        buffer.addEvent (bytes, hasSecondDataByte (m.message) ? 3 : 2, *position);
    }

    return buffers;
}
