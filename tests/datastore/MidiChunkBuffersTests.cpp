/*
 * Checks buildMidiBuffers, which turns chunk messages into one juce::MidiBuffer per device at a
 * given sample rate. Each message has a device name, a time in seconds, a channel, a status type
 * and two data bytes. Each test builds buffers and flattens one device's buffer with eventsOf into
 * plain positions and byte lists. It then compares these with the expected events, and on failure
 * the operator<< below prints both sides.
 */
#include "datastore/MidiChunkBuffers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// One MIDI event in a form gtest can compare and print: the sample position and the raw bytes
// widened to int, so bytes show as numbers rather than characters.
struct Event
{
    int position;
    std::vector<int> bytes;

    bool operator== (const Event& o) const { return position == o.position && bytes == o.bytes; }
};

// Lets gtest print an Event in failure messages, for example "@24000: 128 60 64".
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    os << "@" << e.position << ":";
    for (auto b : e.bytes)
        os << " " << b;
    return os;
}

// Copies every event in the buffer's iteration order, so comparisons also check the order of
// events at one position.
std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto metadata : buffer)
        events.push_back (
            {metadata.samplePosition, std::vector<int> (metadata.data, metadata.data + metadata.numBytes)});
    return events;
}
} // namespace

TEST (MidiChunkBuffers, NoteOnAndOffLandAtTheirSamplePositionsAt48kHz)
{
    // 0.5 s at 48000 Hz gives sample 24000, and the note-off keeps its own data2 of 64.
    auto buffers = buildMidiBuffers ({{"Synth", 0.0, 0, 144, 60, 100}, {"Synth", 0.5, 0, 128, 60, 64}}, 48000.0);

    ASSERT_EQ (buffers.size(), 1u);
    EXPECT_EQ (eventsOf (buffers["Synth"]), (std::vector<Event>{{0, {144, 60, 100}}, {24000, {128, 60, 64}}}));
}

TEST (MidiChunkBuffers, PositionIsTruncatedTowardZero)
{
    // 0.3 s at 44100 Hz is 13229.999... samples.
    auto buffers = buildMidiBuffers ({{"Synth", 0.3f, 2, 176, 7, 90}}, 44100.0);

    // The expected position widens the float 0.3f and casts to int exactly as the code under test
    // would, so the test pins truncation without a hand-written count. The status byte is type 176
    // plus channel 2, giving 178.
    EXPECT_EQ (eventsOf (buffers["Synth"]), (std::vector<Event>{{(int)((double)0.3f * 44100.0), {178, 7, 90}}}));
}

TEST (MidiChunkBuffers, ProgramChangeSendsTwoBytesWithoutData2)
{
    // Status 192 plus channel 9 gives 201, and only data1 follows, so data2 of 127 never reaches
    // the buffer.
    auto buffers = buildMidiBuffers ({{"Synth", 0.0, 9, 192, 5, 127}}, 48000.0);

    EXPECT_EQ (eventsOf (buffers["Synth"]), (std::vector<Event>{{0, {201, 5}}}));
}

TEST (MidiChunkBuffers, OneBufferPerDeviceInByteWiseNameOrder)
{
    // Names compare byte by byte, so the empty name sorts first and "Synth" comes before "synth".
    // The empty device still gets a buffer of its own.
    auto buffers = buildMidiBuffers ({{"synth", 0.0, 0, 144, 60, 1},
                                      {"Drums", 0.0, 0, 144, 36, 2},
                                      {"", 0.0, 0, 144, 40, 3},
                                      {"Synth", 0.0, 0, 144, 62, 4}},
                                     48000.0);

    juce::StringArray names;
    for (auto& [name, buffer] : buffers)
        names.add (name);

    EXPECT_EQ (names, juce::StringArray ({"", "Drums", "Synth", "synth"}));
    // Each device's buffer holds only its own messages: Drums gets the single note 36 even though
    // every message shares position 0.
    EXPECT_EQ (eventsOf (buffers["Drums"]), (std::vector<Event>{{0, {144, 36, 2}}}));
}

TEST (MidiChunkBuffers, MessagesThatWouldChangeTheirStatusByteAreLeftOut)
{
    struct Case
    {
        const char* what;
        MidiChunkMessage message;
        std::vector<Event> expected;
    };

    // A message is dropped whole when its channel is outside 0 to 15, a byte it sends is outside 0
    // to 127, or its status type is below 128 or is 240. Program change and channel pressure send
    // only data1, so their data2 of 999 or 300 is ignored, and channel 15 with 208 gives 223.
    const std::vector<Case> cases{
        {"channel 16", {"S", 0, 16, 144, 60, 100}, {}},
        {"negative channel", {"S", 0, -1, 144, 60, 100}, {}},
        {"note above 127", {"S", 0, 0, 144, 128, 100}, {}},
        {"velocity above 127", {"S", 0, 0, 144, 60, 200}, {}},
        {"negative data", {"S", 0, 0, 176, -1, 0}, {}},
        {"data byte as status type", {"S", 0, 0, 100, 60, 100}, {}},
        {"system status type", {"S", 0, 0, 240, 1, 2}, {}},
        {"program change ignores Data2", {"S", 0, 3, 192, 7, 999}, {{0, {195, 7}}}},
        {"channel pressure has one data byte", {"S", 0, 15, 208, 90, 300}, {{0, {223, 90}}}},
        {"pitch wheel keeps three bytes", {"S", 0, 1, 224, 0, 64}, {{0, {225, 0, 64}}}},
        {"the highest data bytes are sent", {"S", 0, 0, 144, 127, 127}, {{0, {144, 127, 127}}}},
        {"the highest program is sent", {"S", 0, 0, 192, 127, 0}, {{0, {192, 127}}}},
    };

    for (auto& c : cases)
    {
        // A fresh call per case, so reading "S" after a dropped message gives no events, matching
        // an empty expected list.
        auto buffers = buildMidiBuffers ({c.message}, 48000.0);
        EXPECT_EQ (eventsOf (buffers["S"]), c.expected) << c.what;
    }
}

TEST (MidiChunkBuffers, TimesNoSamplePositionHoldsAreLeftOutAndTimesBeforeTheStartGoOutAtIt)
{
    // A time converted as it stands would go out at some other time, most often at once.
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double time;
        std::vector<Event> expected;
    };

    // Negative times, even just below zero, go out at sample 0, but minus infinity is dropped like
    // NaN. 2147483647 is the largest int, so that count over 48000 maps back to exactly that
    // position, and one sample more no longer fits and is dropped.
    const std::vector<Case> cases{
        {"0", 0.0, {{0, {144, 60, 100}}}},
        {"negative", -5.0, {{0, {144, 60, 100}}}},
        {"just below 0", -1e-9, {{0, {144, 60, 100}}}},
        {"the latest a position holds", 2147483647.0 / 48000.0, {{2147483647, {144, 60, 100}}}},
        {"a sample later", 2147483648.0 / 48000.0, {}},
        {"years away", 1e9, {}},
        {"ages away", 1e30, {}},
        {"infinity", infinity, {}},
        {"minus infinity", -infinity, {}},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), {}},
    };

    for (auto& c : cases)
    {
        auto buffers = buildMidiBuffers ({{"S", c.time, 0, 144, 60, 100}}, 48000.0);
        EXPECT_EQ (eventsOf (buffers["S"]), c.expected) << c.what;
    }
}
