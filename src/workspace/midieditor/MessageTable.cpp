/*
 * Keeps one chunk's messages as parallel vectors plus per-column display texts, rebuilt by refresh
 * from the database. A second click on a row opens a popup or a box for that column; the toolbar
 * actions add, delete, copy and paste messages. Popup item ids carry the choice. Channels and 0 to
 * 127 values use value + 1, message types use the type itself, and output devices use index + 1 or
 * a "for all" base plus the index. The copy buffer and the send flag are globals, and edits,
 * deletes and pastes resend the chunk while the flag is on.
 */
#include "workspace/midieditor/MessageTable.h"

#include "datastore/KeDatabase.h"
#include "datastore/MidiEventModel.h"
#include "platform/Dialogs.h"
#include "platform/MidiPorts.h"
#include "workspace/midieditor/MidiMessageTexts.h"

// Set by ChunkList::setSendToMidi and read here and in ChunkList.
bool sendToMidiActive = false;
// Stays false until the first copy, so paste can tell an empty buffer from a copied message.
bool midiMessageCopied = false;
// Global, so a message copied in one chunk can be pasted into another.
MidiChunkMessage copiedMidiMessage;

namespace
{
using namespace MidiType;

// Row menu ids 1 to 999 name a device; the "for all" ranges start at 1001.
constexpr int maxListedDevices = 999;

// Reads a message's stored fields into a plain value, used both for the row texts and as the copy
// buffer.
MidiChunkMessage readMessage (const MidiMessageModel& m)
{
    MidiChunkMessage values;
    values.outDevice = m.getString ("OutDevice");
    values.time = m.getFloat ("Time");
    values.channel = m.getInt ("Channel");
    values.message = m.getInt ("Message");
    values.data1 = m.getInt ("Data1");
    values.data2 = m.getInt ("Data2");
    return values;
}

// 128 items for the values 0 to 127, ids value + 1.
void addValueItems (juce::PopupMenu& menu, const juce::String& header, int current,
                    const std::function<juce::String (int)>& textOf)
{
    // An empty header, as the default Data 2 menu passes, adds no section header.
    if (header.isNotEmpty())
        menu.addSectionHeader (header);

    for (int value = 0; value < 128; ++value)
        menu.addItem (value + 1, textOf (value), true, value == current);
}

juce::String plainNumber (int value)
{
    return juce::String (value);
}

void showNothingSelected()
{
    dialogs().showMessageBox (Dialogs::Icon::info, "Nothing selected", "Please select a MIDI message first");
}
} // namespace

void MessageTable::refresh()
{
    // Everything is cleared first, so with no chunk (id below 0) the table shows no rows.
    for (auto& texts : columnTexts)
        texts.clear();

    messageIds.clear();
    times.clear();
    outDevices.clear();
    channels.clear();
    messageTypes.clear();
    data1Values.clear();
    data2Values.clear();
    rowCount = 0;
    // Reset here, then set again below only if the last clicked message is still in the chunk.
    lastClickedRow = -1;

    if (currentChunkId < 0)
        return;

    const auto messages = MidiEventModel (currentChunkId).getMessages();
    rowCount = (int)messages.size();

    for (auto& m : messages)
    {
        // Checked before the push_back, so messageIds.size() is this message's row index.
        if (m.getId() == lastClickedMessageId)
            lastClickedRow = (int)messageIds.size();

        const auto values = readMessage (m);
        messageIds.push_back (m.getId());
        times.push_back ((float)values.time);
        outDevices.push_back (values.outDevice);
        channels.push_back (values.channel);
        messageTypes.push_back (values.message);
        data1Values.push_back (values.data1);
        data2Values.push_back (values.data2);

        const auto texts = midiMessageCellTexts (values);
        // midiMessageCellTexts yields one text per column, appended to each column's vector in
        // order.
        for (size_t column = 0; column < columnTexts.size(); ++column)
            columnTexts[column].push_back (texts[(int)column]);
    }
}

void MessageTable::showChunk (int chunkId)
{
    currentChunkId = chunkId;
    refresh();
}

