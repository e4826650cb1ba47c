// A memo too long for its panel even at the smallest readable size: the lines that fit, the
// last of them saying how many are left out.
#include "LeftOutMark.h"

#include "look/Palette.h"
#include "workspace/MemoLook.h"

#include <gtest/gtest.h>

namespace
{
juce::String numberedLines (int count)
{
    juce::StringArray lines;
    for (int i = 1; i <= count; ++i)
        lines.add ("Line " + juce::String (i));
    return lines.joinIntoString ("\n");
}

// The height of a line of text at the smallest size a memo is drawn at.
float smallestLineHeight (const juce::Font& font)
{
    juce::AttributedString two;
    two.setText ("A\nB");
    two.setFont (font.withHeight (MemoLabel::smallestHeight));
    juce::TextLayout layout;
    layout.createLayout (two, 1000.0f);
    return layout.getHeight() / 2.0f;
}
} // namespace

TEST (MemoLabelMark, AMemoThatDoesNotFitEndsItsLastShownLineWithHowManyLinesAreLeftOut)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        const char* name;
        juce::String memo, shown;
        bool fits;
    };
    const Case cases[] = {
        {"sixteen lines where nine fit", numberedLines (16), numberedLines (9) + leftOutMark (7), false},
        {"one line left out", numberedLines (10), numberedLines (9) + leftOutMark (1), false},
        {"a memo that fits is shown whole, without a mark", numberedLines (9), numberedLines (9), true},
    };

    MemoLabel label;
    label.setFont (arialFont (60.0f).boldened());
    const float lineHeight = smallestLineHeight (label.getFont());
    const float height = lineHeight * 9.5f;
    for (const auto& c : cases)
    {
        label.setText (c.memo, juce::dontSendNotification);
        const auto layout = label.layOut (400.0f, height);
        EXPECT_EQ (layout.shown, c.shown) << c.name;
        EXPECT_EQ (layout.fits, c.fits) << c.name;
        EXPECT_LE (layout.text.getHeight(), height) << c.name;
    }

    // In a panel as wide as the memo's widest line the mark wraps its line: fewer lines are
    // shown, and the count says so.
    label.setText (numberedLines (16), juce::dontSendNotification);
    const auto narrow = label.layOut (
        label.getFont().withHeight (MemoLabel::smallestHeight).getStringWidthFloat ("Line 16") + 2.0f, height);
    EXPECT_LE (narrow.text.getHeight(), height);
    int shownLines = 0;
    for (int k = 1; k < 9; ++k)
        shownLines = narrow.shown == numberedLines (k) + leftOutMark (16 - k) ? k : shownLines;
    EXPECT_GT (shownLines, 0) << narrow.shown;
}
