/*
 * Tests MidiEventModel, a stored MIDI chunk with a category, a name and a list of messages,
 * against a fresh library opened for each test. Tests create chunks through the model and add
 * audio files, light shows and memos with raw SQL. They check results through the model, through
 * raw queries and through the database's undo stack. Sending goes through a global MidiChunkSink:
 * RecordingSink installs itself for its lifetime and keeps every buffer set and rate it is handed.
 * The fixture's dialogs helper confirms that no error box appeared.
 */
#include "LibraryFixture.h"
#include "datastore/KeDatabase.h"
#include "datastore/MidiChunkSink.h"
#include "datastore/MidiEventModel.h"

namespace
{
class MidiEventModelTest : public LibraryFixture
{
protected:
    MidiEventModelTest() { openFreshLibrary(); }

    MidiEventModel makeChunk (const juce::String& category, const juce::String& name)
    {
        MidiEventModel chunk;
        chunk.create (category, name);
        // A positive id shows the insert succeeded and that the returned model is bound to the new
        // row.
        EXPECT_GT (chunk.getId(), 0);
        return chunk;
    }

    // Each message as "device time channel message data1 data2", in the order given.
    static juce::StringArray describe (const std::vector<MidiMessageModel>& messages)
    {
        juce::StringArray lines;
        // The float time goes through juce::String, so 1.0f prints as "1" and 0.5f as "0.5", which
        // the expected strings rely on.
        for (auto& m : messages)
            lines.add (m.getString ("OutDevice") + " " + juce::String (m.getFloat ("Time")) + " " +
                       juce::String (m.getInt ("Channel")) + " " + juce::String (m.getInt ("Message")) + " " +
                       juce::String (m.getInt ("Data1")) + " " + juce::String (m.getInt ("Data2")));
        return lines;
    }

    // A track with a light show, so that memos can refer to chunks.
    int makeLightShow()
    {
        // On the fresh library the first AudioFiles row gets id 1, which the light show refers to,
        // and the light show also gets id 1, which is returned without a query.
        runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES('Song', 'Set/Song.wav');"
                        "INSERT INTO LightShows(AudioFileID, Name) VALUES(1, 'Default lightshow');");
        return 1;
    }
};

// While it exists, this is the installed sink: it reports 48000 Hz as its position rate and keeps
// each buffer set sent together with the rate passed.
struct RecordingSink : MidiChunkSink
{
    RecordingSink() { setMidiChunkSink (this); }
    // Uninstalls itself so no later send reaches a destroyed object.
    ~RecordingSink() override { setMidiChunkSink (nullptr); }

    double getPositionSampleRate() const override { return 48000.0; }
    void sendBuffers (const MidiBuffersByDevice& buffers, double rate) override
    {
        sent.push_back (buffers);
        rates.push_back (rate);
    }

    std::vector<MidiBuffersByDevice> sent;
    std::vector<double> rates;
};

// Renders each event as "position: hex bytes", for example "0: 90 3c 64" for 144, 60, 100 at
// sample 0.
juce::StringArray eventsOf (const juce::MidiBuffer& buffer)
{
    juce::StringArray events;
    for (const auto metadata : buffer)
        events.add (juce::String (metadata.samplePosition) + ": " +
                    juce::String::toHexString (metadata.data, metadata.numBytes));
    return events;
}
} // namespace

TEST_F (MidiEventModelTest, CreateBindsTheChunkAndItsDisplayNameIsCategoryAndName)
{
    auto chunk = makeChunk ("Drums", "Fill");

    EXPECT_EQ (chunk.getDisplayName(), "Drums: Fill");
    EXPECT_TRUE (MidiEventModel::exists ("Drums", "Fill"));
    // Lookup is case-sensitive: "fill" does not match the stored "Fill".
    EXPECT_FALSE (MidiEventModel::exists ("Drums", "fill"));

    MidiEventModel other;
    EXPECT_TRUE (other.bindIfExists (chunk.getId()));
    EXPECT_EQ (other.getId(), chunk.getId());
    // Only one chunk exists, so the next id has no row and binding it fails.
    EXPECT_FALSE (MidiEventModel().bindIfExists (chunk.getId() + 1));
}

TEST_F (MidiEventModelTest, MessagesComeInSendingOrderWithThoseWithoutDeviceLast)
{
    auto chunk = makeChunk ("Pads", "Intro");
    // Messages are added out of order so that getMessages must sort them rather than return
    // insertion order.
    chunk.addMessage (0.0f, "", 0, 192, 1, 0);
    chunk.addMessage (2.0f, "Synth", 1, 144, 60, 100);
    chunk.addMessage (1.0f, "Synth", 0, 176, 7, 90);
    chunk.addMessage (1.0f, "Drums", 9, 144, 36, 127);
    chunk.addMessage (1.0f, "Synth", 0, 144, 62, 80);
    chunk.addMessage (0.5f, "Rock'n'Roll Box", 0, 192, 4, 0);

    // Messages are ordered by time, then device (Drums before Synth at 1 s), then status type (144
    // before 176 though 176 was added first). The message with an empty device comes last despite
    // its time of 0. The apostrophes show quotes survive storage.
    EXPECT_EQ (describe (chunk.getMessages()),
               juce::StringArray ({"Rock'n'Roll Box 0.5 0 192 4 0", "Drums 1 9 144 36 127", "Synth 1 0 144 62 80",
                                   "Synth 1 0 176 7 90", "Synth 2 1 144 60 100", " 0 0 192 1 0"}));
}