bool MessageTable::cellClicked (int row, int column)
{
    // A first click on a row only records it, by row and by message id. A second click on the same
    // row edits the clicked column. For example, row 3, then row 3 in column 2, opens the output
    // menu; a click on row 5 in between makes the next row 3 click a first click again.
    if (row < 0 || row >= rowCount)
        return false;

    if (row != lastClickedRow)
    {
        lastClickedRow = row;
        lastClickedMessageId = messageIds[(size_t)row];
        return false;
    }

    // A refused edit skips the reload and the send.
    if (!editCell (row, column))
        return false;

    // editCell returns true for every column it does not refuse, whether or not a value changed,
    // so the rows are reloaded and, with send on, the chunk is sent.
    refresh();
    sendIfActive();
    return true;
}

bool MessageTable::editCell (int row, int column)
{
    const auto r = (size_t)row;
    // The row's message, written only by the popup columns below.
    MidiMessageModel message (messageIds[r]);
    int choice = 0;

    switch (column)
    {
        case timeColumn:
            editTime (row);
            return true;

        case outputColumn:
            return editOutput (row);

        case channelColumn:
            // Channel items 1 to 16 stand for stored channels 0 to 15, hence choice - 1. A result
            // of 0 is a dismissed menu.
            if ((choice = dialogs().showPopupMenu (makeChannelMenu (channels[r]))) > 0)
                message.setInt ("Channel", choice - 1);
            return true;

        case messageColumn:
            // Type item ids are the type values themselves, so choice is stored unchanged.
            if ((choice = dialogs().showPopupMenu (makeTypeMenu (messageTypes[r]))) > 0)
                message.setInt ("Message", choice);
            return true;

        case data1Column:
            // Data items 1 to 128 stand for values 0 to 127.
            if ((choice = dialogs().showPopupMenu (makeData1Menu (messageTypes[r], data1Values[r]))) > 0)
                message.setInt ("Data1", choice - 1);
            return true;

        case data2Column:
            // A program change has no second byte to edit.
            if (messageTypes[r] == programChange)
                return false;

            if ((choice = dialogs().showPopupMenu (makeData2Menu (messageTypes[r], data2Values[r]))) > 0)
                message.setInt ("Data2", choice - 1);
            return true;

        default:
            return true;
    }
}

void MessageTable::editTime (int row)
{
    Dialogs::AlertRequest request;
    request.title = "Edit message time:";
    // The field starts from the row's stored time.
    request.textFields.push_back ({"Time", juce::String (times[(size_t)row]), "Time (seconds)"});
    request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};

    if (dialogs().runAlertWindow (request) != 1)
        return;

    float seconds = 0;

    // Text that fails the check leaves the stored time unchanged and shows a warning with
    // maxMessageTime as whole seconds.
    if (!parseMessageTime (request.getTextValue ("Time"), seconds))
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "Invalid time",
                                  "Please enter a time in seconds from 0 to " + juce::String ((int)maxMessageTime) +
                                      ".");
        return;
    }

    MidiMessageModel (messageIds[(size_t)row]).setFloat ("Time", seconds);
}

