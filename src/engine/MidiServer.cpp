/*
 * Opens every MIDI output once at construction, keyed by device name, and hands each device's
 * MidiBuffer to its output with a millisecond start and a sample rate that turns sample positions
 * into times. The rate callbacks installed by setSampleRates are called only on the message
 * thread; the audio device's rate is copied into an atomic there, so sends from the clock read
 * only that copy and the sending flag. Nothing is sent until setSampleRates installs a device
 * callback, and nothing after clearSampleRates.
 */
#include "MidiServer.h"

#include <cmath>

JUCE_IMPLEMENT_SINGLETON (MidiServer)

namespace
{
// Only used when neither the player nor a device has a rate: positions and sending then
// agree on this one.
constexpr double fallbackSampleRate = 48000.0;

// Folds every unusable answer (no callback, NaN, infinity, zero or negative) into 0, which callers
// read as "no rate" and fall through; a player returning -1 gives 0.
double rateOf (const std::function<double()>& source)
{
    if (!source)
        return 0;

    const double rate = source();
    return std::isfinite (rate) && rate > 0 ? rate : 0;
}
} // namespace

MidiServer::MidiServer()
{
    auto& ports = midiPorts();
    const auto names = ports.getOutputNames();

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        auto output = ports.openOutput (i);

        // One failed port clears connected while the other ports still open; nothing here sets it
        // back to true.
        if (output == nullptr)
        {
            connected = false;
            continue;
        }

        // The new output's thread starts before a same-named earlier one is stopped; assigning
        // outputs[name] then destroys the earlier one.
        output->startBackgroundThread();

        // A second device of the same name replaces the first.
        if (auto existing = outputs.find (name); existing != outputs.end())
            existing->second->stopBackgroundThread();

        outputs[name] = std::move (output);
    }
}

MidiServer::~MidiServer()
{
    for (auto& [name, output] : outputs)
        output->stopBackgroundThread();

    outputs.clear();
    clearSingletonInstance();
}

void MidiServer::setSampleRates (SampleRates newRates)
{
    rates = std::move (newRates);
    refreshDeviceSampleRate();
    // The device rate is published before sending turns true, so a send that sees sending true
    // also sees the rate. Sending depends only on the device callback existing, not on it
    // returning a rate or on a player callback.
    sending = static_cast<bool> (rates.audioDevice);
}

void MidiServer::clearSampleRates()
{
    // Sending turns false before the rates are dropped, the reverse of the order in
    // setSampleRates.
    sending = false;
    rates = {};
    deviceSampleRate = 0.0;
}

void MidiServer::refreshDeviceSampleRate()
{
    deviceSampleRate = rateOf (rates.audioDevice);
}

// Calls the player callback, so message thread only. Player 0 and device 44100 give 44100; both 0
// give 48000.
double MidiServer::getPositionSampleRate() const
{
    if (auto player = rateOf (rates.mainPlayer); player > 0)
        return player;

    if (auto device = deviceSampleRate.load(); device > 0)
        return device;

    return fallbackSampleRate;
}

// Reads only the published atomic, so the clock can call it. Device 0 with positions computed at
// 44100 gives 44100, so an event at sample 44100 plays 1000 ms after the start.
double MidiServer::getSendSampleRate (double positionSampleRate) const
{
    if (auto device = deviceSampleRate.load(); device > 0)
        return device;

    return positionSampleRate > 0 ? positionSampleRate : fallbackSampleRate;
}

void MidiServer::sendBuffers (const MidiBuffersByDevice& buffers, double positionSampleRate)
{
    sendBuffersAt (buffers, positionSampleRate, 0.0);
}

void MidiServer::clearPending()
{
    for (auto& [name, output] : outputs)
        output->clearAllPendingMessages();
}

void MidiServer::sendBuffersAt (const MidiBuffersByDevice& buffers, double positionSampleRate, double startAtMs)
{
    // Dropped without queuing when no device callback is installed.
    if (!canSend())
        return;

    for (auto& [name, buffer] : buffers)
    {
        if (name.isEmpty() || buffer.isEmpty())
            continue;

        auto output = outputs.find (name);
        if (output == outputs.end())
            continue;

        // With startAtMs 0 the counter is read for each device, so a device reached later in the
        // loop starts a little later.
        const double startMs = startAtMs > 0.0 ? startAtMs : juce::Time::getMillisecondCounter() + 1.0;
        output->second->sendBlockOfMessages (buffer, startMs, getSendSampleRate (positionSampleRate));
    }
}

void MidiServer::sendBuffer (const juce::String& deviceName, const juce::MidiBuffer& buffer)
{
    MidiBuffersByDevice one;
    one[deviceName] = buffer;
    // getPositionSampleRate calls the player callback, so this is for the message thread.
    sendBuffers (one, getPositionSampleRate());
}