TEST_F (MidiEventModelTest, DuplicateMakesANewChunkWithEqualMessagesAndLeavesTheSource)
{
    auto source = makeChunk ("Drums", "Fill");
    for (int i = 0; i < 5; ++i)
        source.addMessage (0.25f * (float)i, "Drums", 9, 144, 36 + i, 100);
    const auto before = describe (source.getMessages());

    MidiEventModel copy;
    copy.duplicateAs (source.getId(), "Drums", "Fill 2");

    // The copy is a new row, so its id is above the source's.
    ASSERT_GT (copy.getId(), source.getId());
    EXPECT_EQ (copy.getDisplayName(), "Drums: Fill 2");
    // Comparing described lists checks time, device, channel and every byte of all five messages,
    // in order, for both chunks.
    EXPECT_EQ (describe (copy.getMessages()), before);
    EXPECT_EQ (describe (source.getMessages()), before);
}

TEST_F (MidiEventModelTest, UseCountCountsMemosThatSendTheChunkAtStartOrEnd)
{
    auto chunk = makeChunk ("FX", "Hit");
    makeLightShow();
    const auto id = std::to_string (chunk.getId());
    // Memo 1 sends the chunk at start only, memo 2 at start and end, memo 3 sends nothing. The
    // expected count of 2 shows a memo using the chunk twice is counted once.
    runSql (dbFile,
            "INSERT INTO ShowMemos(LightShowID, MemoTime, StartMidiEventID) VALUES(1, 1.0, " + id +
                ");"
                "INSERT INTO ShowMemos(LightShowID, MemoTime, StartMidiEventID, EndMidiEventID) VALUES(1, 2.0, " +
                id + ", " + id +
                ");"
                "INSERT INTO ShowMemos(LightShowID, MemoTime) VALUES(1, 3.0);");

    EXPECT_EQ (chunk.getUseCount(), 2);
}

TEST_F (MidiEventModelTest, DeletingAChunkClearsTheMemosReferencesAndIsOneUndoStep)
{
    auto chunk = makeChunk ("FX", "Hit");
    chunk.addMessage (0.0f, "Synth", 0, 144, 60, 100);
    makeLightShow();
    const auto id = std::to_string (chunk.getId());
    runSql (dbFile, "INSERT INTO ShowMemos(LightShowID, MemoTime, StartMidiEventID, EndMidiEventID) VALUES(1, 2.0, " +
                        id + ", " + id + ");");

    chunk.deleteChunk();

    EXPECT_FALSE (MidiEventModel::exists ("FX", "Hit"));
    // The memo survives with both references set to NULL rather than being removed with the chunk.
    EXPECT_EQ (rows ("SELECT StartMidiEventID, EndMidiEventID FROM ShowMemos"), (Rows{{"NULL", "NULL"}}));
    EXPECT_TRUE (rows ("SELECT * FROM MidiMessages").empty());

    // The newest UndoStack row, by highest rowid, must carry the chunk deletion's description.
    auto top = KeDatabase::getInstance()->execQuery (
        "SELECT Desc FROM UndoStack WHERE rowid = (SELECT MAX(rowid) FROM UndoStack)");
    ASSERT_TRUE (top.hasRow());
    EXPECT_EQ (top.fieldText (0), "Delete MIDI Chunk");
}

