/*
 * Tests ChunkList, the list of MIDI chunks, against a scripted dialog fixture and the database it
 * writes to. Each test starts from three chunks made in the constructor, of which only Drums/Fill
 * holds messages. The tests read the list back through its parallel arrays of categories, names
 * and ids. Row clicks, the new, duplicate, edit and delete actions and the send-to-MIDI switch are
 * called directly, and queued dialog answers stand in for the user's typing. The list reports each
 * chunk it shows through the callback it is built with, and the fixture records those ids in
 * shownChunks.
 */
#include "MidiEditorFixture.h"
#include "datastore/KeDatabase.h"
#include "workspace/midieditor/ChunkList.h"
#include "workspace/midieditor/MessageTable.h"

namespace
{
class ChunkListTest : public MidiEditorTest
{
protected:
    ChunkListTest()
    {
        // The chunks are made in an order unlike the sorted one, so the listing test shows the
        // sorting. The list member was built before these chunks existed, so the refresh() below
        // is what loads them.
        makeChunk ("Pads", "Intro");
        fill = makeChunk ("Drums", "Fill");
        makeChunk ("Drums", "Break");
        // The arguments are time, device, channel, message type and two data bytes, in the order
        // describeMessages prints them; this one is a note on, and the next line adds its note
        // off.
        MidiEventModel (fill).addMessage (0.0f, "Synth", 0, 144, 60, 100);
        MidiEventModel (fill).addMessage (0.5f, "Synth", 0, 128, 60, 0);
        list.refresh();
    }

    // Joins the parallel category and name arrays into "category/name" rows, in the list's own
    // order, so a whole listing can be compared in one line.
    juce::StringArray listed() const
    {
        juce::StringArray rows;
        for (int i = 0; i < list.chunkCount; ++i)
            rows.add (list.categories[(size_t)i] + "/" + list.chunkNames[(size_t)i]);
        return rows;
    }

    int fill = 0;
    std::vector<int> shownChunks;
    // Records every chunk id the list reports as shown; -1 means no chunk is shown.
    ChunkList list{[this] (int id) { shownChunks.push_back (id); }};
};
} // namespace

TEST_F (ChunkListTest, ChunksAreListedByCategoryThenName)
{
    EXPECT_EQ (listed(), juce::StringArray ({"Drums/Break", "Drums/Fill", "Pads/Intro"}));
    // Row 1 of the sorted list must map back to the Fill chunk's id, which shows that rows and ids
    // stay in step.
    EXPECT_EQ (list.chunkIds[1], fill);
    EXPECT_TRUE (shownChunks.empty()) << "nothing is shown before a click";
}

TEST_F (ChunkListTest, NewAsksAgainWithTheTypedTextsUntilTheNameIsFreeAndComplete)
{
    std::vector<juce::StringArray> prefilled;
    // Each queued answer fills the two fields (category, then name), presses button 1, OK, and
    // records what the prompt was prefilled with. The first answer leaves the name blank, the
    // second repeats an existing chunk and the third names a free one.
    dialogs.answerAlert (answerFields ({"Drums", ""}, 1, &prefilled));
    dialogs.answerAlert (answerFields ({"Drums", "Fill"}, 1, &prefilled));
    dialogs.answerAlert (answerFields ({"Drums", "Outro"}, 1, &prefilled));
    list.newChunk();

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Create new chunk:", "Name or category blank", "Create new chunk:",
                                                     "Chunk already exists", "Create new chunk:"}));
    EXPECT_EQ (dialogs.shown()[1].message, "Please specify both a name & category.");
    EXPECT_EQ (dialogs.shown()[3].message, "A chunk already exists with that name & category. Please try again.");
    // After a refused entry the prompt opens again with the texts just typed, not with blank
    // fields.
    EXPECT_EQ (prefilled, (std::vector<juce::StringArray>{{"", ""}, {"Drums", ""}, {"Drums", "Fill"}}));
    EXPECT_EQ (listed(), juce::StringArray ({"Drums/Break", "Drums/Fill", "Drums/Outro", "Pads/Intro"}));
    EXPECT_TRUE (MidiEventModel (list.chunkIds[2]).getMessages().empty());

    // Button 0 cancels, so no chunk is added.
    dialogs.answerAlert (answerFields ({"X", "Y"}, 0));
    list.newChunk();
    EXPECT_EQ (list.chunkCount, 4) << "cancelled";
}

