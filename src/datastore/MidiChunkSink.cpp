#include "MidiChunkSink.h"

namespace
{
MidiChunkSink* installedSink = nullptr;
}

MidiChunkSink* getMidiChunkSink()
{
    return installedSink;
}

void setMidiChunkSink (MidiChunkSink* sink)
{
    installedSink = sink;
}
