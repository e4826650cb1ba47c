/*
 * Turns a stored chunk message into the texts of its table row. Note and controller names come
 * from two 128-entry tables that are built once, on first use, and shared by every later call.
 * midiMessageCellTexts picks a row layout: placeholders when no device is set, and blank type and
 * data cells for a type without a name. Otherwise the type decides how each data byte reads. Each
 * helper shows a value outside 0 to 127 as its plain number instead of indexing a table with it.
 */
#include "workspace/midieditor/MidiMessageTexts.h"

namespace
{
using namespace MidiType;

const char* const pitchNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The range of a MIDI data byte; it also guards every index into the 128-entry tables.
bool isDataByte (int value)
{
    return value >= 0 && value <= 127;
}

// The controllers with a name; every other one is shown by its number alone.
const std::pair<int, const char*> controllerLabels[] = {
    {0, "Bank Select (coarse)"},
    {1, "Mod Wheel (coarse)"},
    {2, "Breath Ctrl (coarse)"},
    {4, "Foot Controller (coarse)"},
    {5, "Portamento Time (coarse)"},
    {6, "Data Entry Slider (coarse)"},
    {7, "Main Volume (coarse)"},
    {8, "Stereo Balance (coarse)"},
    {10, "Pan (coarse)"},
    {11, "Expression (coarse)"},
    {12, "Effect Control 1 (coarse)"},
    {13, "Effect Control 2 (coarse)"},
    {32, "Bank Select (fine)"},
    {33, "Mod Wheel (fine)"},
    {34, "Breath Ctrl (fine)"},
    {36, "Foot Controller (fine)"},
    {37, "Portamento Time (fine)"},
    {38, "Data Entry Slider (fine)"},
    {39, "Main Volume (fine)"},
    {64, "Sustain Pedal"},
    {65, "Portamento"},
    {66, "Sostenato Pedal"},
    {67, "Soft Pedal"},
    {96, "Data Increment"},
    {97, "Data Decrement"},
    {98, "NRPN (LSB)"},
    {99, "NRPN (MSB)"},
    {100, "RPN (LSB)"},
    {101, "RPN (MSB)"},
    {121, "Reset All Controllers"},
    {122, "Local Control"},
    {123, "All Notes Off"},
    {124, "Omni Off"},
    {125, "Omni On"},
    {126, "Mono"},
    {127, "Poly"},
};

// The two tables of 128 texts, built once from the rules above.
struct NameTables
{
    NameTables()
    {
        for (int n = 0; n < 128; ++n)
        {
            // The octave is n / 12 - 2: 60 gives "C" and 5 - 2, which is "C3"; 127 gives pitch 7,
            // "G", and 10 - 2, which is "G8".
            notes.add (juce::String (pitchNames[n % 12]) + juce::String (n / 12 - 2));
            controllers.add (juce::String (n));
        }

        // This overwrites the bare numbers of the named controllers only, so 7 becomes "7 Main
        // Volume (coarse)" and 20 stays "20".
        for (auto [n, label] : controllerLabels)
            controllers.set (n, juce::String (n) + " " + label);
    }

    juce::StringArray notes, controllers;
};

const NameTables& nameTables()
{
    // A function-local static is built on the first call, and C++ makes that first build happen
    // only once even if two threads call at the same time.
    static const NameTables tables;
    return tables;
}

juce::String data1Text (const MidiChunkMessage& m)
{
    // The range check comes before the type switch, so a damaged byte never reaches midiNoteName
    // or midiControllerName as a name.
    if (!isDataByte (m.data1))
        return juce::String (m.data1);

    switch (m.message)
    {
        case noteOn:
        case noteOff:
            return midiNoteName (m.data1);
        case controlChange:
            return midiControllerName (m.data1);
        case programChange:
            // Programs are shown counted from 1: a stored 0 reads "Prog 1" and 127 reads "Prog
            // 128".
            return "Prog " + juce::String (m.data1 + 1);
        case pitchWheel:
            return "LSB " + juce::String (m.data1);
        default:
            return {};
    }
}

juce::String data2Text (const MidiChunkMessage& m)
{
    // This test comes before the range check, so a program change's second byte reads "not used"
    // whatever value it holds.
    if (m.message == programChange)
        return "not used";

    if (!isDataByte (m.data2))
        return juce::String (m.data2);

    switch (m.message)
    {
        case noteOn:
        case noteOff:
            return "Velocity " + juce::String (m.data2);
        case controlChange:
            return juce::String (m.data2);
        case pitchWheel:
            return "MSB " + juce::String (m.data2);
        default:
            return {};
    }
}
} // namespace

juce::String midiNoteName (int note)
{
    return isDataByte (note) ? nameTables().notes[note] : juce::String (note);
}

juce::String midiControllerName (int controller)
{
    return isDataByte (controller) ? nameTables().controllers[controller] : juce::String (controller);
}

juce::String midiMessageTypeName (int type)
{
    switch (type)
    {
        case noteOn:
            return "Note ON";
        case noteOff:
            return "Note OFF";
        case controlChange:
            return "CC control";
        case programChange:
            return "Program change";
        case pitchWheel:
            return "Pitch wheel";
        default:
            return {};
    }
}

juce::StringArray midiMessageCellTexts (const MidiChunkMessage& m)
{
    // Two decimals: 1.5 seconds shows as "1.50".
    const auto time = juce::String::formatted ("%.2f", m.time);

    // With no output device the row shows only its time, whatever the message's type and data
    // hold.
    if (m.outDevice.isEmpty())
        return {time, "-SELECT DEVICE-", "-", "-", "-", "-"};

    // Widened: a damaged row may hold any int, which must still show as it is stored.
    const auto channel = "Ch " + juce::String ((juce::int64)m.channel + 1);

    // Any other type shows no meaning for its data bytes.
    if (midiMessageTypeName (m.message).isEmpty())
        return {time, m.outDevice, channel, juce::String(), juce::String(), juce::String()};

    // Only the five named types reach this line, so data1Text and data2Text never fall to their
    // empty default from here.
    return {time, m.outDevice, channel, midiMessageTypeName (m.message), data1Text (m), data2Text (m)};
}
