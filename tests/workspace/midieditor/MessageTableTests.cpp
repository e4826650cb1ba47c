/*
 * Tests MessageTable, the editable table of one chunk's MIDI messages, through its cell clicks,
 * popup menus, text prompts and the new, copy, paste and delete actions. The fixture shows a chunk
 * holding a note on and its note off. Results are read back through describeMessages, which prints
 * device, time, channel, type and two data bytes, and through the table's columnTexts and
 * messageTypes arrays. A cell opens its editor only on a click in the row that was clicked last,
 * and the edit helper arranges that. Menus and prompts are answered by queued scripted results,
 * and bytesSent shows what reaches MIDI output while sendToMidiActive is set.
 */
#include "MidiEditorFixture.h"
#include "datastore/DbObserver.h"
#include "datastore/KeDatabase.h"
#include "workspace/midieditor/MessageTable.h"

namespace
{
using Kind = ScriptedDialogs::Kind;

class MessageTableTest : public MidiEditorTest
{
protected:
    MessageTableTest()
    {
        chunk = makeChunk ("Drums", "Fill");
        MidiEventModel (chunk).addMessage (0.0f, "Synth", 0, 144, 60, 100);
        MidiEventModel (chunk).addMessage (1.0f, "Synth", 0, 128, 60, 0);
        table.showChunk (chunk);
    }

    // Opens the cell's editor: a click that selects the row unless it was the last one clicked,
    // then the click that edits.
    bool edit (int row, int column)
    {
        // One click on a row other than the last clicked one only selects it and returns false;
        // the second click returns whether an editor was opened.
        if (table.lastClickedRow != row)
            table.cellClicked (row, column);

        return table.cellClicked (row, column);
    }

    int chunk = 0;
    MessageTable table;
};
} // namespace

TEST_F (MessageTableTest, MessagesWithoutADeviceAreListedLast)
{
    // Adds a program change whose device string is empty.
    MidiEventModel (chunk).addMessage (0.0f, "", 0, 192, 0, 0);
    table.refresh();

    ASSERT_EQ (table.rowCount, 3);
    // columnTexts is indexed by column, then by row. Column 1 holds devices and column 0 holds
    // times with two decimals. The device-less row comes last even though its time is 0.
    EXPECT_EQ (table.columnTexts[1], (std::vector<juce::String>{"Synth", "Synth", "-SELECT DEVICE-"}));
    EXPECT_EQ (table.columnTexts[0], (std::vector<juce::String>{"0.00", "1.00", "0.00"}));
}

TEST_F (MessageTableTest, TheFirstClickOnARowSelectsItAndTheNextOpensTheCellsEditor)
{
    // The first click only selects the row, so the call returns false and no dialog is shown.
    EXPECT_FALSE (table.cellClicked (0, MessageTable::channelColumn));
    EXPECT_TRUE (dialogs.shown().empty());

    // Menu item 10 stores channel 9 and is shown as "Ch 10", because the menu counts channels from
    // one and the stored value counts from zero.
    dialogs.answerPopupMenu (10);
    EXPECT_TRUE (table.cellClicked (0, MessageTable::channelColumn));
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].kind, Kind::popupMenu);
    EXPECT_EQ (describeMessages (chunk)[0], "Synth 0 9 144 60 100");
    EXPECT_EQ (table.columnTexts[2][0], "Ch 10");
}

TEST_F (MessageTableTest, EachMenuStoresItsChoiceAndADismissedMenuNothing)
{
    struct Case
    {
        int column;
        int choice;
        juce::String expected;
    };
    // The cases run in order on row 0 and build on each other. The data menus store one less than
    // the item id, so 8 gives 7 and 1 gives 0, and output item 1 picks the Drums device. Item 0 is
    // a dismissed menu: the message stays as it was, while edit still reports that an editor
    // opened.
    const Case cases[] = {
        {MessageTable::messageColumn, 176, "Synth 0 0 176 60 100"},
        {MessageTable::data1Column, 8, "Synth 0 0 176 7 100"},
        {MessageTable::data2Column, 1, "Synth 0 0 176 7 0"},
        {MessageTable::outputColumn, 1, "Drums 0 0 176 7 0"},
        {MessageTable::data1Column, 0, "Drums 0 0 176 7 0"},
    };

    for (auto& c : cases)
    {
        dialogs.answerPopupMenu (c.choice);
        EXPECT_TRUE (edit (0, c.column));
        EXPECT_EQ (describeMessages (chunk)[0], c.expected) << c.column << " " << c.choice;
    }
}