TEST_F (MidiEventModelTest, UndoingAChunkDeletionBringsBackItsMessagesAndRedoTakesThemAgain)
{
    auto other = makeChunk ("Pads", "Intro");
    other.addMessage (1.0f, "Synth", 1, 192, 5, 0);
    auto chunk = makeChunk ("FX", "Hit");
    chunk.addMessage (0.0f, "Synth", 0, 144, 60, 100);
    chunk.addMessage (0.5f, "Synth", 0, 128, 60, 0);
    chunk.addMessage (0.5f, "Lights", 3, 176, 7, 127);
    makeLightShow();
    const auto id = std::to_string (chunk.getId());
    runSql (dbFile, "INSERT INTO ShowMemos(LightShowID, MemoTime, StartMidiEventID, EndMidiEventID) VALUES(1, 2.0, " +
                        id + ", " + id + ");");

    // Message ids are nobody's reference: a message comes back equal, under any id. The
    // messages from 1.5 s on are added after the deletion.
    const std::string messagesSql = "SELECT MidiEventID, Time, OutDevice, Channel, Message, Data1, Data2 FROM "
                                    "MidiMessages WHERE Time < 1.5 ORDER BY MidiEventID, Time, OutDevice";
    // messagesSql leaves out MidiMessageID, so ids do not matter in the comparison. before holds
    // four rows: the other chunk's message at 1.0 s and this chunk's three.
    const auto before = rows (messagesSql);
    const auto memosBefore = rows ("SELECT * FROM ShowMemos");
    auto* database = KeDatabase::getInstance();
    // With the history cleared, any undo below can only act on steps recorded from here on.
    database->clearUndoHistory();

    // A single message's deletion is an edit of the chunk, which is not undone.
    other.addMessage (3.0f, "Synth", 1, 192, 7, 0);
    // Deletes the message just added, the last in sending order because its time is the latest.
    MidiMessageModel (other.getMessages().back().getId()).deleteRow();
    // Adding and deleting a single message pushed nothing, so undo has nothing to do and returns
    // false.
    EXPECT_FALSE (database->undo());

    chunk.deleteChunk();
    const auto after = rows (messagesSql);
    // Only the other chunk's message at 1.0 s remains below 1.5 s.
    ASSERT_EQ (after.size(), 1u);

    // A message added since takes the id of one of the deleted ones.
    other.addMessage (2.0f, "Synth", 1, 192, 6, 0);
    // MidiMessages has no AUTOINCREMENT, so SQLite gives a new row the highest remaining id plus
    // one. Ids 2 to 4 held the deleted chunk's messages and 5 was deleted earlier, so with only id
    // 1 left the new row gets 2, which undo must work around.
    ASSERT_EQ (rows ("SELECT COUNT(*) FROM MidiMessages WHERE MidiMessageID = 2"), (Rows{{"1"}}));

    // Two rounds show undo and redo can each be repeated, not just applied once.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (database->undo());
        EXPECT_EQ (rows (messagesSql), before);
        EXPECT_EQ (rows ("SELECT * FROM ShowMemos"), memosBefore);
        // The model keeps its id across the deletion, and after undo it finds all three messages
        // again.
        EXPECT_EQ (chunk.getMessages().size(), 3u);

        ASSERT_TRUE (database->redo());
        EXPECT_EQ (rows (messagesSql), after);
        EXPECT_FALSE (MidiEventModel::exists ("FX", "Hit"));
    }
    // Neither undo nor redo raised an error box despite the id clash at 2.
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}

TEST_F (MidiEventModelTest, AllChunksAreListedByCategoryThenName)
{
    makeChunk ("Pads", "Intro");
    makeChunk ("Drums", "Fill");
    makeChunk ("Drums", "Break");

    juce::StringArray names;
    // The list is sorted by category then name, not by creation order.
    for (auto& chunk : KeDatabase::getInstance()->getAllMidiEvents())
        names.add (chunk.getDisplayName());

    EXPECT_EQ (names, juce::StringArray ({"Drums: Break", "Drums: Fill", "Pads: Intro"}));

    KeDatabase::getInstance()->close();
    // With the database closed the list is empty and no error box is shown.
    EXPECT_TRUE (KeDatabase::getInstance()->getAllMidiEvents().empty());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (MidiEventModelTest, SendBuildsOneBufferPerDeviceAtTheMessagesSamplePositions)
{
    auto chunk = makeChunk ("Song", "Start");
    chunk.addMessage (0.0f, "Synth", 0, 144, 60, 100);
    chunk.addMessage (0.5f, "Synth", 0, 128, 60, 64);
    chunk.addMessage (0.25f, "Drums", 9, 192, 5, 99);
    chunk.addMessage (0.0f, "", 0, 144, 1, 1);
    chunk.addMessage (0.0f, "Synth", 16, 144, 61, 100); // no such channel: left out

    RecordingSink sink;
    // send takes the position rate from the installed sink: 0.5 s gives 24000 and 0.25 s gives
    // 12000 at 48000 Hz.
    chunk.send();

    ASSERT_EQ (sink.sent.size(), 1u);
    auto& buffers = sink.sent[0];
    EXPECT_EQ (sink.rates[0], 48000.0);
    // The channel-16 note is dropped, leaving Synth two events. Drums gets 192 plus channel 9 with
    // only data1, "c9 05".
    EXPECT_EQ (eventsOf (buffers["Synth"]), juce::StringArray ({"0: 90 3c 64", "24000: 80 3c 40"}));
    EXPECT_EQ (eventsOf (buffers["Drums"]), juce::StringArray ({"12000: c9 05"}));
}

TEST_F (MidiEventModelTest, SendWithoutAnInstalledServerDoesNothing)
{
    auto chunk = makeChunk ("Song", "Start");
    chunk.addMessage (0.0f, "Synth", 0, 144, 60, 100);

    // No RecordingSink is alive, so no sink is installed, and send must return quietly without an
    // error box.
    chunk.send();

    EXPECT_TRUE (dialogs.shown().empty());
}
