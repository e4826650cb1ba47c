/*
 * Exercises MidiServer against FakeMidiPorts, which stands in for the system's MIDI outputs and
 * records what is sent. A server opens each listed output by name when constructed and sets
 * connected only if every output opened. setSampleRates gives it two callbacks, device rate then
 * player rate, and without them nothing is sent. Buffers come from buildMidiBuffers with entries
 * of device, time in seconds, channel, status and two data bytes. For example {"Drums", 0.25, 9,
 * 144, 36, 127} becomes 99 24 7f at sample 12000 when the rate is 48000.
 */
#include "FakeMidiPorts.h"
#include "engine/MidiServer.h"

#include <gtest/gtest.h>

namespace
{
MidiServer::SampleRates ratesOf (double device, double player)
{
    // Wraps the two fixed rates as the callbacks SampleRates holds, device first.
    return {[device] { return device; }, [player] { return player; }};
}

juce::StringArray namesIn (const MidiServer& server)
{
    juce::StringArray names;
    // Iterating outputs yields names in map order; the tests expect them sorted, Drums before
    // Synth.
    for (auto& [name, output] : server.outputs)
        names.add (name);
    return names;
}
} // namespace

TEST (MidiServer, WithoutOutputsItIsEmptyAndConnected)
{
    FakeMidiPorts ports;
    MidiServer server;

    EXPECT_TRUE (server.outputs.empty());
    EXPECT_TRUE (server.connected);
}

TEST (MidiServer, OpensEveryOutputOnceByName)
{
    FakeMidiPorts ports ({"Synth", "Drums"});
    MidiServer server;

    EXPECT_EQ (namesIn (server), juce::StringArray ({"Drums", "Synth"}));
    EXPECT_EQ (ports.openOutputCount ("Synth"), 1);
    EXPECT_EQ (ports.openOutputCount ("Drums"), 1);
    EXPECT_TRUE (server.connected);
}

TEST (MidiServer, TwoDevicesWithOneNameKeepTheLaterOne)
{
    FakeMidiPorts ports ({"Synth", "Drums", "Synth"});
    MidiServer server;
    server.setSampleRates (ratesOf (48000.0, 48000.0));

    server.sendBuffer ("Synth", buildMidiBuffers ({{"Synth", 0.0, 0, 144, 60, 100}}, 48000.0).at ("Synth"));

    EXPECT_EQ (namesIn (server), juce::StringArray ({"Drums", "Synth"}));
    // Both devices named Synth are opened, but the name maps to the later one, index 2, which is
    // where the note goes.
    EXPECT_EQ (ports.openOutputCount ("Synth"), 2) << "each device opened once";
    auto sent = ports.sent();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].deviceIndex, 2);
    EXPECT_TRUE (server.connected);
}

TEST (MidiServer, AnOutputThatFailsToOpenClearsConnectedAndTheOthersStillOpen)
{
    FakeMidiPorts ports ({"Broken", "Synth"});
    // failingOutputs makes the fake refuse to open Broken.
    ports.failingOutputs.add ("Broken");
    MidiServer server;

    EXPECT_FALSE (server.connected);
    EXPECT_EQ (namesIn (server), juce::StringArray ({"Synth"}));
}

TEST (MidiServer, GetInstanceReturnsTheSameServerEveryTime)
{
    FakeMidiPorts ports ({"Synth"});
    auto* first = MidiServer::getInstance();

    EXPECT_NE (first, nullptr);
    EXPECT_EQ (MidiServer::getInstance(), first);
    EXPECT_EQ (ports.openOutputCount ("Synth"), 1);
    // The singleton is deleted, so a later getInstance builds a new server rather than returning
    // this test's.
    MidiServer::deleteInstance();
}

