#pragma once

#include "DbModel.h"

// One timed message of a MIDI chunk: one row of MidiMessages.
class MidiMessageModel : public DbModel
{
public:
    explicit MidiMessageModel (int id = 0) : DbModel ("MidiMessages", "MidiMessageID", id) {}

    // Deletes the row; notifies nobody.
    void deleteRow();
};
