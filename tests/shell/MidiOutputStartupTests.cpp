#include "FakeMidiPorts.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibrarySchema.h"
#include "datastore/MidiEventModel.h"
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

TEST (MidiOutputStartup, ASentChunkReachesEachConnectedOutputAsOneTimedBlock)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FakeMidiPorts ports ({"Synth", "Drums"});
    ScriptedDialogs dialogs;
    juce::AudioDeviceManager deviceManager; // no device: the chunk is timed at 48 kHz

    TemporaryFolder temporary;
    const auto library = temporary.folder.getChildFile ("Kestrune.db");
    library.create();
    auto* db = KeDatabase::getInstance();
    ASSERT_TRUE (db->open (library.getFullPathName()));
    db->execDML (libraryDatabaseSchemaSql);

    startMidiOutputServer (deviceManager, nullptr);

    MidiEventModel chunk;
    chunk.create ("Song", "Start");
    chunk.addMessage (0.0f, "Synth", 0, 144, 60, 100);
    chunk.addMessage (0.5f, "Synth", 0, 128, 60, 0);
    chunk.addMessage (0.25f, "Drums", 9, 192, 5, 99);
    chunk.addMessage (0.0f, "Unplugged", 0, 144, 1, 1);
    chunk.addMessage (0.0f, "", 0, 144, 2, 2);

    const double before = juce::Time::getMillisecondCounter();
    chunk.send();
    const double after = juce::Time::getMillisecondCounter();

    juce::StringArray sent;
    for (auto& s : ports.sent())
    {
        sent.add (s.device + " @" + juce::String (s.samplePosition) + "/" + juce::String (s.sampleRate) + ": " +
                  juce::String::toHexString (s.message.getRawData(), s.message.getRawDataSize()));
        EXPECT_GE (s.millisecondCounterToStartAt, before + 1.0);
        EXPECT_LE (s.millisecondCounterToStartAt, after + 1.0);
    }

    EXPECT_EQ (sent, juce::StringArray (
                         {"Drums @12000/48000: c9 05", "Synth @0/48000: 90 3c 64", "Synth @24000/48000: 80 3c 00"}));
    EXPECT_TRUE (dialogs.shown().empty());

    stopMidiOutputSending();
    KeDatabase::deleteInstance();
    MidiServer::deleteInstance();
}
