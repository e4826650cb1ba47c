#include "ThingModel.h"
#include "KeDatabase.h"

std::vector<juce::String> ThingModel::findByName (const juce::String& name) const
{
    std::vector<juce::String> found;
    auto* database = KeDatabase::getInstance();

    if (!database->isOpen())
        return found;

    auto query =
        database->execQuery ("SELECT ThingID,Value FROM Things WHERE Name=?", {SqlValue::text (name.toStdString())});

    for (; query.hasRow(); KeDatabase::getInstance()->advance (query))
        found.push_back (juce::String::fromUTF8 (query.fieldText (0).c_str()) + "|" +
                         juce::String::fromUTF8 (query.fieldText (1).c_str()));

    return found;
}
