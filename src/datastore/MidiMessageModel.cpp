/*
 * Removes one MidiMessages row, chosen by the record's id.
 */
#include "MidiMessageModel.h"

#include "KeDatabase.h"

void MidiMessageModel::deleteRow()
{
    KeDatabase::getInstance()->execQuery ("DELETE FROM MidiMessages WHERE MidiMessageID=" + juce::String (id));
}
