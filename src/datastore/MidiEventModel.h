#pragma once

#include "DbModel.h"
#include "MidiChunkBuffers.h"
#include "MidiMessageModel.h"

#include <vector>

// A MIDI chunk: one row of MidiEvents, a named and categorised list of timed messages, each
// addressed to a MIDI output by name. Message thread only.
class MidiEventModel : public DbModel
{
public:
    explicit MidiEventModel (int id = 0) : DbModel ("MidiEvents", "MidiEventID", id) {}

    // Inserts the chunk and binds the record to it; a failed insert leaves it unbound.
    void create (const juce::String& category, const juce::String& name);
    static bool exists (const juce::String& category, const juce::String& name);
    bool bindIfExists (int chunkId);

    // Category + ": " + name.
    juce::String getDisplayName() const;

    // In sending order: by time, device name, channel and message type; messages without a
    // device last.
    std::vector<MidiMessageModel> getMessages() const;

    // The messages in sending order as plain values.
    std::vector<MidiChunkMessage> getMessageData() const;

    void addMessage (float time, const juce::String& outDevice, int channel, int message, int data1, int data2);
    void copyMessagesFrom (const MidiEventModel& source);
    void deleteAllMessages();

    // Creates a chunk with the category and name holding copies of the source's messages.
    void duplicateAs (int sourceChunkId, const juce::String& category, const juce::String& name);

    // The number of memos that send this chunk at their start or end.
    int getUseCount() const;

    // One undo step, "Delete MIDI Chunk". Memos that sent it then send nothing; an undo
    // brings the chunk back with its messages and the memos' references.
    void deleteChunk();

    // Hands one buffer per output device to the MIDI output server, which emits the messages
    // at their times on the outputs' own threads; returns at once. Nothing is sent while no
    // main window has installed the server, nor to devices the server has no output for.
    void send() const;
};
