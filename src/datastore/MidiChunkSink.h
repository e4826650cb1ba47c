#pragma once

#include "MidiChunkBuffers.h"

// Where a sent chunk's buffers go: the MIDI output server, installed while the main window
// exists (without one nothing is sent). Message thread only.
class MidiChunkSink
{
public:
    virtual ~MidiChunkSink() = default;

    // The rate the chunk's sample positions are computed with.
    virtual double getPositionSampleRate() const = 0;

    virtual void sendBuffers (const MidiBuffersByDevice&, double positionSampleRate) = 0;
};

MidiChunkSink* getMidiChunkSink();
void setMidiChunkSink (MidiChunkSink*); // not owned; nullptr removes it
