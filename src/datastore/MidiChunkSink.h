#pragma once

#include "MidiChunkBuffers.h"

// Where a sent chunk's buffers go: the MIDI output server, installed while the main window
// exists (without one nothing is sent). The message thread installs it and reads the rate;
// the show's clock sends and clears from a thread of its own.
class MidiChunkSink
{
public:
    virtual ~MidiChunkSink() = default;

    // The rate the chunk's sample positions are computed with.
    virtual double getPositionSampleRate() const = 0;

    virtual void sendBuffers (const MidiBuffersByDevice&, double positionSampleRate) = 0;

    // The same, the block starting at that millisecond counter (0: now).
    virtual void sendBuffersAt (const MidiBuffersByDevice& buffers, double positionSampleRate, double)
    {
        sendBuffers (buffers, positionSampleRate);
    }

    // Drops every message sent and not yet out.
    virtual void clearPending() {}
};

MidiChunkSink* getMidiChunkSink();
void setMidiChunkSink (MidiChunkSink*); // not owned; nullptr removes it
