#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The MIDI chunks of the library as the chunk editor lists them, and the chunk actions: what the
// chunk panel shows and does, without the window. Message thread only.
class ChunkList
{
public:
    // showChunk is told which chunk's messages to show (-1 for none) whenever that may change.
    explicit ChunkList (std::function<void (int chunkId)> showChunk);

    // Reads every chunk, by category, then name.
    void loadChunks();

    // loadChunks, then shows the clicked row's chunk again. When that row is no longer in the
    // list (it was the last row and its chunk was deleted), nothing stays selected and no
    // chunk is shown.
    void refresh();

    // A click on a row: shows its chunk and, while "Send to MIDI" is on, sends it. The arrow
    // keys move the table's selection without this: the chunk shown is the one clicked last.
    void rowClicked (int row);

    // The toolbar's actions; each ends with refresh.
    void newChunk();
    void editChunk();
    void deleteChunk();
    void duplicateChunk();
    void setSendToMidi (bool on);

    bool hasSelection() const { return selectedRow >= 0 && selectedRow < chunkCount; }

    int chunkCount = 0;
    int selectedRow = -1;
    std::vector<juce::String> categories, chunkNames;
    std::vector<int> chunkIds;

private:
    // The selected chunk's id; 0, after the "No chunk selected" box, when there is none.
    int selectedChunkOrSay();

    // Asks for a category and a name until both are given and name no chunk yet. False when
    // cancelled. With refill set, each new ask starts from the given texts again instead of the
    // typed ones.
    bool askForNewName (const juce::String& title, juce::String& category, juce::String& name, bool nameFirst,
                        bool refill);

    void sendSelected() const;

    std::function<void (int)> showChunk;
};
