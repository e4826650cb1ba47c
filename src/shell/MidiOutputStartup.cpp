#include "MidiOutputStartup.h"

#include "datastore/MidiChunkSink.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/MidiServer.h"
#include "platform/Dialogs.h"

namespace
{
// Chunks reach the server, created on first use, through the data store's sink.
class ServerSink final : public MidiChunkSink
{
public:
    double getPositionSampleRate() const override { return MidiServer::getInstance()->getPositionSampleRate(); }

    void sendBuffers (const MidiBuffersByDevice& buffers, double positionSampleRate) override
    {
        MidiServer::getInstance()->sendBuffers (buffers, positionSampleRate);
    }

    void sendBuffersAt (const MidiBuffersByDevice& buffers, double positionSampleRate, double startMs) override
    {
        MidiServer::getInstance()->sendBuffersAt (buffers, positionSampleRate, startMs);
    }

    void clearPending() override { MidiServer::getInstance()->clearPending(); }
};

ServerSink serverSink;

// The device manager closes, opens and replaces its device on the message thread (Preferences,
// a device unplugged) and says so once it has a new one: the server's published rate follows
// it there. A device closed for good leaves the last rate, a number that no longer reaches it.
class DeviceRateWatch final : public juce::ChangeListener
{
public:
    void watch (juce::AudioDeviceManager& manager)
    {
        stop();
        watched = &manager;
        watched->addChangeListener (this);
    }

    void stop()
    {
        if (watched != nullptr)
            watched->removeChangeListener (this);
        watched = nullptr;
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (auto* server = MidiServer::getInstanceWithoutCreating())
            server->refreshDeviceSampleRate();
    }

    juce::AudioDeviceManager* watched = nullptr;
};

DeviceRateWatch deviceRateWatch;
} // namespace

void startMidiOutputServer (juce::AudioDeviceManager& deviceManager, juce::Component* parent)
{
    auto* server = MidiServer::getInstance();

    MidiServer::SampleRates rates;
    rates.audioDevice = [&deviceManager]
    {
        auto* device = deviceManager.getCurrentAudioDevice();
        return device != nullptr ? device->getCurrentSampleRate() : 0.0;
    };
    rates.mainPlayer = [] { return mainFilePlayer != nullptr ? mainFilePlayer->getSampleRate() : 0.0; };
    server->setSampleRates (std::move (rates));
    deviceRateWatch.watch (deviceManager);
    setMidiChunkSink (&serverSink);

    if (!server->connected)
        dialogs().showMessageBox (Dialogs::Icon::warning, "MIDI COMMS ERROR!",
                                  "Cannot connect to MIDI devices. Kestrune Setlist is functioning, but may not be "
                                  "able to transmit MIDI data.\n\nPlease try restarting Kestrune Setlist to resolve "
                                  "this error.",
                                  "OK", parent);
}

void stopMidiOutputSending()
{
    setMidiChunkSink (nullptr);
    deviceRateWatch.stop();

    if (auto* server = MidiServer::getInstanceWithoutCreating())
        server->clearSampleRates();
}
