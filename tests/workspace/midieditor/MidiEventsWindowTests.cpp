// The chunk editor window on a display. With KE_SCREENSHOT_DIR set, its picture is kept there
// to be looked at.
#include "MidiEditorFixture.h"
#include "Waiting.h"
#include "look/LuxanLookAndFeel.h"
#include "look/Palette.h"
#include "workspace/midieditor/MidiEventsWindow.h"

namespace
{
// Runs the real editor window on a display with the same scripted dialogs and database fixture.
// Two chunks are seeded, one of them holding two Synth messages on channel 9 and a device-less
// program change.
class MidiEventsWindowTest : public MidiEditorTest
{
protected:
    void SetUp() override
    {
        // Without a display no window can be shown, so the test is skipped.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display";

        installLookAndFeel();
        makeChunk ("Pads", "Intro");
        const int fill = makeChunk ("Drums", "Fill");
        MidiEventModel (fill).addMessage (0.0f, "Synth", 9, 144, 60, 100);
        MidiEventModel (fill).addMessage (0.5f, "Synth", 9, 128, 60, 0);
        MidiEventModel (fill).addMessage (0.0f, "", 0, 192, 0, 0);
    }

    // Clears the default look installed in SetUp so that it does not carry into later tests.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    static void pump() { pumpPostedMessages(); }

    // A mouse click on a cell, as the table's row receives it.
    static void clickCell (juce::TableListBox& table, int row, int columnId)
    {
        // Row components exist only for rows the table has laid out; a null one fails the test
        // here.
        auto* rowComponent = table.getComponentForRowNumber (row);
        ASSERT_NE (rowComponent, nullptr);
        auto& header = table.getHeader();
        // The click lands at the horizontal centre of the column, counting only visible columns,
        // half way down the row.
        const auto x = header.getColumnPosition (header.getIndexOfColumnId (columnId, true)).getCentreX();
        const juce::Point<float> position ((float)x, rowComponent->getHeight() / 2.0f);
        const auto now = juce::Time::getCurrentTime();
        // Builds a single click with no modifiers that starts and ends at the same place and time.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                      juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, rowComponent, rowComponent,
                                      now, position, now, 1, false);
        rowComponent->mouseDown (event);
        rowComponent->mouseUp (event);
        // What the click opens comes once the table has handled it.
        pumpPostedMessages();
    }
};
} // namespace

TEST_F (MidiEventsWindowTest, EveryOpeningStartsWithSendToMidiOffAndAnEmptyClipboardAndCloseEndsIt)
{
    sendToMidiActive = true;
    midiMessageCopied = true;
    bool checked = false;

    // showModal runs its own loop, so the checks are posted to run while the window is the modal
    // component.
    juce::MessageManager::callAsync (
        [&]
        {
            auto* window = dynamic_cast<MidiEventsWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), "MIDI Chunks Editor");
            EXPECT_EQ (window->getTitleBarHeight(), 20);
            EXPECT_EQ (window->getBounds().getWidth(), 800);
            EXPECT_FALSE (sendToMidiActive);
            EXPECT_FALSE (midiMessageCopied);
            EXPECT_FALSE (sendToMidiButton->getToggleState());
            checked = true;

            // Send-to-MIDI is switched on inside the window, and the window is then closed from a
            // later posted message. This lets the next opening show that the switch was reset.
            sendToMidiButton->triggerClick();
            juce::MessageManager::callAsync ([] { closeMessagesButton->triggerClick(); });
        });

    // showModal returns 0 once the close button ends the modal state, and the window's buttons are
    // gone afterwards.
    EXPECT_EQ (MidiEventsWindow::showModal (nullptr), 0);
    EXPECT_TRUE (checked);
    EXPECT_TRUE (sendToMidiActive) << "switched on before closing";
    EXPECT_EQ (sendToMidiButton, nullptr) << "the window and its panels are gone";

    juce::MessageManager::callAsync (
        []
        {
            EXPECT_FALSE (sendToMidiActive);
            EXPECT_FALSE (sendToMidiButton->getToggleState());
            juce::Component::getCurrentlyModalComponent()->exitModalState (0);
        });
    // A second opening again starts with send-to-MIDI off, and the posted callback closes it.
    MidiEventsWindow::showModal (nullptr, true);
}

