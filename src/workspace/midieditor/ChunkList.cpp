/*
 * Holds the chunk rows as three parallel vectors read from the database and runs the chunk
 * toolbar's actions on them. selectedRow indexes those vectors. Every action ends in refresh,
 * which rereads the rows and tells the showChunk callback which chunk to display. Names for new
 * and duplicated chunks are asked for in a loop until both fields are filled and no chunk already
 * uses them. While send-to-MIDI is on, a row click or switching it on sends the selected chunk.
 */
#include "workspace/midieditor/ChunkList.h"

#include "datastore/KeDatabase.h"
#include "datastore/MidiEventModel.h"
#include "platform/Dialogs.h"
#include "workspace/midieditor/MessageTable.h"

namespace
{
// Builds the Category and Name box with OK (result 1, Return) and Cancel (result 0, Escape). With
// nameFirst set, the Name field gets focus order 1.
Dialogs::AlertRequest makeNameRequest (const juce::String& title, const juce::String& category,
                                       const juce::String& name, bool nameFirst)
{
    Dialogs::AlertRequest request;
    request.title = title;
    request.textFields.push_back ({"Category", category, "Category"});
    request.textFields.push_back ({"Name", name, "Name"});

    if (nameFirst)
        request.textFields.back().focusOrder = 1;

    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};
    return request;
}
} // namespace

ChunkList::ChunkList (std::function<void (int)> showChunkFunction) : showChunk (std::move (showChunkFunction)) {}

void ChunkList::loadChunks()
{
    // All three vectors are cleared and refilled together, so one index names the same chunk in
    // each.
    categories.clear();
    chunkNames.clear();
    chunkIds.clear();

    const auto chunks = KeDatabase::getInstance()->getAllMidiEvents();
    chunkCount = (int)chunks.size();

    for (auto& chunk : chunks)
    {
        categories.push_back (chunk.getString ("Category"));
        chunkNames.push_back (chunk.getString ("Name"));
        chunkIds.push_back (chunk.getId());
    }
}

void ChunkList::refresh()
{
    loadChunks();

    // The selection is kept by index, not by chunk id. With 5 chunks and row 4 selected, deleting
    // any chunk leaves 4 rows, so the selection is dropped and -1 is sent. With row 2 selected,
    // deleting an earlier chunk shows whichever chunk now sits at row 2.
    if (selectedRow >= chunkCount)
    {
        selectedRow = -1;
        showChunk (-1);
    }
    else if (selectedRow != -1)
    {
        showChunk (chunkIds[(size_t)selectedRow]);
    }
}

void ChunkList::rowClicked (int row)
{
    // Out-of-range rows, -1 included, are ignored and leave the previous selection in place.
    if (row < 0 || row >= chunkCount)
        return;

    selectedRow = row;
    showChunk (chunkIds[(size_t)row]);
    sendSelected();
}

int ChunkList::selectedChunkOrSay()
{
    if (hasSelection())
        return chunkIds[(size_t)selectedRow];

    dialogs().showMessageBox (Dialogs::Icon::none, "No chunk selected", "Please select a MIDI chunk first");
    // Callers test the result in an if, so 0 skips their action.
    return 0;
}

bool ChunkList::askForNewName (const juce::String& title, juce::String& category, juce::String& name, bool nameFirst,
                               bool refill)
{
    // Kept so that, with refill set, a rejected answer restarts the box from the caller's texts.
    const auto givenCategory = category;
    const auto givenName = name;

    for (;;)
    {
        auto request = makeNameRequest (title, category, name, nameFirst);

        // Any result other than OK's 1 returns false.
        if (dialogs().runAlertWindow (request) != 1)
            return false;

        category = request.getTextValue ("Category");
        name = request.getTextValue ("Name");

        // Blank fields are checked first, then an existing chunk with the same pair. Either case
        // shows a box and asks again.
        if (category.isEmpty() || name.isEmpty())
            dialogs().showMessageBox (Dialogs::Icon::none, "Name or category blank",
                                      "Please specify both a name & category.");
        else if (MidiEventModel::exists (category, name))
            dialogs().showMessageBox (Dialogs::Icon::none, "Chunk already exists",
                                      "A chunk already exists with that name & category. Please try again.");
        else
            return true;

        // Without refill, the next box shows what was just typed, so the user can correct it.
        if (refill)
        {
            category = givenCategory;
            name = givenName;
        }
    }
}

void ChunkList::newChunk()
{
    juce::String category, name;

    // Both texts start empty, so the first box is blank. The list is refreshed even after Cancel.
    if (askForNewName ("Create new chunk:", category, name, false, false))
        MidiEventModel().create (category, name);

    refresh();
}

void ChunkList::editChunk()
{
    if (const int id = selectedChunkOrSay())
    {
        const auto row = (size_t)selectedRow;
        // The box starts from the selected row's stored texts, with the Name field ordered first.
        auto request = makeNameRequest ("Edit chunk category & name:", categories[row], chunkNames[row], true);

        if (dialogs().runAlertWindow (request) == 1)
        {
            auto* db = KeDatabase::getInstance();
            MidiEventModel chunk (id);
            // Both fields are written between begin and end, so a single undo restores category
            // and name together.
            db->beginUndoableAction ("Edit Chunk Name");
            chunk.setString ("Category", request.getTextValue ("Category"));
            chunk.setString ("Name", request.getTextValue ("Name"));
            db->endUndoableAction();
        }
    }

    refresh();
}

void ChunkList::deleteChunk()
{
    if (const int id = selectedChunkOrSay())
    {
        MidiEventModel chunk (id);
        // The use count only chooses the wording of the question; "Yes" deletes the chunk in
        // either case.
        const int uses = chunk.getUseCount();
        const auto question =
            uses > 0 ? "This chunk is used in " + juce::String (uses) + " places!\n\nDo you really want to delete it?"
                     : juce::String ("This chunk is not used in any tracks. Do you want to delete it?");

        if (dialogs().showOkCancelBox (Dialogs::Icon::none, "Delete chunk...", question, "Yes", "No"))
            chunk.deleteChunk();
    }

    refresh();
}

void ChunkList::duplicateChunk()
{
    if (const int id = selectedChunkOrSay())
    {
        auto category = categories[(size_t)selectedRow];
        // For example, "Kick" in "Drums" is offered as "Kick (copy)" in "Drums", and refill brings
        // that suggestion back after a rejected entry.
        auto name = chunkNames[(size_t)selectedRow] + " (copy)";

        if (askForNewName ("Enter category & name for the duplicate chunk:", category, name, true, true))
            MidiEventModel().duplicateAs (id, category, name);
    }

    refresh();
}

void ChunkList::setSendToMidi (bool on)
{
    sendToMidiActive = on;
    // Switching on sends the selected chunk at once. Switching off sends nothing, because the flag
    // is checked first.
    sendSelected();
    refresh();
}

void ChunkList::sendSelected() const
{
    // sendToMidiActive is the global defined with MessageTable, so the message panel's edits also
    // resend while it is on.
    if (sendToMidiActive && hasSelection())
        MidiEventModel (chunkIds[(size_t)selectedRow]).send();
}
