/*
 * These tests cover MIDI output start-up and sending against fake ports. startMidiOutputServer
 * opens the listed outputs and shows one warning box if any fails to open. The MidiServer
 * singleton then delivers buffers or chunks to each named port, timed with the audio device's
 * sample rate, or 48 kHz when no device is open. stopMidiOutputSending ends delivery, and each
 * test deletes the singleton so the next one builds it anew. The last test has a counting fake
 * device change rate on the message thread while another thread sends chunks, and checks that the
 * sending thread never reads the device's rate.
 */
#include "FakeMidiPorts.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibrarySchema.h"
#include "datastore/MidiChunkSink.h"
#include "datastore/MidiEventModel.h"
#include "engine/MidiServer.h"
#include "shell/MidiOutputStartup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (MidiOutputStartup, AnOutputThatCannotBeOpenedGivesTheMidiCommsWarning)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FakeMidiPorts ports ({"Synth", "Broken"});
    // "Broken" fails to open, but "Synth" is still opened exactly once.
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
    // The singleton is deleted so the next test starts its own server.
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
    // The event is at 0.5 s. Dividing the sample position by the sample rate gives back 0.5,
    // whatever rate the server uses.
    server->sendBuffers (buildMidiBuffers ({{"Synth", 0.5, 0, 144, 60, 100}}, rate), rate);

    auto sent = ports.sent();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_DOUBLE_EQ (sent[0].samplePosition / sent[0].sampleRate, 0.5);

    // After stopMidiOutputSending, sendBuffers delivers nothing, so the count stays at 1.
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

    // A temporary library database with its schema is opened before the chunk is made and sent.
    TemporaryFolder temporary;
    const auto library = temporary.folder.getChildFile ("Kestrune.db");
    library.create();
    auto* db = KeDatabase::getInstance();
    ASSERT_TRUE (db->open (library.getFullPathName()));
    db->execDML (libraryDatabaseSchemaSql);

    startMidiOutputServer (deviceManager, nullptr);

    MidiEventModel chunk;
    chunk.create ("Song", "Start");
    // The arguments are time, device, channel, status, then two data bytes; the channel is added
    // to the status. For Drums, 192 + 9 gives c9, and 0.25 s at 48000 gives sample 12000. A
    // program change has one data byte, so 99 does not appear. "Unplugged" and "" match no port,
    // so nothing is sent for them.
    chunk.addMessage (0.0f, "Synth", 0, 144, 60, 100);
    chunk.addMessage (0.5f, "Synth", 0, 128, 60, 0);
    chunk.addMessage (0.25f, "Drums", 9, 192, 5, 99);
    chunk.addMessage (0.0f, "Unplugged", 0, 144, 1, 1);
    chunk.addMessage (0.0f, "", 0, 144, 2, 2);

    // The send is bracketed by millisecond counters, so each block's start time can be checked to
    // fall about 1 ms after the call to send.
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

namespace
{
// An audio device that stands in for a sound card: it says which threads asked it for its
// rate, and it is deleted whenever the device manager closes it.
struct DeviceReads
{
    // This counts calls to getCurrentSampleRate made off the message thread.
    std::atomic<int> offMessageThread{0};
};

// The device opens at whatever rate it is asked for and runs no audio: start only tells the
// callback that the device is about to start.
class WatchedDevice final : public juce::AudioIODevice
{
public:
    WatchedDevice (DeviceReads& r) : juce::AudioIODevice ("Watched", "Watched"), reads (r) {}

    juce::StringArray getOutputChannelNames() override { return {"1", "2"}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 96000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256}; }
    int getDefaultBufferSize() override { return 256; }
    // The requested rate is kept for getCurrentSampleRate. An empty error string tells the device
    // manager the open succeeded.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double sampleRate, int) override
    {
        rate = sampleRate;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    void stop() override {}
    bool isPlaying() override { return opened; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    // Each read from a thread other than the message thread is counted before the rate is
    // returned.
    double getCurrentSampleRate() override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++reads.offMessageThread;
        return rate;
    }
    int getCurrentBitDepth() override { return 32; }
    // 3 has bits 0 and 1 set, so both output channels are active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    DeviceReads& reads;
    double rate = 44100.0;
    bool opened = false;
};

// The type offers a single output device, "Watched", and no inputs. Each createDevice makes a new
// device, which the device manager deletes when it closes it.
class WatchedDeviceType final : public juce::AudioIODeviceType
{
public:
    WatchedDeviceType (DeviceReads& r) : juce::AudioIODeviceType ("Watched"), reads (r) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray ("Watched");
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && !asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return outputName == "Watched" ? new WatchedDevice (reads) : nullptr;
    }

private:
    DeviceReads& reads;
};

// This gives the rate of the last block the fake ports received, or 0 when none has arrived yet.
double lastSentRate (const FakeMidiPorts& ports)
{
    const auto sent = ports.sent();
    return sent.empty() ? 0.0 : sent.back().sampleRate;
}
} // namespace

// The show's clock sends chunks while the message thread closes and reopens the audio device:
// the clock never reaches the device, and the chunks are timed with the rate of the device
// open now.
TEST (MidiOutputStartup, ChunksSentWhileTheAudioDeviceIsClosedAndReopenedFollowItsRateWithoutTouchingIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FakeMidiPorts ports ({"Synth"});
    ScriptedDialogs dialogs;
    DeviceReads reads;
    juce::AudioDeviceManager deviceManager;
    deviceManager.addAudioDeviceType (std::make_unique<WatchedDeviceType> (reads));
    deviceManager.setCurrentAudioDeviceType ("Watched", true);

    // The device is reopened through a full setup change. The ASSERT requires setAudioDeviceSetup
    // to return no error.
    const auto openAt = [&] (double rate)
    {
        auto setup = deviceManager.getAudioDeviceSetup();
        setup.outputDeviceName = "Watched";
        setup.inputDeviceName = {};
        setup.sampleRate = rate;
        ASSERT_TRUE (deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
    };
    openAt (44100.0);
    startMidiOutputServer (deviceManager, nullptr);

    // The buffers are built at 48000, but the expectations below require the chunks to go out at
    // the rate of the device that is open.
    const auto buffers = buildMidiBuffers ({{"Synth", 0.0, 0, 144, 60, 100}}, 48000.0);
    std::atomic<bool> sending{true};
    std::atomic<int> sends{0};
    std::thread clock (
        [&]
        {
            while (sending)
            {
                getMidiChunkSink()->sendBuffersAt (buffers, 48000.0, juce::Time::getMillisecondCounterHiRes());
                ++sends;
                juce::Thread::sleep (1); // the clock's pace, roughly
            }
        });

    // There are 40 rounds of close and reopen, alternating 44.1 kHz and 96 kHz; i = 39 is odd, so
    // 96 kHz is last. Each round pumps the message loop until the clock has sent at least two more
    // chunks, so sends overlap every change.
    for (int i = 0; i < 40; ++i)
    {
        const int before = sends.load();
        deviceManager.closeAudioDevice();
        openAt (i % 2 == 1 ? 96000.0 : 44100.0);
        while (sends.load() < before + 2)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Open at 96 kHz last: once the message loop has run, the chunks go at that rate.
    for (int waited = 0; lastSentRate (ports) != 96000.0 && waited < 10000; ++waited)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    sending = false;
    clock.join();

    EXPECT_EQ (reads.offMessageThread.load(), 0) << "the device was asked for its rate from the clock's thread";
    EXPECT_EQ (lastSentRate (ports), 96000.0);

    stopMidiOutputSending();
    MidiServer::deleteInstance();
}
