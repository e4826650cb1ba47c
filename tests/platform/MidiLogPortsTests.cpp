#include "TestFiles.h"
#include "Waiting.h"
#include "platform/MidiPorts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct LoggedLine
{
    double ms;
    juce::String bytes;
};

std::vector<LoggedLine> readLog (const juce::File& file)
{
    std::vector<LoggedLine> lines;
    juce::StringArray text;
    text.addLines (file.loadFileAsString());
    text.removeEmptyStrings();
    for (auto& line : text)
        lines.push_back ({line.upToFirstOccurrenceOf (" ", false, false).getDoubleValue(),
                          line.fromFirstOccurrenceOf (" ", false, false)});
    return lines;
}
} // namespace

// KE_MIDI_LOG stands in for the MIDI devices a machine without an ALSA sequencer lacks: the
// program sees one output, and what it emits lands in the file at the messages' times.
TEST (MidiLogPorts, TheLogIsTheOnlyOutputAndWritesABlockAtItsMessagesTimes)
{
    TemporaryFolder temporary;
    const auto log = temporary.folder.getChildFile ("midi.log");
    ASSERT_EQ (setenv ("KE_MIDI_LOG", log.getFullPathName().toRawUTF8(), 1), 0);

    auto& ports = midiPorts();
    EXPECT_EQ (ports.getOutputNames(), juce::StringArray (MidiLogPorts::outputName));
    EXPECT_TRUE (ports.getInputNames().isEmpty());
    EXPECT_EQ (ports.openOutput (1), nullptr);

    auto output = ports.openOutput (0);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getName(), MidiLogPorts::outputName);
    output->startBackgroundThread();

    // Given out of order within the block: the later one first.
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOff (1, 60), 7200); // 150 ms at 48 kHz
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)127), 2400);
    const double start = juce::Time::getMillisecondCounterHiRes();
    output->sendBlockOfMessages (block, start, 48000.0);
    output->sendMessageNow (juce::MidiMessage::controllerEvent (2, 7, 100));

    EXPECT_TRUE (waitUntil ([&] { return readLog (log).size() >= 3; }));
    output->stopBackgroundThread();

    // Each at its time by the log's own clock: never before it, and late at most by what a
    // loaded machine may hold a thread back (a block's sample positions taken for milliseconds
    // would put them seconds out). How late they come on a quiet machine is for a benchmark.
    const auto lines = readLog (log);
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[0].bytes, "b1 07 64");
    EXPECT_LT (lines[0].ms - start, 1000.0);
    EXPECT_EQ (lines[1].bytes, "90 3c 7f");
    EXPECT_GE (lines[1].ms, start + 50.0);
    EXPECT_LT (lines[1].ms, start + 1000.0);
    EXPECT_EQ (lines[2].bytes, "80 3c 00");
    EXPECT_GE (lines[2].ms, start + 150.0);
    EXPECT_LT (lines[2].ms, start + 1100.0);
}

// A relative path would land wherever the program was started from: the devices stay JUCE's.
TEST (MidiLogPorts, ARelativePathLeavesTheSystemsDevices)
{
    ASSERT_EQ (setenv ("KE_MIDI_LOG", "midi.log", 1), 0);
    EXPECT_NE (dynamic_cast<JuceMidiPorts*> (&midiPorts()), nullptr);
}

namespace
{
struct Received final : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        messages.add (juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toLowerCase());
    }

    juce::StringArray taken()
    {
        const juce::ScopedLock sl (lock);
        return messages;
    }

    juce::CriticalSection lock;
    juce::StringArray messages;
};

juce::StringArray waitForMessages (Received& received, int count)
{
    waitUntil ([&] { return received.taken().size() >= count; });
    juce::Thread::sleep (50); // and nothing more comes
    return received.taken();
}
} // namespace

// A footswitch played by appending lines to a file: only what is appended after the start
// counts, a line reaches the callback once it is ended, and a line that is no MIDI message is
// passed over without holding up the ones after it.
TEST (MidiLogPorts, TheInputFileIsFollowedLineByLineFromWhereItStood)
{
    TemporaryFolder temporary;
    const auto log = temporary.folder.getChildFile ("midi.log"), input = temporary.folder.getChildFile ("footswitch");
    ASSERT_TRUE (input.replaceWithText ("b0 40 7f\n")); // from before the start

    MidiLogPorts ports (log, input);
    EXPECT_EQ (ports.getInputNames(), juce::StringArray (MidiLogPorts::inputName));
    juce::AudioDeviceManager devices;
    EXPECT_TRUE (ports.isInputEnabled (MidiLogPorts::inputName, devices));
    EXPECT_EQ (ports.openInput ("Another input", nullptr), nullptr);

    Received received;
    auto port = ports.openInput (MidiLogPorts::inputName, &received);
    ASSERT_NE (port, nullptr);
    port->start();

    ASSERT_TRUE (input.appendText ("b0 40 00\nzz\n90 3c", false, false, "\n"));
    EXPECT_EQ (waitForMessages (received, 1), juce::StringArray ("b0 40 00"));
    ASSERT_TRUE (input.appendText (" 7f\n", false, false, "\n"));
    EXPECT_EQ (waitForMessages (received, 2), juce::StringArray ("b0 40 00", "90 3c 7f"));

    port->stop();
    ASSERT_TRUE (input.appendText ("b0 40 7f\n", false, false, "\n"));
    juce::Thread::sleep (100);
    EXPECT_EQ (received.taken().size(), 2);
}

TEST (MidiLogPorts, AnInputLineIsOneWholeMessageOrNothing)
{
    struct Case
    {
        const char* line;
        const char* message; // nullptr: refused
    };
    const Case cases[] = {
        {"b0 40 7f", "b0 40 7f"},
        {"  90\t3C 7F\r", "90 3c 7f"},
        {"c1 05", "c1 05"},
        {"f8", "f8"},
        {"f0 7e 01 f7", "f0 7e 01 f7"},
        {"", nullptr},
        {"b0 40", nullptr},          // one byte short
        {"b0 40 7f 00", nullptr},    // one byte too many
        {"40 7f", nullptr},          // no status byte
        {"b0 90 7f", nullptr},       // a status byte among the data
        {"b0 40 100", nullptr},      // more than a byte
        {"b0 40 x7", nullptr},       // not hex
        {"f0 7e 01", nullptr},       // a system exclusive left open
        {"f0 7e f7 01 f7", nullptr}, // ended twice
    };
    for (const auto& c : cases)
    {
        const auto message = MidiLogPorts::parseInputLine (c.line);
        if (c.message == nullptr)
            EXPECT_FALSE (message.has_value()) << c.line;
        else
            EXPECT_EQ (message
                           ? juce::String::toHexString (message->getRawData(), message->getRawDataSize()).toLowerCase()
                           : juce::String ("nothing"),
                       c.message)
                << c.line;
    }
}
