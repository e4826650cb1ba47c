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
    juce::TemporaryFile log ("midi.log");
    ASSERT_EQ (setenv ("KE_MIDI_LOG", log.getFile().getFullPathName().toRawUTF8(), 1), 0);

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

    juce::Thread::sleep (400);
    output->stopBackgroundThread();

    const auto lines = readLog (log.getFile());
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[0].bytes, "b1 07 64");
    EXPECT_LT (lines[0].ms - start, 40.0);
    EXPECT_EQ (lines[1].bytes, "90 3c 7f");
    EXPECT_GE (lines[1].ms, start + 50.0);
    EXPECT_LT (lines[1].ms, start + 120.0);
    EXPECT_EQ (lines[2].bytes, "80 3c 00");
    EXPECT_GE (lines[2].ms, start + 150.0);
    EXPECT_LT (lines[2].ms, start + 220.0);
}

// A relative path would land wherever the program was started from: the devices stay JUCE's.
TEST (MidiLogPorts, ARelativePathLeavesTheSystemsDevices)
{
    ASSERT_EQ (setenv ("KE_MIDI_LOG", "midi.log", 1), 0);
    EXPECT_NE (dynamic_cast<JuceMidiPorts*> (&midiPorts()), nullptr);
}
