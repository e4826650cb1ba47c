// The MIDI chunk editor opened over the whole program's window and used with the mouse.
#include "FakeMidiPorts.h"
#include "WindowDriver.h"
#include "look/Palette.h"
#include "shell/MainHostWindow.h"
#include "workspace/midieditor/MidiEventsWindow.h"

#include <gtest/gtest.h>

namespace
{
juce::Point<int> cellCentre (juce::TableListBox& table, int row, int columnId)
{
    auto& header = table.getHeader();
    const auto column = header.getColumnPosition (header.getIndexOfColumnId (columnId, true));
    return {column.getCentreX(), table.getRowPosition (row, true).getCentreY()};
}

juce::Point<int> centreOf (juce::Component& component)
{
    return component.getLocalBounds().getCentre();
}

void useEditor (WindowDriver& driver, MidiEventsWindow& window, int chunkId)
{
    auto& editor = *window.getEditorPanel();
    auto& chunkTable = *editor.chunkPanel->chunkTable;
    auto& messages = *editor.messagePanel;
    const auto& chunkIds = editor.chunkPanel->chunks.chunkIds;
    const int chunkRow = (int)(std::find (chunkIds.begin(), chunkIds.end(), chunkId) - chunkIds.begin());

    driver.click (chunkTable, cellCentre (chunkTable, chunkRow, 2));
    ASSERT_EQ (messages.messages.rowCount, 2);

    driver.click (*newMessageButton, centreOf (*newMessageButton));
    ASSERT_EQ (messages.messages.rowCount, 3);
    EXPECT_EQ (messages.messages.columnTexts[1][2], "-SELECT DEVICE-");

    // The first click selects the new row, the second opens the device menu; then one click
    // each for the type and the note, on the row the message stands in.
    auto& dialogs = driver.dialogs();
    dialogs.answerPopupMenu (2);   // "Stage Out"
    dialogs.answerPopupMenu (144); // "Note ON"
    dialogs.answerPopupMenu (61);  // C3
    // Each click's menu opens once the table has handled the click.
    auto& table = *messages.table;
    for (auto column : {MessageTable::outputColumn, MessageTable::outputColumn, MessageTable::messageColumn,
                        MessageTable::data1Column})
    {
        driver.click (table, cellCentre (table, 2, column));
        pumpPostedMessages();
    }

    juce::StringArray row;
    for (auto& texts : messages.messages.columnTexts)
        row.add (texts[2]);
    EXPECT_EQ (row, juce::StringArray ({"0.00", "Stage Out", "Ch 1", "Note ON", "C3", "Velocity 0"}));
    EXPECT_EQ (table.getSelectedRow(), 2);
    EXPECT_EQ (dialogs.shown().size(), 3u) << dialogs.titles().joinIntoString (", ");

    const auto picture = juce::ImageFileFormat::loadFrom (driver.snapshot (window, "editor"));
    const auto inRow =
        window.getLocalPoint (&table, table.getRowPosition (2, true).getBottomRight() - juce::Point<int> (10, 5));
    EXPECT_EQ (picture.getPixelAt (inRow.x, inRow.y).getARGB(), complementColour.getARGB());

    driver.click (*closeMessagesButton, centreOf (*closeMessagesButton));
}
} // namespace

TEST (MidiChunkEditorWindow, OpensOverTheMainWindowAndAMessageIsAddedAndEditedThroughItsMenus)
{
    FakeMidiPorts ports ({"Keys Out", "Stage Out"});
    WindowDriver driver;
    const int chunkId = driver.generateLibrary().pianoChunkId;
    driver.start();

    bool used = false;
    juce::MessageManager::callAsync (
        [&]
        {
            if (auto* window = dynamic_cast<MidiEventsWindow*> (juce::Component::getCurrentlyModalComponent()))
            {
                EXPECT_EQ (window->getBounds().getCentre(), driver.window().getBounds().getCentre());
                EXPECT_EQ (window->getWidth(), 800);
                EXPECT_EQ (window->getHeight(), 600);
                useEditor (driver, *window, chunkId);
                used = true;

                // A failed step must not leave the editor's loop running.
                if (window->isCurrentlyModal())
                    window->exitModalState (1);
            }
        });

    EXPECT_EQ (MidiEventsWindow::showModal (&driver.window()), 0) << "closed by its Close button";
    EXPECT_TRUE (used);
}
