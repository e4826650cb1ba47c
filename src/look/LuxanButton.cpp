/*
 * Draws a text button with an optional compiled-in icon and lays its label out through
 * ButtonLabel. Painting and the tooltip both go through labelLayout(): it starts from a fixed-size
 * button font, lowers it to the row's label height when the parent is a LuxanToolbar, and asks
 * ButtonLabel for glyphs in the room right of the icon. largestLabelHeight() does the same without
 * the row's limit. When no layout reads whole, the tooltip falls back to the label, and painting
 * shows the icon alone or, with no icon, the label squeezed into the usual room.
 */
#include "LuxanButton.h"

#include "BinaryData.h"
#include "ButtonLabel.h"
#include "LuxanToolbar.h"

LuxanButton::LuxanButton (const juce::String& buttonText, const juce::String& iconFileName, const juce::String& tooltip)
    : juce::TextButton (buttonText, tooltip)
{
    setIcon (iconFileName);
}

LuxanButton::~LuxanButton() = default;

void LuxanButton::setIcon (const juce::String& iconFileName)
{
    int size = 0;
    // Looks the name up among the compiled-in resources; size receives the byte count of what is
    // found.
    const char* data = getImageDataForFile (iconFileName, size);

    if (data == nullptr)
        return;

    // Data that does not parse as an image also leaves the old icon in place.
    if (auto drawable = juce::Drawable::createFromImageData (data, (size_t)size))
        icon = std::move (drawable);
}

juce::Font LuxanButton::buttonFont() const
{
    // A fixed height, not the button's: the text of every toolbar button starts at the same size.
    return getLookAndFeel().getTextButtonFont (const_cast<LuxanButton&> (*this), 36);
}

juce::Rectangle<int> LuxanButton::usualArea (const juce::Font& font) const
{
    // The usual room keeps getHeight() - 4 free at the left for the icon: 26 pixels on a 30-pixel
    // button.
    return ButtonLabel::usualArea (*this, font, icon != nullptr ? getHeight() - 4 : 0);
}

juce::Rectangle<int> LuxanButton::innerArea() const
{
    // The icon is drawn from iconInset to height - iconInset, so its right edge is height -
    // iconInset: 28 on a 30-pixel button with the default inset of 2.
    return ButtonLabel::innerArea (*this, icon != nullptr ? juce::roundToInt ((float)getHeight() - iconInset) : 0);
}

std::optional<float> LuxanButton::largestLabelHeight() const
{
    const auto font = buttonFont();
    return ButtonLabel::fittingHeight (getButtonText(), font, usualArea (font), innerArea());
}

std::optional<juce::GlyphArrangement> LuxanButton::labelLayout() const
{
    auto font = buttonFont();
    // The row's height only lowers the font, never raises it past the button font; a row with no
    // height leaves the button font as it is.
    if (const auto* row = dynamic_cast<const LuxanToolbar*> (getParentComponent()))
        if (const auto rowHeight = row->labelHeight(); rowHeight.has_value() && *rowHeight < font.getHeight())
            font = font.withHeight (*rowHeight);
    return ButtonLabel::fit (getButtonText(), font, usualArea (font), innerArea());
}

juce::String LuxanButton::getTooltip()
{
    // A button not laid out yet shows nothing.
    const auto tooltip = juce::TextButton::getTooltip();
    // A tooltip that was given wins, and a label that reads whole needs none.
    if (tooltip.isNotEmpty() || getLocalBounds().isEmpty() || labelLayout().has_value())
        return tooltip;

    // Its icon alone, or only part of its label, is shown: the label is what the pointer tells.
    return getButtonText();
}

void LuxanButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace juce;

    auto& lf = getLookAndFeel();
    const bool on = getToggleState();

    lf.drawButtonBackground (g, *this, findColour (on ? TextButton::buttonOnColourId : TextButton::buttonColourId),
                             shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));

    // Glyphs are already in the button's coordinates, so they are drawn as laid out.
    if (const auto label = labelLayout())
    {
        label->draw (g);
    }
    else if (icon == nullptr)
    {
        // Too narrow to read whole at any size: as much of it as fits.
        const auto font = lf.getTextButtonFont (*this, 36);
        g.setFont (font);
        auto area = ButtonLabel::usualArea (*this, font, 0);
        // On a tiny button the usual room comes out with negative width; it is widened to 5 pixels
        // before drawing.
        if (area.getWidth() < 0)
            area.setWidth (5);
        g.drawFittedText (getButtonText(), area, Justification::centred, 2);
    }

    // Drawn last, over the background, whether or not the label was drawn.
    if (icon != nullptr)
    {
        // A square of side height - 2 × iconInset at (iconInset, iconInset), the drawable placed
        // at its left: 26 pixels on a 30-pixel button.
        const float side = (float)getHeight() - 2.0f * iconInset;
        icon->drawWithin (g, {iconInset, iconInset, side, side}, RectanglePlacement::xLeft, 1.0f);
    }
}