bool MessageTable::editOutput (int row)
{
    const auto devices = midiPorts().getOutputNames();
    const int choice = dialogs().showPopupMenu (makeOutputMenu (devices, outDevices[(size_t)row]));

    // A result of 0 or less is a dismissed menu: nothing changes, and true still reloads the rows.
    if (choice <= 0)
        return true;

    // Ids below allInChunkBase are single devices numbered from 1. For example, choice 3 sets
    // devices[2] on this message only.
    if (choice < allInChunkBase)
    {
        if (choice <= devices.size())
            MidiMessageModel (messageIds[(size_t)row]).setString ("OutDevice", devices[choice - 1]);

        return true;
    }

    // The bases are tested from the highest down, so a choice belongs to the largest base not
    // above it. For example, allInCategoryBase + 2 selects devices[2] for every chunk in this
    // chunk's category.
    const int base = choice >= allChunksBase       ? allChunksBase
                     : choice >= allInCategoryBase ? allInCategoryBase
                                                   : allInChunkBase;
    // An offset outside the device list changes nothing.
    if (!juce::isPositiveAndBelow (choice - base, devices.size()))
        return true;

    const auto device = devices[choice - base];
    const juce::String question =
        base == allInChunkBase      ? "This will change the MIDI device for ALL messages in this chunk. Continue?"
        : base == allInCategoryBase ? "This will change the MIDI device for ALL MIDI chunks in this category. Continue?"
                                    : "This will change the MIDI device for ALL your MIDI chunks. Continue?";

    // "No" returns false, so the panel skips its reload.
    if (!dialogs().showOkCancelBox (Dialogs::Icon::warning, "Warning", question, "Yes", "No"))
        return false;

    auto* db = KeDatabase::getInstance();
    std::vector<MidiEventModel> chunks;

    if (base == allInChunkBase)
    {
        chunks.emplace_back (currentChunkId);
    }
    else
    {
        // Chunks match on exact category text; the shown chunk matches its own category and is
        // included.
        const auto category = MidiEventModel (currentChunkId).getString ("Category");

        for (auto& chunk : db->getAllMidiEvents())
            if (base == allChunksBase || chunk.getString ("Category") == category)
                chunks.push_back (chunk);
    }

    // One transaction, and one step to undo.
    db->beginUndoableAction ("Set MIDI Device");

    // Every message of each chosen chunk gets the device, including messages that already use it.
    for (auto& chunk : chunks)
        for (auto& message : chunk.getMessages())
            message.setString ("OutDevice", device);

    db->endUndoableAction();
    return true;
}

void MessageTable::newMessage()
{
    if (!hasChunk())
        return;

    // A new message has time 0, an empty device, channel 0 (shown as 1) and a program change with
    // both data bytes 0. It is not sent.
    MidiEventModel (currentChunkId).addMessage (0.0f, {}, 0, programChange, 0, 0);
    refresh();
}

void MessageTable::deleteMessages (const std::vector<int>& rows)
{
    if (rows.empty())
    {
        showNothingSelected();
        return;
    }

    // Rows outside the current range are skipped. Deletion goes by message id, so removing one
    // message does not change which message the other rows name.
    for (int row : rows)
        if (row >= 0 && row < rowCount)
            MidiMessageModel (messageIds[(size_t)row]).deleteRow();

    sendIfActive();
    refresh();
}

void MessageTable::copyMessage (const std::vector<int>& rows)
{
    // Only the first row of the ascending selection is copied.
    if (rows.empty() || rows.front() < 0 || rows.front() >= rowCount)
    {
        showNothingSelected();
        return;
    }

    copiedMidiMessage = readMessage (MidiMessageModel (messageIds[(size_t)rows.front()]));
    midiMessageCopied = true;
    refresh();
}

void MessageTable::pasteMessage()
{
    if (!hasChunk())
        return;

    if (!midiMessageCopied)
    {
        dialogs().showMessageBox (Dialogs::Icon::info, "Nothing to paste", "Please copy a MIDI message first");
        return;
    }

    const auto& m = copiedMidiMessage;
    // The paste keeps every copied field, time included.
    MidiEventModel (currentChunkId).addMessage ((float)m.time, m.outDevice, m.channel, m.message, m.data1, m.data2);
    sendIfActive();
    refresh();
}

void MessageTable::sendIfActive() const
{
    // hasChunk stops a send while no chunk is shown.
    if (sendToMidiActive && hasChunk())
        MidiEventModel (currentChunkId).send();
}

