/*
 * Checks the six cell texts that midiMessageCellTexts gives a message, the note and controller
 * names, the popup menus MessageTable builds for a message's channel, type, data bytes and output
 * device, and its time parser. describeMenu flattens each menu into text lines, so a whole menu
 * can be compared as one string array. The cases include bytes and channels outside the MIDI
 * ranges, which must show as stored, and in the menus they must tick no item.
 */
#include "workspace/midieditor/MessageTable.h"
#include "workspace/midieditor/MidiMessageTexts.h"

#include <gtest/gtest.h>

namespace
{
// One row of the cell-text table. The message fields are device, time, channel, status byte, data1
// and data2. The texts are expected in the order time, device, channel, type, data1 and data2.
struct CellCase
{
    MidiChunkMessage message;
    std::vector<juce::String> texts;
};

// A menu as lines: "# header", "id text" with " *" when ticked, "-" for a separator, and
// "> name" followed by the sub-menu's lines indented.
juce::StringArray describeMenu (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    // The iterator walks only this menu's own level. Sub-menus are reached by recursing with two
    // more spaces of indent, which is how nesting shows in the lines.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.add (indent + "# " + item.text);
        else if (item.isSeparator)
            lines.add (indent + "-");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "> " + item.text);
            lines.addArray (describeMenu (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
    }
    return lines;
}
} // namespace

TEST (MidiMessageTexts, CellTextsFollowTheTypeAndTheNameTables)
{
    // The time shows with two decimals, so 12.345 gives "12.35", and the channel shows one higher
    // than stored. Status 160 has no type name, so its three type-dependent texts are empty. An
    // empty device shows the device prompt and a dash in every later column.
    const CellCase cases[] = {
        {{"Synth", 0.5, 9, 144, 60, 100}, {"0.50", "Synth", "Ch 10", "Note ON", "C3", "Velocity 100"}},
        {{"Synth", 12.345, 0, 128, 0, 0}, {"12.35", "Synth", "Ch 1", "Note OFF", "C-2", "Velocity 0"}},
        {{"Synth", 0, 15, 144, 127, 127}, {"0.00", "Synth", "Ch 16", "Note ON", "G8", "Velocity 127"}},
        {{"Synth", 0, 0, 144, 1, 1}, {"0.00", "Synth", "Ch 1", "Note ON", "C#-2", "Velocity 1"}},
        {{"Synth", 0, 0, 192, 0, 0}, {"0.00", "Synth", "Ch 1", "Program change", "Prog 1", "not used"}},
        {{"Synth", 0, 0, 160, 60, 100}, {"0.00", "Synth", "Ch 1", "", "", ""}},
        {{"Synth", 0, 0, 176, 20, 64}, {"0.00", "Synth", "Ch 1", "CC control", "20", "64"}},
        {{"Synth", 0, 0, 176, 66, 0}, {"0.00", "Synth", "Ch 1", "CC control", "66 Sostenato Pedal", "0"}},
        {{"Synth", 0, 0, 176, 7, 0}, {"0.00", "Synth", "Ch 1", "CC control", "7 Main Volume (coarse)", "0"}},
        {{"Synth", 0, 0, 224, 5, 64}, {"0.00", "Synth", "Ch 1", "Pitch wheel", "LSB 5", "MSB 64"}},
        {{"", 1.0, 9, 144, 60, 100}, {"1.00", "-SELECT DEVICE-", "-", "-", "-", "-"}},
        // Bytes from an old or hand-edited library name no note, controller or program.
        {{"Synth", 0, 0, 144, 200, -1}, {"0.00", "Synth", "Ch 1", "Note ON", "200", "-1"}},
        {{"Synth", 0, 0, 176, 128, 300}, {"0.00", "Synth", "Ch 1", "CC control", "128", "300"}},
        {{"Synth", 0, 0, 192, -5, 999}, {"0.00", "Synth", "Ch 1", "Program change", "-5", "not used"}},
        // Channels beyond 0 to 15 show as stored, to the int's ends.
        {{"Synth", 0, 2147483647, 144, 60, 100}, {"0.00", "Synth", "Ch 2147483648", "Note ON", "C3", "Velocity 100"}},
        {{"Synth", 0, 2147483647, 160, 60, 100}, {"0.00", "Synth", "Ch 2147483648", "", "", ""}},
        {{"Synth", 0, -2147483647 - 1, 144, 60, 100},
         {"0.00", "Synth", "Ch -2147483647", "Note ON", "C3", "Velocity 100"}},
    };

    for (auto& c : cases)
    {
        const auto texts = midiMessageCellTexts (c.message);
        // The streamed status and data bytes name the failing case, which the two arrays alone
        // would not.
        EXPECT_EQ (texts, juce::StringArray (c.texts.data(), (int)c.texts.size()))
            << c.message.message << "/" << c.message.data1 << "/" << c.message.data2;
    }
}

TEST (MidiMessageTexts, NoteAndControllerNamesCoverAll128Values)
{
    // Notes count from C-2 at 0, so 24 (two octaves of 12) is C0 and 59 is B2, one below 60's C3.
    // A controller with no name in the table shows only its number, as 31 does.
    EXPECT_EQ (midiNoteName (24), "C0");
    EXPECT_EQ (midiNoteName (59), "B2");
    EXPECT_EQ (midiControllerName (0), "0 Bank Select (coarse)");
    EXPECT_EQ (midiControllerName (31), "31");
    EXPECT_EQ (midiControllerName (127), "127 Poly");
}

