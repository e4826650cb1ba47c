#pragma once

#include "datastore/MidiChunkBuffers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The state of the MIDI chunk editor that outlives one window: the "Send to MIDI" switch and
// the message clipboard. Cleared each time the editor window opens. Message thread only.
extern bool sendToMidiActive;
extern bool midiMessageCopied;
extern MidiChunkMessage copiedMidiMessage;

// The rows of one MIDI chunk's message table and every edit made through it: what the message
// panel shows and does, without the window. Each change is written to the library at once and,
// while "Send to MIDI" is on, the chunk is sent after it. Message thread only.
class MessageTable
{
public:
    enum Column
    {
        timeColumn = 1,
        outputColumn,
        channelColumn,
        messageColumn,
        data1Column,
        data2Column
    };

    // The latest time a message may be given: a message's sample position is an int, and this
    // many seconds still fit at 192 kHz.
    static constexpr float maxMessageTime = 10800.0f;

    // Menu ids of the output menu's "for all" sub-menus: the device's index is added to them.
    static constexpr int allInChunkBase = 1001;
    static constexpr int allInCategoryBase = 2001;
    static constexpr int allChunksBase = 3001;

    // Reloads the rows of currentChunkId; none while it is -1.
    void refresh();

    // Shows another chunk's messages (-1 for none).
    void showChunk (int chunkId);

    bool hasChunk() const { return currentChunkId > 0; }

    // A click on a cell. The first click on a row only selects it; a click on the row clicked
    // last edits that cell's message. True when an edit ran to its end: the rows have been
    // reloaded and lastClickedRow is where the edited message stands now.
    bool cellClicked (int row, int column);

    // The toolbar's actions; the rows are the table's selected rows in ascending order.
    void newMessage();
    void deleteMessages (const std::vector<int>& rows);
    void copyMessage (const std::vector<int>& rows);
    void pasteMessage();

    // The editors' menus for a message (the ticked items are the message's values).
    static juce::PopupMenu makeOutputMenu (const juce::StringArray& devices, const juce::String& current);
    static juce::PopupMenu makeChannelMenu (int channel);
    static juce::PopupMenu makeTypeMenu (int type);
    static juce::PopupMenu makeData1Menu (int type, int data1);
    static juce::PopupMenu makeData2Menu (int type, int data2);

    // A typed time: a decimal number of seconds from 0 to maxMessageTime, with or without an
    // exponent, else false.
    static bool parseMessageTime (const juce::String& text, float& seconds);

    int currentChunkId = -1;
    int rowCount = 0;

    // The row clicked last; it follows its message when the rows are reloaded in another order,
    // and is -1 once that message has gone.
    int lastClickedRow = -1;

    std::array<std::vector<juce::String>, 6> columnTexts; // by column id - 1
    std::vector<int> messageIds;
    std::vector<float> times;
    std::vector<juce::String> outDevices;
    std::vector<int> channels, messageTypes, data1Values, data2Values;

private:
    // False when the click ends at once, without reloading: a refused "for all" change, or
    // Data 2 of a program change.
    bool editCell (int row, int column);
    void editTime (int row);
    bool editOutput (int row);
    void sendIfActive() const;

    int lastClickedMessageId = -1;
};
