#include "ButtonLabel.h"

#include <algorithm>

namespace
{
// Inside the rounded outline, which is stroked one pixel in from the button's edges.
constexpr int innerMargin = 2;

int verticalIndent (const juce::Button& button)
{
    return juce::jmin (4, button.proportionOfHeight (0.3f));
}

std::optional<juce::GlyphArrangement> wholeIn (const juce::String& text, const juce::Font& font,
                                               juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return std::nullopt;

    juce::GlyphArrangement glyphs;
    // A horizontal scale of 1: a label squeezed to fit is as hard to read as one cut short.
    glyphs.addFittedText (font, text, (float)area.getX(), (float)area.getY(), (float)area.getWidth(),
                          (float)area.getHeight(), juce::Justification::centred, 2, 1.0f);
    if (!ButtonLabel::showsWhole (glyphs, text))
        return std::nullopt;

    // Two lines in a short button: JUCE shrinks their font to share the height.
    const float smallest = juce::jmin (font.getHeight(), ButtonLabel::smallestHeight);
    for (auto& glyph : glyphs)
        if (glyph.getBounds().getHeight() < smallest)
            return std::nullopt;
    return glyphs;
}
} // namespace

juce::Rectangle<int> ButtonLabel::usualArea (const juce::Button& button, const juce::Font& font, int iconRoom)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = verticalIndent (button);
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2)) + iconRoom;
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));

    return {leftIndent, yIndent, width - leftIndent - rightIndent, height - yIndent * 2};
}

juce::Rectangle<int> ButtonLabel::innerArea (const juce::Button& button, int iconRight)
{
    const int yIndent = verticalIndent (button);
    const int left = iconRight + innerMargin;
    return {left, yIndent, juce::jmax (0, button.getWidth() - left - innerMargin),
            juce::jmax (0, button.getHeight() - yIndent * 2)};
}

namespace
{
struct Fitted
{
    juce::GlyphArrangement glyphs;
    float height = 0.0f;
};

// The size the glyphs are drawn at, which is smaller than the font asked for when JUCE shrank
// two lines to share the height.
Fitted drawnAt (juce::GlyphArrangement glyphs, const juce::Font& font)
{
    float height = font.getHeight();
    for (auto& glyph : glyphs)
        if (!glyph.isWhitespace())
            height = std::min (height, glyph.getBounds().getHeight());
    return {std::move (glyphs), height};
}

std::optional<Fitted> fitted (const juce::String& text, const juce::Font& font, juce::Rectangle<int> usual,
                              juce::Rectangle<int> inner)
{
    if (text.trim().isEmpty())
        return Fitted{{}, font.getHeight()};

    if (auto glyphs = wholeIn (text, font, usual))
        return drawnAt (std::move (*glyphs), font);

    for (float height = font.getHeight(); height >= ButtonLabel::smallestHeight; height -= 0.5f)
        if (auto glyphs = wholeIn (text, font.withHeight (height), inner))
            return drawnAt (std::move (*glyphs), font.withHeight (height));

    return std::nullopt;
}
} // namespace

std::optional<juce::GlyphArrangement> ButtonLabel::fit (const juce::String& text, const juce::Font& font,
                                                        juce::Rectangle<int> usual, juce::Rectangle<int> inner)
{
    if (auto label = fitted (text, font, usual, inner))
        return std::move (label->glyphs);
    return std::nullopt;
}

std::optional<float> ButtonLabel::fittingHeight (const juce::String& text, const juce::Font& font,
                                                 juce::Rectangle<int> usual, juce::Rectangle<int> inner)
{
    if (auto label = fitted (text, font, usual, inner))
        return label->height;
    return std::nullopt;
}

bool ButtonLabel::showsWhole (const juce::GlyphArrangement& glyphs, const juce::String& text)
{
    // The words as drawn: a space or the start of a new line ends one. A word broken across two
    // lines, or cut short with dots, is not one of the label's words.
    juce::String shown;
    const juce::PositionedGlyph* previous = nullptr;
    for (auto& glyph : glyphs)
    {
        if (glyph.isWhitespace() || (previous != nullptr && glyph.getBaselineY() != previous->getBaselineY()))
            shown << ' ';
        if (!glyph.isWhitespace())
            shown << juce::String::charToString (glyph.getCharacter());
        previous = &glyph;
    }

    return juce::StringArray::fromTokens (shown, false) == juce::StringArray::fromTokens (text, false);
}
