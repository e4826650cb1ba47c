#include "KeDatabase.h"

std::vector<MidiEventModel> KeDatabase::getAllMidiEvents()
{
    std::vector<MidiEventModel> chunks;
    if (!isOpen())
        return chunks;

    for (auto query = execQuery ("SELECT MidiEventID FROM MidiEvents ORDER BY Category,Name"); query.hasRow();
         query.nextRow())
        chunks.emplace_back (query.fieldDataType (0) == 5 ? 0 : query.fieldInt (0));

    return chunks;
}
