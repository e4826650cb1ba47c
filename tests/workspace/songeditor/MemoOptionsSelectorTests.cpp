/*
 * Tests the memo options row: how its four buttons show the style, count-in and two MIDI chunk
 * choices, the popup menus it builds for each, and how a chosen item number becomes a stored value
 * and a new button text. Chunk choices are checked against the chunks in the library, so deleting
 * or renaming chunks, including from the chunk editor the menu can open, changes what the row
 * holds and shows. The last tests drive the memo dialog that embeds the row, through scripted
 * alert answers, and check the fixed column layout.
 */
#include "MidiEditorFixture.h"
#include "look/TextBlockEditor.h"
#include "workspace/midieditor/MidiEventsWindow.h"
#include "workspace/songeditor/MemoDialog.h"
#include "workspace/songeditor/MemoOptionsSelector.h"

namespace
{
using Option = MemoOptionsSelector::Option;

// Each test starts with two chunks; their menus list "Drums: Fill" as item 1 and "Pads: Intro" as
// item 2, so cases can pick chunks by those numbers.
class MemoOptionsSelectorTest : public MidiEditorTest
{
protected:
    int padsId = makeChunk ("Pads", "Intro");
    int drumsId = makeChunk ("Drums", "Fill");

    // "text" or "[x] text" per item of a menu, "--" for a separator, "# text" for a header.
    static juce::StringArray describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        // The item id is printed before each entry so tests can check the fixed ids of the chunk
        // menus' Off (20000) and edit (10000) items as well as the list order.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.isSeparator)
                lines.add ("--");
            else if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else
                lines.add (juce::String (item.itemID) + (item.isTicked ? " [x] " : " ") + item.text);
        }
        return lines;
    }
};
} // namespace

TEST_F (MemoOptionsSelectorTest, ButtonsShowTheValuesAndOffForAMissingChunk)
{
    struct Case
    {
        int style, countIn, startChunk, endChunk;
        juce::StringArray texts;
    };
    // Style 0 reads "Centre aligned" while 1 and 2 both read "Left aligned"; a count-in of 0 reads
    // "Off", but -1 is shown as the number; chunk id 999 matches no chunk and shows "Off".
    const Case cases[] = {
        {0, 0, -1, -1, {"Centre aligned", "Off", "Off", "Off"}},
        {1, 3, padsId, drumsId, {"Left aligned", "3", "Pads: Intro", "Drums: Fill"}},
        {2, -1, 999, padsId, {"Left aligned", "-1", "Off", "Pads: Intro"}},
    };
    for (auto& c : cases)
    {
        MemoOptionsSelector selector (c.style, c.countIn, c.startChunk, c.endChunk);
        const juce::StringArray texts{selector.styleButton.getButtonText(), selector.countInButton.getButtonText(),
                                      selector.startChunkButton.getButtonText(),
                                      selector.endChunkButton.getButtonText()};
        EXPECT_EQ (texts, c.texts) << c.style << " " << c.countIn;
        // A missing chunk only shows as "Off"; the value stays until the user chooses again.
        EXPECT_EQ (selector.startChunkId, c.startChunk);
    }
}

TEST_F (MemoOptionsSelectorTest, MenusListTheChoicesWithTheCurrentOneTicked)
{
    // A style menu item is the style number plus one, so style 1 ticks item 2; count-in items are
    // the count plus one, with item 1 for "Off" (0) and items 2 to 9 for 1 to 8.
    MemoOptionsSelector selector (1, -1, drumsId, -1);
    EXPECT_EQ (describeMenu (selector.buildMenu (Option::styleOption)),
               juce::StringArray ({"1 Centre aligned", "2 [x] Left aligned"}));
    // A count-in of -1 ticks nothing.
    EXPECT_EQ (describeMenu (selector.buildMenu (Option::countInOption)),
               juce::StringArray ({"1 Off", "--", "2 1", "3 2", "4 3", "5 4", "6 5", "7 6", "8 7", "9 8"}));
    EXPECT_EQ (describeMenu (selector.buildMenu (Option::startChunkOption)),
               juce::StringArray ({"# Select a MIDI chunk", "20000 Off", "1 [x] Drums: Fill", "2 Pads: Intro", "--",
                                   "10000 Edit MIDI chunks..."}));
    EXPECT_EQ (describeMenu (selector.buildMenu (Option::endChunkOption)),
               juce::StringArray ({"# Select a MIDI chunk", "20000 [x] Off", "1 Drums: Fill", "2 Pads: Intro", "--",
                                   "10000 Edit MIDI chunks..."}));

    // With no chunks left the header changes and only "Off" and the edit item remain.
    MidiEventModel (padsId).deleteChunk();
    MidiEventModel (drumsId).deleteChunk();
    EXPECT_EQ (describeMenu (selector.buildMenu (Option::endChunkOption)),
               juce::StringArray ({"# No MIDI chunks defined", "20000 [x] Off", "--", "10000 Edit MIDI chunks..."}));
}

