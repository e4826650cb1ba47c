#pragma once

#include "look/KeTableListBox.h"
#include "look/LuxanToolbar.h"
#include "workspace/midieditor/MessageTable.h"

// The lower half of the MIDI chunk editor: the messages of the chunk chosen above, an editor
// behind the second click on every cell, and New, Delete, Copy, Paste and Close. What it does
// lives in its MessageTable; the panel shows it. Message thread only.
class MessagePanel : public juce::Component,
                     public juce::TableListBoxModel,
                     public KeTableListBoxListener,
                     public juce::Button::Listener
{
public:
    MessagePanel();
    ~MessagePanel() override;

    // Reloads the rows of messages.currentChunkId and shows them.
    void refresh();

    // Shows another chunk's messages (-1 for none).
    void showChunk (int chunkId);

    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int, int, const juce::MouseEvent&) override {}

    void keTableListBoxEvent (int) override {}

    void buttonClicked (juce::Button*) override;

    MessageTable messages;

    std::unique_ptr<KeTableListBox> table;
    std::unique_ptr<LuxanToolbar> toolbar;
    std::unique_ptr<juce::Label> emptyLabel;

private:
    std::vector<int> selectedRows() const;
    void showRows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessagePanel)
};

// The message panel's buttons, by which its click handler tells them apart; set while a panel
// exists.
extern LuxanButton* newMessageButton;
extern LuxanButton* deleteMessageButton;
extern LuxanButton* copyMessageButton;
extern LuxanButton* pasteMessageButton;
extern LuxanButton* closeMessagesButton;
