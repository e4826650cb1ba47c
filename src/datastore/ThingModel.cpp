/*
 * Looks up Things rows by name through a bound parameter and returns each as its id, "|" and
 * value; nothing when the database is closed.
 */
#include "ThingModel.h"
#include "KeDatabase.h"

std::vector<juce::String> ThingModel::findByName (const juce::String& name) const
{
    std::vector<juce::String> found;
    auto* database = KeDatabase::getInstance();

    // A closed database gives an empty list without running a query.
    if (!database->isOpen())
        return found;

    database->forEachRow ("SELECT ThingID,Value FROM Things WHERE Name=?", {SqlValue::text (name.toStdString())},
                          [&found] (const CppSQLite3Query& row)
                          {
                              found.push_back (juce::String::fromUTF8 (row.fieldText (0).c_str()) + "|" +
                                               juce::String::fromUTF8 (row.fieldText (1).c_str()));
                          });

    return found;
}