TEST (MidiServer, SendsOneBlockPerKnownDeviceAndSkipsUnknownAndEmptyNames)
{
    FakeMidiPorts ports ({"Synth", "Drums"});
    MidiServer server;
    server.setSampleRates (ratesOf (48000.0, 48000.0));

    // Unplugged names no open device and the empty name names none; both are dropped, leaving
    // three messages.
    auto buffers = buildMidiBuffers ({{"Synth", 0.0, 0, 144, 60, 100},
                                      {"Synth", 0.5, 0, 128, 60, 0},
                                      {"Drums", 0.25, 9, 144, 36, 127},
                                      {"Unplugged", 0.0, 0, 144, 1, 1},
                                      {"", 0.0, 0, 144, 2, 2}},
                                     server.getPositionSampleRate());

    // The millisecond counter is read on either side of the send to bound the start time each
    // block is stamped with.
    const double before = juce::Time::getMillisecondCounter();
    server.sendBuffers (buffers, server.getPositionSampleRate());
    const double after = juce::Time::getMillisecondCounter();

    auto sent = ports.sent();
    ASSERT_EQ (sent.size(), 3u);

    // Messages come out grouped by device in name order, Drums first; 0.25 s × 48000 gives sample
    // 12000.
    EXPECT_EQ (sent[0].device, "Drums");
    EXPECT_EQ (sent[0].samplePosition, 12000);
    EXPECT_EQ (sent[0].message.getRawDataSize(), 3);
    EXPECT_EQ (juce::String::toHexString (sent[0].message.getRawData(), 3), "99 24 7f");

    EXPECT_EQ (sent[1].device, "Synth");
    EXPECT_EQ (sent[1].samplePosition, 0);
    EXPECT_EQ (juce::String::toHexString (sent[1].message.getRawData(), 3), "90 3c 64");
    EXPECT_EQ (sent[2].device, "Synth");
    // 0.5 s × 48000 = 24000.
    EXPECT_EQ (sent[2].samplePosition, 24000);
    EXPECT_EQ (juce::String::toHexString (sent[2].message.getRawData(), 3), "80 3c 00");

    for (auto& s : sent)
    {
        EXPECT_EQ (s.sampleRate, 48000.0);
        // Each block is stamped to start one millisecond after it is sent.
        EXPECT_GE (s.millisecondCounterToStartAt, before + 1.0);
        EXPECT_LE (s.millisecondCounterToStartAt, after + 1.0);
    }
}

TEST (MidiServer, NothingIsSentWhileNoMainWindowProvidesSampleRates)
{
    FakeMidiPorts ports ({"Synth"});
    MidiServer server;

    // There is no setSampleRates call, so nothing is sent even though the buffer and rate are
    // valid.
    server.sendBuffers (buildMidiBuffers ({{"Synth", 0.0, 0, 144, 60, 100}}, 48000.0), 48000.0);

    EXPECT_TRUE (ports.sent().empty());
}

TEST (MidiServer, WithoutAnAudioDeviceTheBlockIsTimedAtTheRateOfItsPositions)
{
    FakeMidiPorts ports ({"Synth"});
    MidiServer server;

    struct Case
    {
        double deviceRate, playerRate, expectedRate;
    };

    // The device rate is used when it is valid. With a device rate of 0 the player's rate is used,
    // and with neither, or a NaN device rate, the fallback is 48000.
    for (auto c : {Case{0.0, 44100.0, 44100.0}, Case{0.0, 0.0, 48000.0}, Case{96000.0, 0.0, 96000.0},
                   Case{std::nan (""), 0.0, 48000.0}})
    {
        server.setSampleRates (ratesOf (c.deviceRate, c.playerRate));
        const double positionRate = server.getPositionSampleRate();
        // Positions are built at the server's own position rate, so a message at 1.0 s lies one
        // second's worth of samples in.
        server.sendBuffers (buildMidiBuffers ({{"Synth", 1.0, 0, 144, 60, 100}}, positionRate), positionRate);

        // The last entry of the fake's record is taken as this case's message.
        auto sent = ports.sent();
        ASSERT_FALSE (sent.empty());
        auto& last = sent.back();
        EXPECT_EQ (last.sampleRate, c.expectedRate) << c.deviceRate << " " << c.playerRate;
        EXPECT_TRUE (std::isfinite (last.samplePosition / last.sampleRate));
        EXPECT_DOUBLE_EQ (last.samplePosition / last.sampleRate, 1.0) << "a one-second message leaves after one second";
    }
}
