/*
 * Shows the chunk list as a two-column table above a toolbar and forwards clicks and button
 * presses to its ChunkList. The list's showChunk callback goes to the message panel, so a change
 * of selection shows that chunk's messages below. After each action, the table reloads its row
 * count and texts from the list's vectors and is laid out again. The toolbar buttons live in
 * globals that the click handler compares against and the destructor clears.
 */
#include "workspace/midieditor/ChunkPanel.h"

#include "look/Palette.h"
#include "settings/Settings.h"
#include "workspace/midieditor/MessagePanel.h"

// These are globals rather than members: the constructor sets them and the destructor resets them
// to null.
LuxanButton* newChunkButton = nullptr;
LuxanButton* editChunkButton = nullptr;
LuxanButton* deleteChunkButton = nullptr;
LuxanButton* duplicateChunkButton = nullptr;
LuxanButton* sendToMidiButton = nullptr;

ChunkPanel::ChunkPanel (MessagePanel* panel)
    : messagePanel (panel), chunks ([this] (int chunkId) { messagePanel->showChunk (chunkId); })
{
    chunkTable = std::make_unique<KeTableListBox> ("midi chunks", this);
    chunkTable->listener = this;

    auto& header = chunkTable->getHeader();
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                          juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    // Column ids 1 and 2 are what paintCell maps to categories and to names.
    header.addColumn ("Category", 1, 500, 30, 1000, flags);
    header.addColumn ("MIDI Chunk Name", 2, 500, 30, 1000, flags);
    // Stretch-to-fit resizes the 500-pixel starting widths so the columns share the table's width.
    header.setStretchToFitActive (true);
    addAndMakeVisible (*chunkTable);

    chunkToolbar = std::make_unique<LuxanToolbar> (guiShadeDark);
    newChunkButton = chunkToolbar->addButton ("New chunk", this, "add_48x.png", false);
    newChunkButton->iconInset = 5.0f;
    editChunkButton = chunkToolbar->addButton ("Edit...", this, "edit_48x.png", false);
    deleteChunkButton = chunkToolbar->addButton ("Delete...", this, "close_48x.png", false);
    duplicateChunkButton = chunkToolbar->addButton ("Duplicate", this, "copy_48x.png", false);
    sendToMidiButton = chunkToolbar->addButton ("Send to MIDI", this, "refresh_48.png", true);
    sendToMidiButton->setClickingTogglesState (true);
    addAndMakeVisible (*chunkToolbar);

    // Loads the chunks. Nothing is selected yet, so no chunk is shown.
    refresh();
}

ChunkPanel::~ChunkPanel()
{
    // Cleared so the globals no longer point at this panel's buttons.
    newChunkButton = editChunkButton = deleteChunkButton = duplicateChunkButton = sendToMidiButton = nullptr;
}

void ChunkPanel::refresh()
{
    chunks.refresh();
    showList();
}

void ChunkPanel::showList()
{
    chunkTable->updateContent();
    chunkTable->repaint();
    resized();
}

void ChunkPanel::resized()
{
    const int t = chunkToolbar->getHeight();
    // Worked example: a panel 400 pixels high with a 40-pixel toolbar gets a table 350 pixels high
    // at y 5, and the toolbar sits at y 360.
    chunkTable->setBounds (5, 5, getWidth() - 10, getHeight() - t - 10);
    chunkToolbar->setBounds (5, getHeight() - t, getWidth() - 10, t);
}

int ChunkPanel::getNumRows()
{
    return chunks.chunkCount;
}

void ChunkPanel::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (complementColour);
}

void ChunkPanel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    g.setColour (rowIsSelected ? guiShadeDarker : guiShadeDark);
    g.drawRect (0, 0, width, height, 1);

    // texts is picked before the column test; an unknown column returns at the next line, before
    // texts is read.
    const auto& texts = columnId == 1 ? chunks.categories : chunks.chunkNames;
    if ((columnId != 1 && columnId != 2) || rowNumber < 0 || rowNumber >= (int)texts.size())
        return;

    g.setFont (arialFont (defaultFontSize));
    g.setColour (rowIsSelected ? textColourInverse : textColour);
    g.drawText (texts[(size_t)rowNumber], 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void ChunkPanel::cellClicked (int rowNumber, int, const juce::MouseEvent&)
{
    // Only a click updates the list's selection. Keyboard moves of the table's selection do not
    // reach it.
    chunks.rowClicked (rowNumber);
}

void ChunkPanel::cellDoubleClicked (int, int, const juce::MouseEvent&)
{
    // The chunk's box runs once the table's mouse handler has returned, not inside it.
    juce::MessageManager::callAsync (
        [panel = juce::Component::SafePointer<ChunkPanel> (this)]
        {
            if (panel == nullptr)
                return;
            // editChunk has already refreshed the list; showList redraws the table from it.
            panel->chunks.editChunk();
            panel->showList();
        });
}

void ChunkPanel::buttonClicked (juce::Button* button)
{
    // sendToMidiButton toggles itself when clicked, so the state read here is already the new one.
    if (button == newChunkButton)
        chunks.newChunk();
    else if (button == editChunkButton)
        chunks.editChunk();
    else if (button == deleteChunkButton)
        chunks.deleteChunk();
    else if (button == duplicateChunkButton)
        chunks.duplicateChunk();
    else if (button == sendToMidiButton)
        chunks.setSendToMidi (sendToMidiButton->getToggleState());

    // Every action has reloaded the list already.
    showList();
}