TEST_F (ChunkListTest, DuplicateProposesACopyNameAsksAgainFromTheChunkAndCopiesTheMessages)
{
    list.rowClicked (1);
    std::vector<juce::StringArray> prefilled;
    std::vector<Dialogs::TextField> fields;
    // The first prompt is captured so its fields can be checked, and it is then answered with a
    // blank category.
    dialogs.answerAlert (
        [&] (Dialogs::AlertRequest& request)
        {
            fields = request.textFields;
            return answerFields ({"", "Fill (copy)"}, 1, &prefilled) (request);
        });
    dialogs.answerAlert (answerFields ({"Drums", "Break"}, 1, &prefilled));
    dialogs.answerAlert (answerFields ({"Drums", "Fill (copy)"}, 1, &prefilled));
    list.duplicateChunk();

    EXPECT_EQ (dialogs.titles()[0], "Enter category & name for the duplicate chunk:");
    EXPECT_EQ (dialogs.titles()[1], "Name or category blank");
    EXPECT_EQ (dialogs.titles()[3], "Chunk already exists");
    // Unlike New, every repeated prompt starts again from the chunk's category and the proposed
    // copy name, whatever was typed before.
    EXPECT_EQ (prefilled, (std::vector<juce::StringArray>{
                              {"Drums", "Fill (copy)"}, {"Drums", "Fill (copy)"}, {"Drums", "Fill (copy)"}}));
    ASSERT_EQ (fields.size(), 2u);
    EXPECT_EQ (fields[1].name, "Name");
    EXPECT_EQ (fields[1].focusOrder, 1) << "the name is typed first";

    EXPECT_EQ (listed(), juce::StringArray ({"Drums/Break", "Drums/Fill", "Drums/Fill (copy)", "Pads/Intro"}));
    EXPECT_EQ (describeMessages (list.chunkIds[2]), describeMessages (fill));
    EXPECT_EQ (describeMessages (fill).size(), 2);
}

TEST_F (ChunkListTest, EditRenamesInOneUndoStepAndAcceptsAnyText)
{
    list.rowClicked (1);
    std::vector<juce::StringArray> prefilled;
    dialogs.answerAlert (answerFields ({"Drums", "Break"}, 1, &prefilled)); // another chunk's name
    list.editChunk();

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Edit chunk category & name:"}));
    EXPECT_EQ (prefilled[0], juce::StringArray ({"Drums", "Fill"}));
    // Edit does not check for duplicates, so two rows now read Drums/Break.
    EXPECT_EQ (listed(), juce::StringArray ({"Drums/Break", "Drums/Break", "Pads/Intro"}));

    auto* db = KeDatabase::getInstance();
    auto top = db->execQuery ("SELECT Desc FROM UndoStack ORDER BY rowid DESC LIMIT 1");
    EXPECT_EQ (juce::String (top.fieldText (0).c_str()), "Edit Chunk Name");

    // A single undo restores the old category and name, which shows the rename was one undo step.
    ASSERT_TRUE (db->undo());
    EXPECT_EQ (MidiEventModel (fill).getDisplayName(), "Drums: Fill");
}

