#include "workspace/MemoLook.h"

#include "look/Palette.h"

MemoLook memoLook (const juce::String& memo, float fontSize)
{
    if (!memo.contains ("[LEFT]"))
        return {memo, juce::Justification::centred, arialFont (fontSize).boldened()};

    return {memo.fromFirstOccurrenceOf ("[LEFT]", false, false), juce::Justification::centredLeft,
            juce::Font (juce::Font::getDefaultMonospacedFontName(), fontSize, juce::Font::plain)};
}

namespace
{
juce::TextLayout layOutAt (const juce::String& text, const juce::Font& font, juce::Justification justification,
                           juce::Colour colour, float width)
{
    juce::AttributedString attributed;
    attributed.setText (text);
    attributed.setFont (font);
    attributed.setColour (colour);
    attributed.setJustification (justification.getOnlyHorizontalFlags());
    attributed.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

// A word wider than the line would be broken inside it.
bool everyWordFits (const juce::String& text, const juce::Font& font, float width)
{
    for (const auto& word : juce::StringArray::fromTokens (text, " \t\r\n", {}))
        if (font.getStringWidthFloat (word) > width)
            return false;
    return true;
}

// How many lines are left out, to end the last line shown. Its words are joined by spaces that
// do not break, so that it wraps as one, unless that is wider than a line, where it would be
// broken inside a word.
juce::String leftOutMark (int left, const juce::Font& font, float width)
{
    const juce::StringArray words{juce::String::fromUTF8 ("\xe2\x80\xa6"), juce::String (left), "more",
                                  left == 1 ? "line" : "lines"};
    const auto joined = words.joinIntoString (juce::String::fromUTF8 ("\xc2\xa0"));
    return " " + (font.getStringWidthFloat (joined) <= width ? joined : words.joinIntoString (" "));
}
} // namespace

MemoLabel::Layout MemoLabel::layOut (float width, float height) const
{
    const auto font = getFont();
    const auto colour = findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    const float smallest = juce::jmin (font.getHeight(), smallestHeight);
    const auto text = getText();

    for (float size = font.getHeight();; size = juce::jmax (smallest, size - 1.0f))
    {
        const auto sized = font.withHeight (size);
        auto layout = layOutAt (text, sized, getJustificationType(), colour, width);
        const bool fits = layout.getHeight() <= height && everyWordFits (text, sized, width);
        if (fits || layout.getNumLines() == 0)
            return {std::move (layout), text, fits};

        if (size <= smallest)
        {
            // The lines that fit whole, the first at least (a line cut through reads as
            // nothing), the last of them saying how many lines are left out, counted as they
            // would be drawn. When the mark wraps to a line of its own and that does not fit,
            // one line of the memo fewer is shown.
            int lines = 1;
            while (lines < layout.getNumLines() && layout.getLine (lines).getLineBoundsY().getEnd() <= height)
                ++lines;
            for (;; --lines)
            {
                const auto shown = text.substring (0, layout.getLine (lines - 1).stringRange.getEnd()).trimEnd() +
                                   leftOutMark (layout.getNumLines() - lines, sized, width);
                auto marked = layOutAt (shown, sized, getJustificationType(), colour, width);
                if (lines == 1 || marked.getHeight() <= height)
                    return {std::move (marked), shown, false};
            }
        }
    }
}

void MemoLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    if (isBeingEdited())
        return;

    const auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    // The panels size the label by whole pixels: a pixel more keeps a line that fits from being
    // wrapped by a fraction of one.
    const auto layout = layOut (area.getWidth() + 1.0f, area.getHeight());
    // Centred while it fits; otherwise from the top, so that the first line is the one shown.
    const float spare = area.getHeight() - layout.text.getHeight();
    const float top = layout.fits && getJustificationType().testFlags (juce::Justification::verticallyCentred)
                          ? area.getY() + spare / 2.0f
                          : area.getY();
    layout.text.draw (g, {area.getX(), top, area.getWidth(), layout.text.getHeight()});
}
