/*
 * Removes one SetElements row, chosen by the record's id.
 */
#include "SetElementModel.h"
#include "KeDatabase.h"

void SetElementModel::deleteRow()
{
    KeDatabase::getInstance()->execDML ("DELETE FROM SetElements WHERE SetElementID=" + juce::String (id));
}
