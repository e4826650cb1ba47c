/*
 * The installed sink is kept in an atomic pointer, so the clock's thread reads whatever sink the
 * message thread last set.
 */
#include "MidiChunkSink.h"

#include <atomic>

namespace
{
std::atomic<MidiChunkSink*> installedSink{nullptr};
}

MidiChunkSink* getMidiChunkSink()
{
    return installedSink;
}

void setMidiChunkSink (MidiChunkSink* sink)
{
    installedSink = sink;
}
