/*
 * Shows one chunk's messages as a six-column table above a toolbar and leaves the work to its
 * MessageTable. The panel turns clicks and button presses into MessageTable calls, then redraws
 * from its column texts. Editing a cell takes two clicks on the same row: the first only marks the
 * row, and the second opens the editor after the mouse handler returns. The empty label and the
 * New and Paste buttons follow whether a chunk is shown. Close ends the modal state of the panel's
 * top-level component.
 */
#include "workspace/midieditor/MessagePanel.h"

#include "look/Palette.h"
#include "settings/Settings.h"

// Globals like the chunk panel's: set in the constructor and cleared in the destructor.
LuxanButton* newMessageButton = nullptr;
LuxanButton* deleteMessageButton = nullptr;
LuxanButton* copyMessageButton = nullptr;
LuxanButton* pasteMessageButton = nullptr;
LuxanButton* closeMessagesButton = nullptr;

namespace
{
// Every message column is visible, resizable, draggable and listed on the header's column menu.
constexpr int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                            juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
} // namespace

MessagePanel::MessagePanel()
{
    table = std::make_unique<KeTableListBox> ("midi events", this);
    table->listener = this;
    table->setMultipleSelectionEnabled (true);

    auto& header = table->getHeader();
    // Column ids 1 to 6, in this order, index messages.columnTexts in paintCell. The widths are
    // starting sizes for stretch-to-fit.
    const std::pair<const char*, int> columns[] = {{"Time", 100},    {"Output", 200}, {"Channel", 100},
                                                   {"Message", 200}, {"Data 1", 250}, {"Data 2", 200}};
    // The 6 must match the array's length. A maximum width of -1 leaves the column without an
    // upper limit.
    for (int i = 0; i < 6; ++i)
        header.addColumn (columns[i].first, i + 1, columns[i].second, 30, -1, columnFlags);
    header.setStretchToFitActive (true);
    addAndMakeVisible (*table);

    toolbar = std::make_unique<LuxanToolbar> (guiShadeDark);
    newMessageButton = toolbar->addButton ("New message", this, "add_48x.png", false);
    newMessageButton->iconInset = 5.0f;
    deleteMessageButton = toolbar->addButton ("Delete...", this, "close_48x.png", false);
    copyMessageButton = toolbar->addButton ("Copy", this, "copy_48x.png", false);
    pasteMessageButton = toolbar->addButton ("Paste", this, {}, false);
    closeMessagesButton = toolbar->addButton ("Close", this, "ok_48.png", true);
    closeMessagesButton->iconInset = 5.0f;
    addAndMakeVisible (*toolbar);

    emptyLabel =
        std::make_unique<juce::Label> (juce::String(), "Empty MIDI chunk\n\nClick 'New message' to add some content!");
    emptyLabel->setJustificationType (juce::Justification::centred);
    // Added hidden; showRows shows it only for a chunk that is shown but empty.
    addChildComponent (*emptyLabel);

    // Loads the rows and sets the label and buttons from whether a chunk is shown.
    refresh();
}

MessagePanel::~MessagePanel()
{
    newMessageButton = deleteMessageButton = copyMessageButton = pasteMessageButton = closeMessagesButton = nullptr;
}

void MessagePanel::refresh()
{
    messages.refresh();
    showRows();
}

void MessagePanel::showChunk (int chunkId)
{
    messages.showChunk (chunkId);
    showRows();
}

void MessagePanel::showRows()
{
    // With no chunk the label stays hidden. A shown chunk with 0 rows gets the label over the
    // empty table.
    emptyLabel->setVisible (messages.hasChunk() && messages.rowCount == 0);

    // A message needs a chunk to belong to.
    newMessageButton->setEnabled (messages.hasChunk());
    pasteMessageButton->setEnabled (messages.hasChunk());

    table->updateContent();
    table->repaint();
    resized();
}

void MessagePanel::resized()
{
    const int t = toolbar->getHeight();
    const int w = getWidth();
    const int h = getHeight();
    // The label sits inside the table's area: its bottom edge at h - t - 10 is above the table's
    // at h - t - 5.
    emptyLabel->setBounds (20, 20, w - 40, h - t - 30);
    table->setBounds (5, 5, w - 10, h - t - 10);
    toolbar->setBounds (5, h - t, w - 10, t);
}

int MessagePanel::getNumRows()
{
    return messages.rowCount;
}

void MessagePanel::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (complementColour);
}

void MessagePanel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    g.setColour (rowIsSelected ? guiShadeDarker : guiShadeDark);
    g.drawRect (0, 0, width, height, 1);

    // Column ids 1 to 6 map to columnTexts[0] to [5]. Any other id draws only the cell border.
    if (columnId < 1 || columnId > (int)messages.columnTexts.size())
        return;

    const auto& texts = messages.columnTexts[(size_t)columnId - 1];
    if (rowNumber < 0 || rowNumber >= (int)texts.size())
        return;

    g.setFont (arialFont (defaultFontSize));
    g.setColour (rowIsSelected ? textColourInverse : textColour);
    g.drawText (texts[(size_t)rowNumber], 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void MessagePanel::cellClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    // A cell's menu or box runs once the table's mouse handler has returned, not inside it.
    juce::MessageManager::callAsync (
        [panel = juce::Component::SafePointer<MessagePanel> (this), rowNumber, columnId]
        {
            // False means there is nothing to redraw: a first click on a row, a row out of range,
            // or a column that refused the edit.
            if (panel == nullptr || !panel->messages.cellClicked (rowNumber, columnId))
                return;

            panel->showRows();

            // refresh finds the clicked message again by id, so the table reselects that message's
            // row even when the rows moved.
            if (panel->messages.lastClickedRow >= 0)
                panel->table->selectRow (panel->messages.lastClickedRow);
        });
}

std::vector<int> MessagePanel::selectedRows() const
{
    std::vector<int> rows;
    // The table's selection set is copied out as row indexes in ascending order.
    const auto selected = table->getSelectedRows();

    for (int i = 0; i < selected.size(); ++i)
        rows.push_back (selected[i]);

    return rows;
}

void MessagePanel::buttonClicked (juce::Button* button)
{
    if (button == closeMessagesButton)
    {
        // Ends the top-level component's modal state with result 0; nothing is reloaded.
        if (auto* window = getTopLevelComponent())
            window->exitModalState (0);
        return;
    }

    // Delete and Copy receive the table's selection, and an empty selection shows "Nothing
    // selected".
    if (button == newMessageButton)
        messages.newMessage();
    else if (button == deleteMessageButton)
        messages.deleteMessages (selectedRows());
    else if (button == copyMessageButton)
        messages.copyMessage (selectedRows());
    else if (button == pasteMessageButton)
        messages.pasteMessage();

    // Every action has reloaded the rows already.
    showRows();
}
