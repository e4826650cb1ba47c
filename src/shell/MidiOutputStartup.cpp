#include "MidiOutputStartup.h"

#include "engine/FilePlayerProcessor.h"
#include "engine/MidiServer.h"
#include "platform/Dialogs.h"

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

    if (!server->connected)
        dialogs().showMessageBox (Dialogs::Icon::warning, "MIDI COMMS ERROR!",
                                  "Cannot connect to MIDI devices. Kestrune Setlist is functioning, but may not be "
                                  "able to transmit MIDI data.\n\nPlease try restarting Kestrune Setlist to resolve "
                                  "this error.",
                                  "OK", parent);
}

void stopMidiOutputSending()
{
    if (auto* server = MidiServer::getInstanceWithoutCreating())
        server->clearSampleRates();
}
