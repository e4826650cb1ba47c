#pragma once

#include "datastore/MidiChunkBuffers.h"
#include "platform/MidiPorts.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// Every MIDI output of the machine, opened once by device name and kept open until the
// process ends, so that a chunk can be sent without opening a device each time.
//
// Created on first use from the message thread (start-up, or the first chunk sent). Sends
// come from the message thread and the show's clock (sendBuffersAt, clearPending, once the
// rates are set); each output's own thread emits the queued messages at their time stamps.
// The rates are asked for on the message thread only: the audio device they come from may be
// closed or replaced there at any moment, so the clock reads the device's rate as it was last
// published (refreshDeviceSampleRate).
class MidiServer
{
public:
    MidiServer();
    virtual ~MidiServer();

    // Every output that opened, keyed by its device name.
    std::map<juce::String, std::unique_ptr<MidiOutputPort>> outputs;

    // False when at least one listed output could not be opened.
    bool connected = true;

    // The sample rates a chunk is timed with. The main window installs them while it exists;
    // without them nothing is sent. Each returns 0 when it has no rate (no device open, the
    // player not prepared). Message thread.
    struct SampleRates
    {
        std::function<double()> audioDevice;
        std::function<double()> mainPlayer;
    };

    void setSampleRates (SampleRates);
    void clearSampleRates();
    // Asks the audio device's rate again, after the device was opened, closed or replaced.
    // Message thread.
    void refreshDeviceSampleRate();
    bool canSend() const noexcept { return sending.load(); }

    // The rate that message positions are computed with: the main player's, else the audio
    // device's, else a fixed rate, so that a chunk keeps its timing whatever is open.
    double getPositionSampleRate() const;

    // Hands each device's block to its output, starting 1 ms after the moment it is handed
    // over. positionSampleRate is the rate the positions were computed with; it times the
    // block when no audio device is open (the device's rate would be 0 and give no times).
    // Names without an output (the empty name included) are skipped silently.
    void sendBuffers (const MidiBuffersByDevice&, double positionSampleRate);

    // The same, the blocks starting at that millisecond counter (0: 1 ms from now).
    void sendBuffersAt (const MidiBuffersByDevice&, double positionSampleRate, double startMs);

    // Every output drops what it has not sent yet.
    void clearPending();

    // One block to one named output, timed as above.
    void sendBuffer (const juce::String& deviceName, const juce::MidiBuffer&);

    JUCE_DECLARE_SINGLETON (MidiServer, false)

private:
    double getSendSampleRate (double positionSampleRate) const;

    SampleRates rates;
    std::atomic<bool> sending{false};
    std::atomic<double> deviceSampleRate{0.0};

    JUCE_DECLARE_NON_COPYABLE (MidiServer)
};
