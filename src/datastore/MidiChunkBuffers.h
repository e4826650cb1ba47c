#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <vector>

// One stored message of a MIDI chunk, as plain values.
struct MidiChunkMessage
{
    juce::String outDevice;
    double time = 0;   // seconds after the chunk is sent
    int channel = 0;   // 0 to 15
    int message = 192; // status type: 128, 144, 160, 176, 192, 208 or 224
    int data1 = 0;
    int data2 = 0;
};

// One buffer per output device name, ordered by the names' byte-wise comparison (the empty
// name included: such messages have no device to go to).
using MidiBuffersByDevice = std::map<juce::String, juce::MidiBuffer>;

// Places each message at (int) (time x sampleRate), in the given order; a time below 0 at the
// chunk's start. A message that would not survive as the message it was meant to be is left
// out: a channel outside 0 to 15, a status type that is not a channel message, or a data byte
// above 127 would otherwise turn into some other status byte on the wire. So is one whose time
// is not a number of seconds a sample position can hold: sent at once, it would go out long
// before the time its row holds.
MidiBuffersByDevice buildMidiBuffers (const std::vector<MidiChunkMessage>& messages, double sampleRate);

// Whether buildMidiBuffers sends this message.
bool isSendableMidiMessage (const MidiChunkMessage&);
