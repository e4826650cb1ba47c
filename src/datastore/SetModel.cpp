/*
 * Keeps a show's row in Sets and its songs in SetElements, both addressed through the inherited
 * id. create binds the record to a new row; copyAs creates one and, only if that bound the record,
 * fills it through copyElementsFrom, which clears the songs and inserts the source's in order.
 * insertElement renumbers the existing songs around the insert position inside an undoable action,
 * and getElements reads them back by PlayOrder.
 */
#include "SetModel.h"
#include "KeDatabase.h"
#include "SetElementModel.h"
#include "SqlText.h"

void SetModel::create (const juce::String& name, const juce::String& folder)
{
    auto* database = KeDatabase::getInstance();
    const int newId = database->insertRow ("INSERT INTO Sets(Name, Folder) VALUES(?,?)",
                                           {storedTextValue (name), storedTextValue (folder)});
    // A failed insert yields 0 and leaves id as it was, which copyAs checks.
    if (newId == 0)
        return;

    id = newId;
    database->notify (tableName, id, 0);
}

void SetModel::copyAs (int sourceId, const juce::String& name, const juce::String& folder)
{
    // Kept to tell whether create bound the record to a new row.
    const int before = id;
    create (name, folder);

    // Without a show of its own the copy would replace the songs of whatever it named before.
    if (id != before)
        copyElementsFrom (SetModel (sourceId));
}

void SetModel::copyElementsFrom (const SetModel& source)
{
    deleteAllElements();
    // The layout is copied before the song list is rebuilt.
    setInt ("Type", source.getInt ("Type"));

    const auto songs = source.getElements();
    for (size_t i = 0; i < songs.size(); ++i)
    {
        auto& song = songs[i];
        // Song i goes to position i, so the copy's PlayOrder runs 0, 1, 2, ... even where the
        // source had gaps or ties.
        insertElement (song.getInt ("LightShowID"), (int)i, song.getInt ("AutoStart") == 1, song.getInt ("Loop") == 1,
                       song.getInt ("Colour"));
    }
}

void SetModel::deleteAllElements()
{
    KeDatabase::getInstance()->execDML ("DELETE FROM SetElements WHERE SetID=" + juce::String (id));
}

void SetModel::deleteSet()
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Delete Set");
    // Songs are removed before their show, both inside the one undo step.
    database->execDML ("DELETE FROM SetElements WHERE SetID=" + juce::String (id));
    database->execDML ("DELETE FROM Sets WHERE SetID=" + juce::String (id));
    database->endUndoableAction();
}

void SetModel::insertElement (int lightShowId, int position, bool autoStart, bool loop, int colour)
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Add Song To Set");

    auto songs = getElements();
    // Songs at 0, 1, 2 with position 1 become 0, 2, 3, freeing 1; a position past the end leaves
    // them 0, 1, 2.
    for (int i = 0; i < (int)songs.size(); ++i)
        songs[(size_t)i].setInt ("PlayOrder", i < position ? i : i + 1);

    database->execDML ("INSERT INTO SetElements(SetID,LightShowID,PlayOrder,AutoStart, Loop, Colour) VALUES(" +
                       juce::String (id) + "," + juce::String (lightShowId) + "," + juce::String (position) + "," +
                       juce::String (autoStart ? 1 : 0) + "," + juce::String (loop ? 1 : 0) + "," +
                       juce::String (colour) + ")");

    database->endUndoableAction();
}

std::vector<SetElementModel> SetModel::getElements() const
{
    // SetElementID breaks ties, so songs with equal PlayOrder keep a fixed order.
    return KeDatabase::getInstance()->listOf<SetElementModel> (
        "SELECT SetElementID FROM SetElements WHERE SetID=" + juce::String (id) + " ORDER BY PlayOrder,SetElementID");
}