TEST_F (MemoOptionsSelectorTest, MenuChoicesSetTheValues)
{
    struct Case
    {
        Option option;
        int item;
        int style, countIn, startChunk, endChunk;
        juce::String buttonText;
    };
    // Every case starts from style 0, count-in 2, start Pads, end Off; item 0 is a dismissed menu
    // and changes nothing, count-in item 9 stores 8, and a chunk item stores the id of the chunk
    // listed at that position.
    const Case cases[] = {
        {Option::styleOption, 2, 1, 2, padsId, -1, "Left aligned"},
        {Option::styleOption, 0, 0, 2, padsId, -1, "Centre aligned"}, // dismissed
        {Option::countInOption, 1, 0, 0, padsId, -1, "Off"},
        {Option::countInOption, 9, 0, 8, padsId, -1, "8"},
        {Option::startChunkOption, MemoOptionsSelector::noChunkItem, 0, 2, -1, -1, "Off"},
        {Option::endChunkOption, 2, 0, 2, padsId, padsId, "Pads: Intro"},
        {Option::startChunkOption, 1, 0, 2, drumsId, -1, "Drums: Fill"},
    };
    for (auto& c : cases)
    {
        MemoOptionsSelector selector (0, 2, padsId, -1);
        selector.applyMenuResult (c.option, c.item);
        EXPECT_EQ (juce::Array<int> ({selector.style, selector.countIn, selector.startChunkId, selector.endChunkId}),
                   juce::Array<int> ({c.style, c.countIn, c.startChunk, c.endChunk}))
            << "option " << (int)c.option << " item " << c.item;
        // Indexed by the option's number, so this array must follow the order of the Option
        // values.
        juce::TextButton* buttons[] = {&selector.styleButton, &selector.countInButton, &selector.startChunkButton,
                                       &selector.endChunkButton};
        EXPECT_EQ (buttons[(int)c.option]->getButtonText(), c.buttonText);
    }
}

TEST_F (MemoOptionsSelectorTest, EditingChunksKeepsTheIdsOfChunksThatStillExistAndShowsTheirNewNames)
{
    MemoOptionsSelector selector (0, 0, padsId, drumsId);
    int openings = 0;
    // Replacing the opener lets the test rename and delete chunks while the editor is "open"; the
    // selector must re-read the chunks after this call returns to pass the checks below.
    selector.openChunkEditor = [&] (juce::Component*)
    {
        ++openings;
        MidiEventModel (padsId).setString ("Name", "Outro");
        MidiEventModel (drumsId).deleteChunk();
    };
    selector.applyMenuResult (Option::startChunkOption, MemoOptionsSelector::editChunksItem);

    EXPECT_EQ (openings, 1);
    EXPECT_EQ (selector.startChunkId, padsId);
    EXPECT_EQ (selector.startChunkButton.getButtonText(), "Pads: Outro");
    // The deleted chunk's id would break the memo's link on saving.
    EXPECT_EQ (selector.endChunkId, -1);
    EXPECT_EQ (selector.endChunkButton.getButtonText(), "Off");
}

// Exercises the real chunk editor: it opens as a modal window, and the queued callback runs inside
// that modal loop, checks the window, then closes it so the call below can return.
TEST_F (MemoOptionsSelectorTest, EditMidiChunksOpensTheChunkEditorOnTopCentredOverTheDialog)
{
    // The dialog's window, centred on the 1280 x 800 test screen.
    juce::Component dialog;
    dialog.setBounds (340, 300, 600, 200);
    // The dialog needs a desktop window of its own to be the top-level component the chunk editor
    // is centred over.
    dialog.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    dialog.setVisible (true);
    MemoOptionsSelector selector (0, 0, padsId, drumsId);
    selector.setBounds (50, 100, 500, 50);
    dialog.addAndMakeVisible (selector);

    bool opened = false;
    juce::MessageManager::callAsync (
        [&]
        {
            // An ASSERT failure here only leaves the lambda, so "opened" stays false and the check
            // after the call reports it.
            auto* window = dynamic_cast<MidiEventsWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (window, nullptr);
            opened = true;
            EXPECT_TRUE (window->isAlwaysOnTop());
            // Centred over the dialog: its centre is (640, 400), so an 800 x 600 window starts at
            // 640 - 400 = 240 and 400 - 300 = 100.
            EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (240, 100, 800, 600));
            // The user deletes the end chunk there.
            MidiEventModel (drumsId).deleteChunk();
            window->closeButtonPressed();
        });
    selector.applyMenuResult (Option::endChunkOption, MemoOptionsSelector::editChunksItem);

    EXPECT_TRUE (opened);
    // Closing the window must leave no modal component behind.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (selector.startChunkId, padsId);
    EXPECT_EQ (selector.endChunkId, -1);
    EXPECT_EQ (selector.endChunkButton.getButtonText(), "Off");
}

