#include "FakeMidiPorts.h"
#include "ScriptedDialogs.h"
#include "engine/MidiServer.h"
#include "shell/MidiOutputStartup.h"

#include <gtest/gtest.h>

TEST (MidiOutputStartup, AnOutputThatCannotBeOpenedGivesTheMidiCommsWarning)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FakeMidiPorts ports ({"Synth", "Broken"});
    ports.failingOutputs.add ("Broken");
    ScriptedDialogs dialogs;
    juce::AudioDeviceManager deviceManager;

    startMidiOutputServer (deviceManager, nullptr);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    auto& box = dialogs.shown().front();
    EXPECT_EQ (box.kind, ScriptedDialogs::Kind::message);
    EXPECT_EQ (box.icon, Dialogs::Icon::warning);
    EXPECT_EQ (box.title, "MIDI COMMS ERROR!");
    EXPECT_EQ (box.message, "Cannot connect to MIDI devices. Kestrune Setlist is functioning, but may not be able to "
                            "transmit MIDI data.\n\nPlease try restarting Kestrune Setlist to resolve this error.");
    EXPECT_EQ (box.buttons, juce::StringArray ({"OK"}));
    EXPECT_EQ (ports.openOutputCount ("Synth"), 1);
    MidiServer::deleteInstance();
}

TEST (MidiOutputStartup, EveryOutputOpenShowsNothingAndChunksGoOutWithoutAnAudioDevice)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FakeMidiPorts ports ({"Synth"});
    ScriptedDialogs dialogs;
    juce::AudioDeviceManager deviceManager; // no device open

    startMidiOutputServer (deviceManager, nullptr);
    EXPECT_TRUE (dialogs.shown().empty());

    auto* server = MidiServer::getInstance();
    const double rate = server->getPositionSampleRate();
    server->sendBuffers (buildMidiBuffers ({{"Synth", 0.5, 0, 144, 60, 100}}, rate), rate);

    auto sent = ports.sent();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_DOUBLE_EQ (sent[0].samplePosition / sent[0].sampleRate, 0.5);

    stopMidiOutputSending();
    server->sendBuffers (buildMidiBuffers ({{"Synth", 0.0, 0, 144, 61, 100}}, rate), rate);
    EXPECT_EQ (ports.sent().size(), 1u) << "nothing is sent once the main window has gone";
    MidiServer::deleteInstance();
}
