/*
 * Keeps a MIDI chunk and its messages in the database through the shared KeDatabase instance.
 * create or bindIfExists sets the inherited id, and every other method reads or writes the
 * MidiMessages rows keyed by that id. All message reads append sendingOrder, so getMessages,
 * getMessageData and send see the same sequence. copyMessagesFrom rebuilds a chunk's list by
 * reading, deleting, then adding again, and deleteChunk wraps its delete in one undoable action.
 */
#include "MidiEventModel.h"

#include "KeDatabase.h"
#include "MidiChunkSink.h"
#include "SqlText.h"

namespace
{
// The CASE gives rows with an empty OutDevice 1 and all others 0, so device-less messages sort
// after every addressed one; ties then fall to time, device, channel and message.
const char* const sendingOrder = " ORDER BY CASE OutDevice WHEN '' THEN 1 ELSE 0 END, Time,OutDevice,Channel,Message";
} // namespace

void MidiEventModel::create (const juce::String& category, const juce::String& name)
{
    auto* db = KeDatabase::getInstance();
    // insertRow gives the new row's id; a value of 0 or less is treated as a failed insert.
    const int newId = db->insertRow ("INSERT INTO MidiEvents(Name, Category) VALUES(?,?)",
                                     {storedTextValue (name), storedTextValue (category)});

    // A failed insert must not bind the record to an earlier row.
    if (newId <= 0)
        return;

    id = newId;
    // Listeners of MidiEvents hear of the row only once the record is bound to it.
    db->notify ("MidiEvents", id, 0);
}

bool MidiEventModel::exists (const juce::String& category, const juce::String& name)
{
    // Both texts are bound in their stored form, so a name typed with backslashes matches the one
    // saved with slashes.
    return KeDatabase::getInstance()
        ->execQuery ("SELECT MidiEventID FROM MidiEvents WHERE Category=? AND Name=?",
                     {storedTextValue (category), storedTextValue (name)})
        .hasRow();
}

bool MidiEventModel::bindIfExists (int chunkId)
{
    // On no row the record keeps whatever id it had and false is returned.
    auto query = KeDatabase::getInstance()->execQuery ("SELECT MidiEventID FROM MidiEvents WHERE MidiEventID=" +
                                                       juce::String (chunkId));
    if (!query.hasRow())
        return false;

    // Column 0 of the row, which equals chunkId when the row exists.
    id = firstIntOf (query);
    return true;
}

juce::String MidiEventModel::getDisplayName() const
{
    // Category "Drums" and name "Intro" give "Drums: Intro".
    return getString ("Category") + ": " + getString ("Name");
}

std::vector<MidiMessageModel> MidiEventModel::getMessages() const
{
    // One record per message row of this chunk, in sendingOrder.
    return KeDatabase::getInstance()->listOf<MidiMessageModel> (
        "SELECT MidiMessageID FROM MidiMessages WHERE MidiEventID=" + juce::String (id) + sendingOrder);
}

std::vector<MidiChunkMessage> MidiEventModel::getMessageData() const
{
    std::vector<MidiChunkMessage> messages;

    // One statement for the whole chunk: a memo's chunk is sent from the show's timer.
    KeDatabase::getInstance()->forEachRow (
        "SELECT OutDevice, Time, Channel, Message, Data1, Data2 FROM MidiMessages WHERE MidiEventID=" +
            juce::String (id) + sendingOrder,
        {},
        [&messages] (const CppSQLite3Query& row)
        {
            // The RowReading helpers read NULL as empty text or 0, so a partly filled row still
            // gives a message.
            MidiChunkMessage m;
            m.outDevice = textAt (row, 0);
            // floatAt narrows to float first, so a stored 0.1 comes back as the float nearest 0.1,
            // widened to double.
            m.time = (double)floatAt (row, 1);
            m.channel = intAt (row, 2);
            m.message = intAt (row, 3);
            m.data1 = intAt (row, 4);
            m.data2 = intAt (row, 5);
            messages.push_back (m);
        });

    return messages;
}

void MidiEventModel::addMessage (float time, const juce::String& outDevice, int channel, int message, int data1,
                                 int data2)
{
    // Only the device name is bound; the numbers go into the SQL text, the time with six decimals,
    // so 1.5 is written 1.500000 whatever the C locale.
    KeDatabase::getInstance()->execQuery (
        "INSERT INTO MidiMessages(MidiEventID,Time,OutDevice,Channel,Message,Data1,Data2) VALUES(" + juce::String (id) +
            "," + formatSixDecimals (time) + ",?," + juce::String (channel) + "," + juce::String (message) + "," +
            juce::String (data1) + "," + juce::String (data2) + ")",
        {storedTextValue (outDevice)});
}

void MidiEventModel::deleteAllMessages()
{
    // Removes every message of the chunk; the MidiEvents row stays.
    KeDatabase::getInstance()->execQuery ("DELETE FROM MidiMessages WHERE MidiEventID=" + juce::String (id));
}

void MidiEventModel::copyMessagesFrom (const MidiEventModel& source)
{
    // Read first: copying a chunk onto itself must not lose its messages.
    const auto messages = source.getMessages();
    // A snapshot of plain values in the order of addMessage's parameters.
    std::vector<std::tuple<float, juce::String, int, int, int, int>> copies;
    for (auto& m : messages)
        copies.emplace_back (m.getFloat ("Time"), m.getString ("OutDevice"), m.getInt ("Channel"), m.getInt ("Message"),
                             m.getInt ("Data1"), m.getInt ("Data2"));

    deleteAllMessages();

    // Each copy is its own INSERT, so the copies get new message ids.
    for (auto& [time, device, channel, message, data1, data2] : copies)
        addMessage (time, device, channel, message, data1, data2);
}

void MidiEventModel::duplicateAs (int sourceChunkId, const juce::String& category, const juce::String& name)
{
    create (category, name);

    // Copies only when the record ends up bound; an unbound record whose insert failed stays at 0
    // and copies nothing.
    if (id > 0)
        copyMessagesFrom (MidiEventModel (sourceChunkId));
}

int MidiEventModel::getUseCount() const
{
    // Counts memo rows that name the chunk at either end; a memo using it for both start and end
    // is one row and counts once. A query with no row reads as 0.
    return firstIntOf (KeDatabase::getInstance()->execQuery (
        "SELECT COUNT(ShowMemoID) FROM ShowMemos WHERE StartMidiEventID=" + juce::String (id) +
        " OR EndMidiEventID=" + juce::String (id)));
}

void MidiEventModel::deleteChunk()
{
    auto* db = KeDatabase::getInstance();
    // The begin and end calls make this delete, with whatever it removes, one undo step.
    db->beginUndoableAction ("Delete MIDI Chunk");
    // The foreign key removes the messages after their chunk: only then does the undo log
    // keep them, so that an undo of the deletion brings them back.
    db->execQuery ("DELETE FROM MidiEvents WHERE MidiEventID=" + juce::String (id));
    db->endUndoableAction();
}

void MidiEventModel::send() const
{
    // Without a sink nothing is read from the database or sent.
    auto* sink = getMidiChunkSink();
    if (sink == nullptr)
        return;

    // Read once, so the buffers are built and sent with the same rate.
    const double rate = sink->getPositionSampleRate();
    sink->sendBuffers (buildMidiBuffers (getMessageData(), rate), rate);
}
