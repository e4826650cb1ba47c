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
} // namespace

MemoLabel::Layout MemoLabel::layOut (float width, float height) const
{
    const auto font = getFont();
    const auto colour = findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    const float smallest = juce::jmin (font.getHeight(), smallestHeight);

    for (float size = font.getHeight();; size = juce::jmax (smallest, size - 1.0f))
    {
        const auto sized = font.withHeight (size);
        auto layout = layOutAt (getText(), sized, getJustificationType(), colour, width);
        const bool fits = layout.getHeight() <= height && everyWordFits (getText(), sized, width);
        if (fits || layout.getNumLines() == 0)
            return {std::move (layout), fits};

        if (size <= smallest)
        {
            // The lines that fit whole, the first at least: a line cut through reads as nothing.
            int lines = 1;
            while (lines < layout.getNumLines() && layout.getLine (lines).getLineBoundsY().getEnd() <= height)
                ++lines;
            const auto shown = getText().substring (0, layout.getLine (lines - 1).stringRange.getEnd());
            return {layOutAt (shown, sized, getJustificationType(), colour, width), false};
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
