/*
 * Lists every MIDI chunk of the open library, by category then name.
 */
#include "KeDatabase.h"

std::vector<MidiEventModel> KeDatabase::getAllMidiEvents()
{
    if (!isOpen())
        return {};

    // Each record is bound to the MidiEventID read from the first column.
    return listOf<MidiEventModel> ("SELECT MidiEventID FROM MidiEvents ORDER BY Category,Name");
}
