#pragma once

#include "datastore/MidiChunkBuffers.h"

#include <juce_core/juce_core.h>

// The status types a chunk's message is edited as.
namespace MidiType
{
constexpr int noteOff = 128;
constexpr int noteOn = 144;
constexpr int controlChange = 176;
constexpr int programChange = 192;
constexpr int pitchWheel = 224;

// In the order the type menu offers them.
constexpr int all[] = {noteOn, noteOff, controlChange, programChange, pitchWheel};
} // namespace MidiType

// The texts a stored MIDI message is shown with. A data byte outside 0 to 127 (an old or
// hand-edited library) is shown as its bare number: it names no note or controller, and such a
// message is never sent.

// "C-2" for 0, "C3" for 60, "G8" for 127.
juce::String midiNoteName (int note);

// The number, followed by a space and the controller's name where it has one: "7 Main Volume
// (coarse)", "20".
juce::String midiControllerName (int controller);

// "Note ON", "Note OFF", "CC control", "Program change", "Pitch wheel"; empty for other types.
juce::String midiMessageTypeName (int type);

// The six cell texts of a message row, for the columns Time, Output, Channel, Message, Data 1
// and Data 2 in that order.
juce::StringArray midiMessageCellTexts (const MidiChunkMessage&);