TEST_F (MidiEventsWindowTest, AClickedChunkShowsItsMessagesAndAMessageIsAddedAndEditedThroughTheMenus)
{
    MidiEventsWindow window;
    window.centreAroundComponent (nullptr, 800, 600);
    auto* editor = window.getEditorPanel();
    ASSERT_NE (editor, nullptr);
    auto& chunks = *editor->chunkPanel;
    auto& messages = *editor->messagePanel;
    // The chunk panel takes the top half of the editor and the message panel the bottom half.
    EXPECT_EQ (chunks.getBounds(), juce::Rectangle<int> (0, 0, editor->getWidth(), editor->getHeight() / 2));
    EXPECT_EQ (messages.getY(), editor->getHeight() / 2);

    // New and Paste stay disabled until a chunk is clicked, and the empty label stays hidden while
    // no chunk is shown.
    EXPECT_FALSE (newMessageButton->isEnabled());
    EXPECT_FALSE (pasteMessageButton->isEnabled());
    EXPECT_FALSE (messages.emptyLabel->isVisible());

    // Chunks sort by category, so Pads/Intro is row 1 and Drums/Fill is row 0.
    clickCell (*chunks.chunkTable, 1, 2); // Pads/Intro: no messages
    EXPECT_TRUE (messages.emptyLabel->isVisible());
    EXPECT_TRUE (newMessageButton->isEnabled());
    EXPECT_TRUE (pasteMessageButton->isEnabled());

    clickCell (*chunks.chunkTable, 0, 1); // Drums/Fill
    EXPECT_FALSE (messages.emptyLabel->isVisible());
    EXPECT_EQ (messages.table->getNumRows(), 3);

    newMessageButton->triggerClick();
    pump();
    ASSERT_EQ (messages.table->getNumRows(), 4);
    // The new device-less message is listed last, in row 3.
    EXPECT_EQ (messages.messages.columnTexts[1][3], "-SELECT DEVICE-");

    // The new message: a device (it then sorts first: channel 1 before 10), then a note on C3.
    dialogs.answerPopupMenu (2);   // Synth
    dialogs.answerPopupMenu (144); // Note ON
    dialogs.answerPopupMenu (61);  // C3
    // The first click selects row 3 and the second opens the device menu. Choosing Synth moves the
    // message to row 0.
    clickCell (*messages.table, 3, MessageTable::outputColumn);
    clickCell (*messages.table, 3, MessageTable::outputColumn);
    ASSERT_EQ (messages.messages.columnTexts[1][0], "Synth");
    EXPECT_EQ (messages.messages.columnTexts[3][0], "Program change");
    EXPECT_EQ (messages.table->getSelectedRow(), 0) << "the edited message stays selected where it moved";
    // Row 0 is now the last clicked row, so each single click opens a menu. The type becomes note
    // on, and Data 1 item 61 stores 60, shown as C3.
    clickCell (*messages.table, 0, MessageTable::messageColumn);
    clickCell (*messages.table, 0, MessageTable::data1Column);
    EXPECT_EQ (describeMessages (chunks.chunks.chunkIds[0])[0], "Synth 0 0 144 60 0");
    EXPECT_EQ (messages.messages.columnTexts[4][0], "C3");
    EXPECT_EQ (messages.table->getSelectedRow(), 0);

    // The snapshot covers the whole 800 by 600 window.
    auto picture = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (picture.getWidth(), 800);
    EXPECT_EQ (picture.getHeight(), 600);
    // The selected message row is filled with the contrast colour (right of its Data 2 text).
    const auto rowArea = messages.table->getRowPosition (0, true);
    const auto inRow =
        window.getLocalPoint (messages.table.get(), juce::Point<int> (rowArea.getRight() - 10, rowArea.getCentreY()));
    EXPECT_EQ (picture.getPixelAt (inRow.x, inRow.y).getARGB(), complementColour.getARGB());

    if (auto* folder = std::getenv ("KE_SCREENSHOT_DIR"))
    {
        auto file =
            juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile ("midi-chunk-editor.png");
        file.getParentDirectory().createDirectory();
        // FileOutputStream writes after any content already in the file, so an old picture is
        // deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
}
