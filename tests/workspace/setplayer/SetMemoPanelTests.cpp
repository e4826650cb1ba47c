// A memo too long for its panel even at the smallest readable size: the lines that fit, the
// last of them saying how many are left out.
#include "LeftOutMark.h"

#include "look/Palette.h"
#include "workspace/MemoLook.h"

#include <gtest/gtest.h>

#include <functional>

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

    // In narrower panels the mark wraps its line, and fewer lines are shown: the mark goes to a
    // line of its own, whole where it fits there, else word by word.
    label.setText (numberedLines (16), juce::dontSendNotification);
    const auto smallest = label.getFont().withHeight (MemoLabel::smallestHeight);
    const auto wordByWord = [] (int left)
    { return leftOutMark (left).replace (juce::String::fromUTF8 ("\xc2\xa0"), " "); };
    struct Narrow
    {
        const char* name;
        float width;
        std::function<juce::String (int)> mark;
    };
    const Narrow narrowCases[] = {
        {"the mark whole", smallest.getStringWidthFloat (leftOutMark (16).trimStart()) + 2.0f, leftOutMark},
        {"the mark word by word", smallest.getStringWidthFloat ("Line 16") + 2.0f, wordByWord},
    };
    for (const auto& c : narrowCases)
    {
        const auto narrow = label.layOut (c.width, height);
        EXPECT_LE (narrow.text.getHeight(), height) << c.name;
        int shownLines = 0;
        for (int k = 1; k < 9; ++k)
            shownLines = narrow.shown == numberedLines (k) + c.mark (16 - k) ? k : shownLines;
        EXPECT_GT (shownLines, 0) << c.name << ": " << narrow.shown;
        for (auto& word : juce::StringArray::fromTokens (narrow.shown, " \n", ""))
            EXPECT_LE (smallest.getStringWidthFloat (word), c.width) << c.name << ": " << word;
    }
}