juce::PopupMenu MessageTable::makeOutputMenu (const juce::StringArray& devices, const juce::String& current)
{
    // Capped at 999 so single-device ids stay between 1 and 999, below the "for all" ranges.
    const int listed = juce::jmin (devices.size(), maxListedDevices);

    // Each device's id is firstId plus its index. The device naming the row's current output is
    // ticked.
    auto addDevices = [&] (juce::PopupMenu& menu, int firstId)
    {
        for (int i = 0; i < listed; ++i)
            menu.addItem (firstId + i, devices[i], true, devices[i] == current);
    };
    auto deviceMenu = [&] (int firstId)
    {
        juce::PopupMenu menu;
        addDevices (menu, firstId);
        return menu;
    };

    juce::PopupMenu menu;
    menu.addSectionHeader ("Select a MIDI output device");
    addDevices (menu, 1);
    menu.addSeparator();

    juce::PopupMenu forAll;
    // The same listed devices appear under each base, so choice - base gives back the device
    // index.
    forAll.addSubMenu ("messages in this chunk", deviceMenu (allInChunkBase));
    forAll.addSubMenu ("chunks in this category", deviceMenu (allInCategoryBase));
    forAll.addSubMenu ("chunks in ALL categories", deviceMenu (allChunksBase));
    menu.addSubMenu ("Set MIDI device for all", forAll);
    return menu;
}

juce::PopupMenu MessageTable::makeChannelMenu (int channel)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Select a MIDI channel");

    // Items show 1 to 16 for stored 0 to 15; for example, a stored 9 ticks item 10.
    for (int c = 1; c <= 16; ++c)
        menu.addItem (c, juce::String (c), true, c - 1 == channel);

    return menu;
}

juce::PopupMenu MessageTable::makeTypeMenu (int type)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Select a MIDI message type");

    for (int t : MidiType::all)
        menu.addItem (t, midiMessageTypeName (t), true, t == type);

    return menu;
}

juce::PopupMenu MessageTable::makeData1Menu (int type, int data1)
{
    juce::PopupMenu menu;

    switch (type)
    {
        case noteOn:
        case noteOff:
            addValueItems (menu, "Select a note", data1, midiNoteName);
            break;
        case controlChange:
            addValueItems (menu, "Select a CC controller", data1, midiControllerName);
            break;
        case programChange:
            // Program numbers are shown from 1: value 0 is listed as "1".
            addValueItems (menu, "Select a program number", data1, [] (int v) { return juce::String (v + 1); });
            break;
        case pitchWheel:
            // For a pitch wheel message, Data 1 holds the low byte and Data 2 the high byte, each
            // 0 to 127.
            addValueItems (menu, "Select the pitch LSB", data1, plainNumber);
            break;
        default:
            break;
    }

    return menu;
}

juce::PopupMenu MessageTable::makeData2Menu (int type, int data2)
{
    juce::PopupMenu menu;

    switch (type)
    {
        case noteOn:
        case noteOff:
            addValueItems (menu, "Select the note velocity", data2, plainNumber);
            break;
        case controlChange:
            addValueItems (menu, "Select the CC value", data2, plainNumber);
            break;
        case pitchWheel:
            addValueItems (menu, "Select the pitch MSB", data2, plainNumber);
            break;
        case programChange:
            // No items are added for a program change, and editCell refuses this column before
            // building the menu.
            break;
        default:
            // Any other type gets plain 0 to 127 values without a header.
            addValueItems (menu, {}, data2, plainNumber);
            break;
    }

    return menu;
}

bool MessageTable::parseMessageTime (const juce::String& text, float& seconds)
{
    const auto t = text.trim();

    // Digits with at most one decimal point, then perhaps an exponent, as the editor itself
    // writes a very small time ("1e-05"): no sign in front, nothing after the number.
    auto p = t.getCharPointer();
    int digits = 0;
    for (; p.isDigit(); ++p)
        ++digits;
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            ++digits;
    // For example, "." and "e5" have no digits and fail, "-1" fails at its sign, and ".5" and "5."
    // pass.
    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // "1e" and "1e+" fail here, while "1e-05" passes.
        if (!p.isDigit())
            return false;
        while (p.isDigit())
            ++p;
    }
    // Anything left over, such as "2s" or the second point in "1.5.2", fails.
    if (!p.isEmpty())
        return false;

    // Parses text that has already passed the shape check above.
    const double value = t.getDoubleValue();

    // Written as a negated <= so a NaN also fails. No lower bound is needed, because a sign was
    // already rejected.
    if (!(value <= maxMessageTime))
        return false;

    seconds = (float)value;
    return true;
}