TEST (MessageTableMenus, ItemIdsAreTheValuePlusOneAndTheChannelNumber)
{
    // A channel stored as 0 to 15 is listed as 1 to 16, so stored 9 ticks item 10. The 17 lines
    // are the header plus 16 channels.
    auto channel = describeMenu (MessageTable::makeChannelMenu (9));
    ASSERT_EQ (channel.size(), 17);
    EXPECT_EQ (channel[0], "# Select a MIDI channel");
    EXPECT_EQ (channel[1], "1 1");
    EXPECT_EQ (channel[10], "10 10 *");
    EXPECT_EQ (channel[16], "16 16");
    // A channel no menu item names ticks none.
    for (int stored : {-1, 16, 2147483647})
        EXPECT_FALSE (describeMenu (MessageTable::makeChannelMenu (stored)).joinIntoString ("|").contains ("*"))
            << stored;

    // The type menu's item ids are the status bytes themselves, listed in this order rather than
    // sorted.
    EXPECT_EQ (describeMenu (MessageTable::makeTypeMenu (176)),
               juce::StringArray ({"# Select a MIDI message type", "144 Note ON", "128 Note OFF", "176 CC control *",
                                   "192 Program change", "224 Pitch wheel"}));

    // A header plus all 128 notes, each note's id one above its value, so stored 60 ticks id 61
    // "C3".
    auto notes = describeMenu (MessageTable::makeData1Menu (144, 60));
    ASSERT_EQ (notes.size(), 129);
    EXPECT_EQ (notes[0], "# Select a note");
    EXPECT_EQ (notes[1], "1 C-2");
    EXPECT_EQ (notes[61], "61 C3 *");
    EXPECT_EQ (notes[128], "128 G8");

    // Controller 66 is item 67 with the same text as its cell. Program 0 is listed as "1". Pitch
    // wheel LSB values are listed raw, so 127 is item 128. Status 160 gets an empty menu.
    EXPECT_EQ (describeMenu (MessageTable::makeData1Menu (176, 0))[67], "67 66 Sostenato Pedal");
    EXPECT_EQ (describeMenu (MessageTable::makeData1Menu (192, 0))[1], "1 1 *");
    EXPECT_EQ (describeMenu (MessageTable::makeData1Menu (224, 0))[128], "128 127");
    EXPECT_TRUE (describeMenu (MessageTable::makeData1Menu (160, 0)).isEmpty());

    // The data2 header depends on the type. Status 160 gets no header, so its first line is
    // already the value 0, ticked.
    EXPECT_EQ (describeMenu (MessageTable::makeData2Menu (128, 100))[0], "# Select the note velocity");
    EXPECT_EQ (describeMenu (MessageTable::makeData2Menu (128, 100))[101], "101 100 *");
    EXPECT_EQ (describeMenu (MessageTable::makeData2Menu (176, 0))[0], "# Select the CC value");
    EXPECT_EQ (describeMenu (MessageTable::makeData2Menu (224, 0))[0], "# Select the pitch MSB");
    EXPECT_EQ (describeMenu (MessageTable::makeData2Menu (160, 0))[0], "1 0 *") << "no header";

    // A stored byte outside 0 to 127 ticks nothing.
    EXPECT_FALSE (describeMenu (MessageTable::makeData1Menu (144, 200)).joinIntoString ("\n").contains ("*"));
}

TEST (MessageTableMenus, OutputMenuListsTheDevicesOnceForTheRowAndOnceForEachForAllRange)
{
    // Items 1 and up set the device for this row. Each "for all" sub-menu repeats the devices with
    // ids offset by 1000, 2000 or 3000 for the chunk, the category or all categories. The row's
    // current device is ticked in every list.
    EXPECT_EQ (
        describeMenu (MessageTable::makeOutputMenu ({"Drums", "Synth"}, "Synth")),
        juce::StringArray ({"# Select a MIDI output device", "1 Drums", "2 Synth *", "-", "> Set MIDI device for all",
                            "  > messages in this chunk", "    1001 Drums", "    1002 Synth *",
                            "  > chunks in this category", "    2001 Drums", "    2002 Synth *",
                            "  > chunks in ALL categories", "    3001 Drums", "    3002 Synth *"}));
}

TEST (MessageTableTime, OnlyANumberOfSecondsUpToTheMaximumIsAccepted)
{
    // With an exponent as well, the form in which the editor shows a very small time.
    const std::pair<const char*, float> accepted[] = {
        {"2.5", 2.5f},       {"0", 0.0f},         {" 7 ", 7.0f},    {".25", 0.25f},     {"3.", 3.0f},
        {"10800", 10800.0f}, {"1e-05", 0.00001f}, {"1e3", 1000.0f}, {"2.5E+2", 250.0f}, {"1.08e4", 10800.0f}};
    // Accepted text is a non-negative decimal with an optional exponent, surrounding spaces
    // allowed, up to 10800 s; "1.08e4" sits exactly on that limit.
    for (auto [text, expected] : accepted)
    {
        float seconds = -1;
        EXPECT_TRUE (MessageTable::parseMessageTime (text, seconds)) << text;
        EXPECT_FLOAT_EQ (seconds, expected) << text;
    }

    // Rejected text includes signs, units, bare points or exponents, NaN and infinity, and values
    // past the limit: "1e5" is above 10800, and "1e400" is past the range of float.
    for (auto* text : {"", ".", "-1", "-0.5", "abc", "1.5s", "1.2.3", "10800.01", "99999999999", "nan", "inf", "1e",
                       "e3", ".e3", "1e+", "1e3.5", "-1e-3", "1e5", "1e400"})
    {
        float seconds = -1;
        EXPECT_FALSE (MessageTable::parseMessageTime (text, seconds)) << text;
        // On rejection the output is left untouched, which the preset -1 makes visible.
        EXPECT_EQ (seconds, -1) << text;
    }
}