TEST_F (MessageTableTest, DataTwoOfAProgramChangeOpensNothing)
{
    // At 0.5 s this message sorts between the two Synth messages, into row 1.
    MidiEventModel (chunk).addMessage (0.5f, "Synth", 0, 192, 4, 0);
    table.refresh();
    ASSERT_EQ (table.messageTypes[1], 192);

    // A program change has one data byte, so its Data 2 cell opens no editor.
    EXPECT_FALSE (edit (1, MessageTable::data2Column));
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (MessageTableTest, ATypedTimeIsStoredOnlyWhenItIsANumberOfSecondsInRange)
{
    std::vector<juce::StringArray> shown;
    // The prompt for a message at time 0 is prefilled with "0", and typing 0.5 stores it.
    dialogs.answerAlert (answerFields ({"0.5"}, 1, &shown));
    EXPECT_TRUE (edit (0, MessageTable::timeColumn));
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0], juce::StringArray ({"0"}));
    EXPECT_EQ (dialogs.shown()[0].title, "Edit message time:");
    EXPECT_EQ (describeMessages (chunk)[0], "Synth 0.5 0 144 60 100");

    // Negative, non-numeric, above 10800 and empty texts each bring up the Invalid time alert and
    // keep the stored 0.5.
    for (auto* refused : {"-3", "abc", "20000", ""})
    {
        dialogs.clear();
        dialogs.answerAlert (answerFields ({refused}, 1));
        EXPECT_TRUE (edit (0, MessageTable::timeColumn));
        ASSERT_EQ (dialogs.titles(), juce::StringArray ({"Edit message time:", "Invalid time"})) << refused;
        EXPECT_EQ (dialogs.shown()[1].message, "Please enter a time in seconds from 0 to 10800.");
        EXPECT_EQ (describeMessages (chunk)[0], "Synth 0.5 0 144 60 100") << refused;
    }

    // Button 0 cancels even a valid time, but the click still counts as an opened editor.
    dialogs.answerAlert (answerFields ({"9"}, 0));
    EXPECT_TRUE (edit (0, MessageTable::timeColumn));
    EXPECT_EQ (describeMessages (chunk)[0], "Synth 0.5 0 144 60 100") << "cancelled";
}

TEST_F (MessageTableTest, TheTimeEditorTakesBackEveryTimeItShows)
{
    // Covers tiny values and the upper limit 10800 itself. The prefilled text must read as
    // juce::String prints the float, and accepting it unchanged must store exactly the same float
    // with no Invalid time alert.
    for (float time : {0.00001f, 0.000001f, 0.1f, 2.5f, 10800.0f})
    {
        // Each time gets its own one-message chunk, named after the time so that the chunks
        // differ.
        const int solo = makeChunk ("Solo", juce::String (time));
        MidiEventModel (solo).addMessage (time, "Synth", 0, 144, 60, 100);
        table.showChunk (solo);

        dialogs.clear();
        std::vector<juce::StringArray> shown;
        dialogs.answerAlert (
            [&shown] (Dialogs::AlertRequest& request)
            {
                shown.push_back ({request.textFields[0].text});
                return 1; // OK on the text as shown
            });
        EXPECT_TRUE (edit (0, MessageTable::timeColumn));

        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0][0], juce::String (time));
        EXPECT_EQ (dialogs.titles(), juce::StringArray ("Edit message time:")) << shown[0][0];
        EXPECT_EQ (MidiEventModel (solo).getMessages().at (0).getFloat ("Time"), time) << shown[0][0];
    }
}