TEST_F (ChunkListTest, DeleteAsksWithTheNumberOfMemosThatSendTheChunk)
{
    auto* db = KeDatabase::getInstance();
    db->execDML ("INSERT INTO AudioFiles(Name, Path) VALUES('Song', 'Set/Song.wav')");
    db->execDML ("INSERT INTO LightShows(AudioFileID, Name) VALUES(1, 'Default lightshow')");
    // Two memo rows refer to the Fill chunk, one as its start event and one as its end event, so
    // the chunk counts as used in 2 places.
    for (auto* columns : {"StartMidiEventID", "EndMidiEventID"})
        db->execDML ("INSERT INTO ShowMemos(LightShowID, " + juce::String (columns) + ") VALUES(1, " +
                     juce::String (fill) + ")");

    list.rowClicked (1);
    // Declining the warning keeps all three chunks.
    dialogs.answerOkCancel (false);
    list.deleteChunk();
    ASSERT_EQ (dialogs.shown().size(), 1u);
    auto& box = dialogs.shown()[0];
    EXPECT_EQ (box.title, "Delete chunk...");
    EXPECT_EQ (box.message, "This chunk is used in 2 places!\n\nDo you really want to delete it?");
    EXPECT_EQ (box.buttons, juce::StringArray ({"Yes", "No"}));
    EXPECT_EQ (list.chunkCount, 3);

    // Break, in row 0, is used by no memo, so the other message is shown. After Break is deleted,
    // Fill moves up into the clicked row and is reported as shown.
    list.rowClicked (0);
    list.deleteChunk();
    EXPECT_EQ (dialogs.shown()[1].message, "This chunk is not used in any tracks. Do you want to delete it?");
    EXPECT_EQ (listed(), juce::StringArray ({"Drums/Fill", "Pads/Intro"}));
    EXPECT_EQ (shownChunks.back(), fill) << "the chunk that moved into the clicked row";
}

TEST_F (ChunkListTest, DeletingTheLastRowLeavesNoSelectionAndNoChunkShown)
{
    // Row 2, Pads/Intro, is the last row, so after the deletion no row is left at that index.
    list.rowClicked (2);
    list.deleteChunk();

    EXPECT_EQ (list.chunkCount, 2);
    EXPECT_EQ (list.selectedRow, -1);
    EXPECT_EQ (shownChunks.back(), -1);

    // With no selection, edit, delete and duplicate each show a warning. Switching send-to-MIDI on
    // sends nothing and shows no dialog.
    dialogs.clear();
    sendToMidiActive = true;
    list.editChunk();
    list.deleteChunk();
    list.duplicateChunk();
    list.setSendToMidi (true);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"No chunk selected", "No chunk selected", "No chunk selected"}));
    EXPECT_EQ (dialogs.shown()[0].message, "Please select a MIDI chunk first");
    EXPECT_EQ (list.chunkCount, 2);
    EXPECT_TRUE (bytesSent().isEmpty());
}

TEST_F (ChunkListTest, SendToMidiSendsTheClickedChunkOnlyAfterARowWasClicked)
{
    // This is a program change on channel 9. It is sent as c9 followed by one data byte, so its
    // second data value, 99, never appears.
    MidiEventModel (fill).addMessage (0.25f, "Drums", 9, 192, 5, 99);

    // The switch sets the shared flag at once, but bytes go out only for a chunk whose row was
    // clicked.
    list.setSendToMidi (true);
    EXPECT_TRUE (sendToMidiActive);
    EXPECT_TRUE (bytesSent().isEmpty()) << "no row clicked yet";

    list.rowClicked (1);
    EXPECT_EQ (bytesSent(),
               juce::StringArray ({"Drums: c9 05 @0.250", "Synth: 90 3c 64 @0.000", "Synth: 80 3c 00 @0.500"}));

    list.setSendToMidi (false);
    // Clicks made while the switch is off send nothing.
    list.rowClicked (1);
    EXPECT_EQ (bytesSent().size(), 3) << "off";

    // Switching on again resends the clicked chunk's three messages.
    list.setSendToMidi (true);
    EXPECT_EQ (bytesSent().size(), 6) << "switched on with a row clicked";
}
