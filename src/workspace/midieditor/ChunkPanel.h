#pragma once

#include "look/KeTableListBox.h"
#include "look/LuxanToolbar.h"
#include "workspace/midieditor/ChunkList.h"

class MessagePanel;

// The upper half of the MIDI chunk editor: every chunk by category and name, with New, Edit,
// Delete, Duplicate and the "Send to MIDI" switch. A click on a chunk shows its messages in the
// message panel below. What it does lives in its ChunkList. Message thread only.
class ChunkPanel : public juce::Component,
                   public juce::TableListBoxModel,
                   public KeTableListBoxListener,
                   public juce::Button::Listener
{
public:
    explicit ChunkPanel (MessagePanel* messagePanel);
    ~ChunkPanel() override;

    void refresh();

    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;

    void keTableListBoxEvent (int) override {}

    void buttonClicked (juce::Button*) override;

    MessagePanel* messagePanel;
    ChunkList chunks;

    std::unique_ptr<KeTableListBox> chunkTable;
    std::unique_ptr<LuxanToolbar> chunkToolbar;

private:
    void showList();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChunkPanel)
};

// The chunk panel's buttons, by which its click handler tells them apart; set while a panel
// exists.
extern LuxanButton* newChunkButton;
extern LuxanButton* editChunkButton;
extern LuxanButton* deleteChunkButton;
extern LuxanButton* duplicateChunkButton;
extern LuxanButton* sendToMidiButton;
