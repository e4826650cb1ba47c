/*
 * Lays out four columns, each a label over a button, for a memo's style, its count-in and the MIDI
 * chunks sent at its start and end. Each click builds a popup menu from the current value and maps
 * the chosen item back into the public field, after which every button text is redrawn. Chunk
 * menus list the database's chunks in the order in which they are fetched at that moment. Their
 * last entry opens the chunk editor and then drops any chosen chunk whose row is gone.
 */
#include "workspace/songeditor/MemoOptionsSelector.h"

#include "datastore/KeDatabase.h"
#include "datastore/MidiEventModel.h"
#include "datastore/ShowMemoModel.h"
#include "platform/Dialogs.h"
#include "workspace/midieditor/MidiEventsWindow.h" // a memo's chunks are edited in the chunk editor

namespace
{
// Shows "Off" for an id of 0 or below, and for an id whose row no longer exists.
juce::String chunkText (int chunkId)
{
    MidiEventModel chunk;
    return chunkId > 0 && chunk.bindIfExists (chunkId) ? chunk.getDisplayName() : juce::String ("Off");
}
} // namespace

MemoOptionsSelector::MemoOptionsSelector (int style_, int countIn_, int startChunkId_, int endChunkId_)
    : style (style_), countIn (countIn_), startChunkId (startChunkId_), endChunkId (endChunkId_),
      openChunkEditor ([] (juce::Component* topLevel) { MidiEventsWindow::showModal (topLevel, true); })
{
    for (auto* label : {&styleLabel, &countInLabel, &startChunkLabel, &endChunkLabel})
        addAndMakeVisible (label);
    for (auto* button : {&styleButton, &countInButton, &startChunkButton, &endChunkButton})
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }
    // Gives the buttons their texts from the constructor's values.
    refreshButtons();
}

MemoOptionsSelector::~MemoOptionsSelector()
{
    for (auto* button : {&styleButton, &countInButton, &startChunkButton, &endChunkButton})
        button->removeListener (this);
}

void MemoOptionsSelector::refreshButtons()
{
    styleButton.setButtonText (style != 0 ? "Left aligned" : "Centre aligned");
    countInButton.setButtonText (countIn != 0 ? juce::String (countIn) : juce::String ("Off"));
    startChunkButton.setButtonText (chunkText (startChunkId));
    endChunkButton.setButtonText (chunkText (endChunkId));
}

int& MemoOptionsSelector::chunkIdOf (Option option)
{
    return option == startChunkOption ? startChunkId : endChunkId;
}

juce::PopupMenu MemoOptionsSelector::buildMenu (Option option) const
{
    juce::PopupMenu menu;
    switch (option)
    {
        case styleOption:
            // Item ids are the value plus 1, because 0 means the menu was dismissed.
            // applyMenuResult subtracts 1 again, so centre is style 0 and left is style 1.
            menu.addItem (1, "Centre aligned", true, style == 0);
            menu.addItem (2, "Left aligned", true, style == 1);
            break;

        case countInOption:
            menu.addItem (1, "Off", true, countIn == 0);
            menu.addSeparator();
            // The same offset applies here: "Off" is item 1, giving countIn 0, and n beats is item
            // n + 1, up to ShowMemoModel::longestCountIn.
            for (int beats = 1; beats <= ShowMemoModel::longestCountIn; ++beats)
                menu.addItem (beats + 1, juce::String (beats), true, countIn == beats);
            break;

        case startChunkOption:
        case endChunkOption:
        {
            const int current = option == startChunkOption ? startChunkId : endChunkId;
            const auto chunks = KeDatabase::getInstance()->getAllMidiEvents();
            menu.addSectionHeader (chunks.empty() ? "No MIDI chunks defined" : "Select a MIDI chunk");
            menu.addItem (noChunkItem, "Off", true, current == -1);
            // Item n stands for the nth chunk in this list. applyMenuResult fetches the list again
            // and takes entry n - 1, so both calls depend on getAllMidiEvents returning the same
            // order. The fixed ids 10000 and 20000 stay clear of these positions only while there
            // are fewer than 10000 chunks.
            int item = 1;
            for (auto& chunk : chunks)
                menu.addItem (item++, chunk.getDisplayName(), true, chunk.getId() == current);
            menu.addSeparator();
            menu.addItem (editChunksItem, "Edit MIDI chunks...");
            break;
        }
    }
    return menu;
}

void MemoOptionsSelector::applyMenuResult (Option option, int itemId)
{
    // A dismissed menu changes no value, but the button texts are still refreshed.
    if (itemId != 0)
    {
        switch (option)
        {
            case styleOption:
                style = itemId - 1;
                break;

            case countInOption:
                countIn = itemId - 1;
                break;

            case startChunkOption:
            case endChunkOption:
            {
                auto& chunkId = chunkIdOf (option);
                if (itemId == noChunkItem)
                {
                    chunkId = -1;
                }
                else if (itemId == editChunksItem)
                {
                    openChunkEditor (getTopLevelComponent());
                    // The editor may have deleted the chunk; a memo saved with its id would
                    // break the memo's link to the chunk table.
                    MidiEventModel chunk;
                    // Both ids are checked, not only this button's, because either chunk may have
                    // been deleted; -1 is the "Off" value.
                    for (auto* id : {&startChunkId, &endChunkId})
                        if (*id > 0 && !chunk.bindIfExists (*id))
                            *id = -1;
                }
                else
                {
                    const auto chunks = KeDatabase::getInstance()->getAllMidiEvents();
                    // A position outside the freshly fetched list leaves the id unchanged.
                    if (itemId >= 1 && itemId <= (int)chunks.size())
                        chunkId = chunks[(size_t)itemId - 1].getId();
                }
                break;
            }
        }
    }
    refreshButtons();
}

void MemoOptionsSelector::buttonClicked (juce::Button* button)
{
    // Any button not matched below counts as the style button.
    Option option = styleOption;
    if (button == &countInButton)
        option = countInOption;
    else if (button == &startChunkButton)
        option = startChunkOption;
    else if (button == &endChunkButton)
        option = endChunkOption;

    applyMenuResult (option, dialogs().showPopupMenu (buildMenu (option)));
}

void MemoOptionsSelector::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The columns take 20 %, 20 % and 30 % of the width and the fourth takes the rest; each jmin
    // keeps the running sum within w. Example: w = 500 gives 100, 100, 150 and 150.
    const int c1 = juce::jmin (w, (int)(0.2 * w));
    const int c2 = juce::jmin (w - c1, (int)(0.2 * w));
    const int c3 = juce::jmin (w - c1 - c2, (int)(0.3 * w));
    const int columns[] = {c1, c2, c3, w - c1 - c2 - c3};

    juce::Label* labels[] = {&styleLabel, &countInLabel, &startChunkLabel, &endChunkLabel};
    juce::TextButton* buttons[] = {&styleButton, &countInButton, &startChunkButton, &endChunkButton};
    int x = 0;
    for (int i = 0; i < 4; ++i)
    {
        // A 5-pixel margin on each side of every column, with the width never below 0. The label
        // takes the top half and the button takes the rest, so h = 51 gives 25 and 26.
        const int width = juce::jmax (0, columns[i] - 10);
        labels[i]->setBounds (x + 5, 0, width, h / 2);
        buttons[i]->setBounds (x + 5, h / 2, width, h - h / 2);
        x += columns[i];
    }
}