TEST_F (MemoOptionsSelectorTest, MemoDialogShowsTheTextWithoutItsMarkerAndStoresTheChosenAlignmentAndCountIn)
{
    struct Case
    {
        juce::String text;
        int countIn;
        int styleItem, countInItem; // the menu items chosen, 0 for none
        juce::StringArray shown;    // the text, the style and count-in buttons as the dialog opens
        juce::String storedText;
        int storedCountIn;
    };
    // A leading "[LEFT]" is stripped for display and sets Left aligned; inside the text, as in "A
    // [LEFT] B", it is plain text. Style item 2 adds the marker when stored and item 1 drops it;
    // count-in item 1 stores 0, item 3 stores 2, and item 0 keeps what was there.
    const Case cases[] = {
        {"[LEFT]Hi there", 2, 0, 0, {"Hi there", "Left aligned", "2"}, "[LEFT]Hi there", 2},
        {"[LEFT]Hi", 2, 1, 1, {"Hi", "Left aligned", "2"}, "Hi", 0},
        {"Hi", 0, 2, 3, {"Hi", "Centre aligned", "Off"}, "[LEFT]Hi", 2},
        {"A [LEFT] B", -1, 0, 0, {"A [LEFT] B", "Centre aligned", "-1"}, "A [LEFT] B", -1},
    };
    for (auto& c : cases)
    {
        // The fields are short name, memo text, count-in, start chunk id and end chunk id.
        MemoFields memo{"Name", c.text, c.countIn, padsId, -1};
        juce::StringArray shown;
        dialogs.answerAlert (
            [&] (Dialogs::AlertRequest& request)
            {
                for (auto* component : request.customComponents)
                {
                    if (auto* text = dynamic_cast<TextBlockEditor*> (component))
                    {
                        // The text goes to the front so "shown" reads text, style, count-in
                        // whatever order the components come in.
                        shown.insert (0, text->editor->getText());
                        // A fixed-width font keeps chords lined up above the words as they are typed.
                        EXPECT_EQ (text->editor->getFont().getTypefaceName(),
                                   juce::Font::getDefaultMonospacedFontName());
                        EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (500, 150));
                    }
                    if (auto* options = dynamic_cast<MemoOptionsSelector*> (component))
                    {
                        shown.add (options->styleButton.getButtonText());
                        shown.add (options->countInButton.getButtonText());
                        options->applyMenuResult (Option::styleOption, c.styleItem);
                        options->applyMenuResult (Option::countInOption, c.countInItem);
                    }
                }
                request.textFields[0].text = "Renamed";
                // Returning 1 accepts the dialog, which then stores the renamed short name and the
                // row's choices; returning 0 below cancels it.
                return 1;
            });
        ASSERT_TRUE (runMemoDialog ("Edit the memo:", memo, true)) << c.text;
        EXPECT_EQ (shown, c.shown) << c.text;
        EXPECT_EQ (memo.shortName, "Renamed");
        EXPECT_EQ (memo.memoText, c.storedText) << c.text;
        EXPECT_EQ (memo.countIn, c.storedCountIn) << c.text;
        EXPECT_EQ (memo.startChunkId, padsId);
        EXPECT_EQ (memo.endChunkId, -1);
    }

    // Cancel leaves the memo as it was.
    MemoFields memo{"Name", "[LEFT]Hi", 2, padsId, -1};
    dialogs.answerAlert (
        [] (Dialogs::AlertRequest& request)
        {
            request.textFields[0].text = "Renamed";
            return 0;
        });
    EXPECT_FALSE (runMemoDialog ("Edit the memo:", memo, true));
    EXPECT_EQ (memo.shortName, "Name");
    EXPECT_EQ (memo.memoText, "[LEFT]Hi");
}

TEST_F (MemoOptionsSelectorTest, ColumnsOfAFiveHundredPixelRow)
{
    MemoOptionsSelector selector (0, 0, -1, -1);
    selector.setSize (500, 50);
    // 500 pixels split into columns of 90, 90, 140 and 140 with 10-pixel gaps and a 5-pixel margin
    // at each side (5 + 90 + 10 + 90 + 10 + 140 + 10 + 140 + 5 = 500); labels fill the top 25
    // pixels and buttons the bottom 25.
    EXPECT_EQ (selector.styleLabel.getBounds(), juce::Rectangle<int> (5, 0, 90, 25));
    EXPECT_EQ (selector.countInButton.getBounds(), juce::Rectangle<int> (105, 25, 90, 25));
    EXPECT_EQ (selector.startChunkButton.getBounds(), juce::Rectangle<int> (205, 25, 140, 25));
    EXPECT_EQ (selector.endChunkLabel.getBounds(), juce::Rectangle<int> (355, 0, 140, 25));
}