TEST_F (MessageTableTest, AfterAnEditMovesAMessageTheNextClickEditsTheMessageShownInTheClickedRow)
{
    // The note on moves from the first row to the second.
    dialogs.answerAlert (answerFields ({"2"}, 1));
    // Moving the note on to 2 s sorts it below the note off, and the last clicked row follows it
    // to row 1.
    ASSERT_TRUE (edit (0, MessageTable::timeColumn));
    EXPECT_EQ (table.lastClickedRow, 1);
    EXPECT_EQ (table.messageTypes[1], 144);

    // One click edits the note on where it stands now.
    dialogs.answerPopupMenu (3);
    // Menu item 3 stores channel 2 on the note on, which now comes second in describeMessages.
    EXPECT_TRUE (table.cellClicked (1, MessageTable::channelColumn));
    EXPECT_EQ (describeMessages (chunk), juce::StringArray ({"Synth 1 0 128 60 0", "Synth 2 2 144 60 100"}));

    // The note off now in the first row was never clicked: one click only selects it.
    dialogs.clear();
    EXPECT_FALSE (table.cellClicked (0, MessageTable::channelColumn));
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (MessageTableTest, ADeviceForAllMessagesOfTheChunkAsksFirstAndNoChangesAndReloadsNothing)
{
    dialogs.answerPopupMenu (MessageTable::allInChunkBase); // "Drums"
    // Declining the warning makes the click return false and changes nothing.
    dialogs.answerOkCancel (false);
    MidiEventModel (chunk).addMessage (3.0f, "Synth", 0, 144, 61, 1); // behind the table's back
    EXPECT_FALSE (edit (0, MessageTable::outputColumn));

    ASSERT_EQ (dialogs.shown().size(), 2u);
    auto& box = dialogs.shown()[1];
    EXPECT_EQ (box.kind, Kind::okCancel);
    EXPECT_EQ (box.icon, Dialogs::Icon::warning);
    EXPECT_EQ (box.title, "Warning");
    EXPECT_EQ (box.message, "This will change the MIDI device for ALL messages in this chunk. Continue?");
    EXPECT_EQ (box.buttons, juce::StringArray ({"Yes", "No"}));
    // The table keeps its two rows, so it was not reloaded after the declined change.
    EXPECT_EQ (table.rowCount, 2) << "not reloaded";
    EXPECT_FALSE (describeMessages (chunk).joinIntoString (",").contains ("Drums"));

    // Row 0 is still the last clicked row, so one click opens the menu. Once the change is
    // confirmed the table reloads, and all three messages get the Drums device, including the one
    // the table had not shown.
    dialogs.answerPopupMenu (MessageTable::allInChunkBase);
    dialogs.answerOkCancel (true);
    EXPECT_TRUE (table.cellClicked (0, MessageTable::outputColumn));
    EXPECT_EQ (table.rowCount, 3);
    EXPECT_EQ (describeMessages (chunk),
               juce::StringArray ({"Drums 0 0 144 60 100", "Drums 1 0 128 60 0", "Drums 3 0 144 61 1"}));
}

TEST_F (MessageTableTest, ADeviceForAChunksCategoryIsOneTransactionAndOneUndoStep)
{
    const int sameCategory = makeChunk ("Drums", "Break");
    const int otherCategory = makeChunk ("drums", "Intro"); // compared exactly
    MidiEventModel (sameCategory).addMessage (0.0f, "", 0, 192, 1, 0);
    MidiEventModel (otherCategory).addMessage (0.0f, "Synth", 0, 192, 1, 0);

    // Collects the table name from each database change notification.
    struct Counter : DbObserver
    {
        void databaseChanged (const char* table, int, int) override { tables.add (table); }
        juce::StringArray tables;
    } heard;
    KeDatabase::getInstance()->addObserver (&heard);

    // Chooses Drums for every chunk whose category is exactly "Drums", so chunk and sameCategory
    // change but the "drums" chunk does not.
    dialogs.answerPopupMenu (MessageTable::allInCategoryBase);
    dialogs.answerOkCancel (true);
    EXPECT_TRUE (edit (0, MessageTable::outputColumn));
    KeDatabase::getInstance()->removeObserver (&heard);

    EXPECT_EQ (dialogs.shown()[1].message,
               "This will change the MIDI device for ALL MIDI chunks in this category. Continue?");
    EXPECT_EQ (describeMessages (chunk), juce::StringArray ({"Drums 0 0 144 60 100", "Drums 1 0 128 60 0"}));
    EXPECT_EQ (describeMessages (sameCategory), juce::StringArray ({"Drums 0 0 192 1 0"}));
    EXPECT_EQ (describeMessages (otherCategory), juce::StringArray ({"Synth 0 0 192 1 0"}));
    // All the writes reach observers as a single MidiMessages notification.
    EXPECT_EQ (heard.tables, juce::StringArray ({"MidiMessages"})) << "three writes held and told once";

    // One undo restores every chunk, including the empty device of sameCategory.
    ASSERT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_EQ (describeMessages (chunk), juce::StringArray ({"Synth 0 0 144 60 100", "Synth 1 0 128 60 0"}));
    EXPECT_EQ (describeMessages (sameCategory), juce::StringArray ({" 0 0 192 1 0"}));
}

TEST_F (MessageTableTest, ADeviceForAllChunksReachesEveryCategory)
{
    const int other = makeChunk ("Pads", "Intro");
    MidiEventModel (other).addMessage (0.0f, "Synth", 0, 192, 1, 0);

    // Editing row 1, the note off, reaches chunks of any category, including Pads/Intro.
    dialogs.answerPopupMenu (MessageTable::allChunksBase);
    dialogs.answerOkCancel (true);
    EXPECT_TRUE (edit (1, MessageTable::outputColumn));
    EXPECT_EQ (dialogs.shown()[1].message, "This will change the MIDI device for ALL your MIDI chunks. Continue?");
    EXPECT_EQ (describeMessages (other), juce::StringArray ({"Drums 0 0 192 1 0"}));
    EXPECT_EQ (describeMessages (chunk), juce::StringArray ({"Drums 0 0 144 60 100", "Drums 1 0 128 60 0"}));
}

TEST_F (MessageTableTest, NewAddsAProgramChangeWithoutDeviceAndNothingWithoutAChunk)
{
    // A new message is a program change at time 0 with no device and zero data, and it is listed
    // last.
    table.newMessage();
    ASSERT_EQ (table.rowCount, 3);
    EXPECT_EQ (describeMessages (chunk)[2], " 0 0 192 0 0");

    // A table that shows no chunk ignores New and Paste, even with a copied message, and shows no
    // dialog.
    MessageTable noChunk;
    noChunk.refresh();
    noChunk.newMessage();
    midiMessageCopied = true;
    noChunk.pasteMessage();
    EXPECT_EQ (MidiEventModel (chunk).getMessages().size(), 3u);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (MessageTableTest, CopyTakesTheFirstSelectedRowAndPasteAddsItToTheChunkShownThen)
{
    // Paste before any copy shows an info box.
    table.pasteMessage();
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Nothing to paste"}));
    EXPECT_EQ (dialogs.shown()[0].message, "Please copy a MIDI message first");
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::info);

    // Only the first row of each selection is copied. {1, 0} copies the note off, and {0, 1} then
    // replaces it with the note on.
    table.copyMessage ({1, 0});
    table.copyMessage ({0, 1});
    EXPECT_TRUE (midiMessageCopied);

    const int other = makeChunk ("Pads", "Intro");
    // Paste goes into whichever chunk is shown when it runs, and the table reloads to one row.
    table.showChunk (other);
    table.pasteMessage();
    EXPECT_EQ (describeMessages (other), juce::StringArray ({"Synth 0 0 144 60 100"}));
    EXPECT_EQ (table.rowCount, 1);
}

TEST_F (MessageTableTest, DeleteRemovesEverySelectedRowAndAsksForASelectionFirst)
{
    // Both delete and copy refuse an empty selection with the same warning.
    table.deleteMessages ({});
    table.copyMessage ({});
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Nothing selected", "Nothing selected"}));
    EXPECT_EQ (dialogs.shown()[0].message, "Please select a MIDI message first");

    // Every listed row is removed, which leaves the chunk empty.
    table.deleteMessages ({0, 1});
    EXPECT_EQ (table.rowCount, 0);
    EXPECT_TRUE (describeMessages (chunk).isEmpty());
}

TEST_F (MessageTableTest, WhileSendToMidiIsOnEachChangeSendsTheChunkAndBytesOutOfRangeAreNotSent)
{
    // A Data 1 of 200 does not fit a MIDI data byte, so this message is left out of what is sent.
    MidiEventModel (chunk).addMessage (0.25f, "Drums", 9, 144, 200, 100); // from an old library
    table.refresh();

    dialogs.answerPopupMenu (5); // channel 5 for the note on
    ASSERT_TRUE (edit (0, MessageTable::channelColumn));
    // Nothing is sent while the flag is off, although the channel was stored.
    EXPECT_TRUE (bytesSent().isEmpty()) << "off";

    sendToMidiActive = true;
    // The dismissed menu leaves the message as it was. The sent status 94 carries channel 4 from
    // the first edit (menu item 5), and the out-of-range Drums message is not among the sent
    // lines.
    dialogs.answerPopupMenu (0);
    ASSERT_TRUE (table.cellClicked (0, MessageTable::channelColumn));
    EXPECT_EQ (bytesSent(), juce::StringArray ({"Synth: 94 3c 64 @0.000", "Synth: 80 3c 00 @1.000"}));
}

TEST_F (MessageTableTest, DeleteAndPasteWhileSendToMidiIsOnSendWhatTheChunkHoldsThen)
{
    // Returns only the lines sent after the first `from` ones.
    auto sentSince = [this] (int from)
    {
        auto lines = bytesSent();
        lines.removeRange (0, from);
        return lines;
    };

    sendToMidiActive = true;
    table.copyMessage ({0});
    EXPECT_TRUE (bytesSent().isEmpty()) << "a copy changes nothing";

    // After a delete the whole remaining chunk is sent, which here is just the note off.
    table.deleteMessages ({0});
    EXPECT_EQ (bytesSent(), juce::StringArray ({"Synth: 80 3c 00 @1.000"})) << "only what is left";

    const int before = bytesSent().size();
    // Paste adds the copied note on back and sends both messages.
    table.pasteMessage();
    EXPECT_EQ (sentSince (before), juce::StringArray ({"Synth: 90 3c 64 @0.000", "Synth: 80 3c 00 @1.000"}));

    // Deleting the last message leaves nothing to send.
    const int beforeEmpty = bytesSent().size();
    table.deleteMessages ({0, 1});
    EXPECT_TRUE (sentSince (beforeEmpty).isEmpty());

    sendToMidiActive = false;
    table.pasteMessage();
    EXPECT_EQ (bytesSent().size(), beforeEmpty) << "off";
}
