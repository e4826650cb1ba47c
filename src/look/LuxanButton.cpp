#include "LuxanButton.h"

#include "BinaryData.h"
#include "ButtonLabel.h"

LuxanButton::LuxanButton (const juce::String& buttonText, const juce::String& iconFileName, const juce::String& tooltip)
    : juce::TextButton (buttonText, tooltip)
{
    setIcon (iconFileName);
}

LuxanButton::~LuxanButton() = default;

void LuxanButton::setIcon (const juce::String& iconFileName)
{
    int size = 0;
    const char* data = getImageDataForFile (iconFileName, size);

    if (data == nullptr)
        return;

    if (auto drawable = juce::Drawable::createFromImageData (data, (size_t)size))
        icon = std::move (drawable);
}

std::optional<juce::GlyphArrangement> LuxanButton::labelLayout() const
{
    // A fixed height, not the button's: the text of every toolbar button starts at the same size.
    const auto font = getLookAndFeel().getTextButtonFont (const_cast<LuxanButton&> (*this), 36);
    const int height = getHeight();
    const int iconRoom = icon != nullptr ? height - 4 : 0;
    const int iconRight = icon != nullptr ? juce::roundToInt ((float)height - iconInset) : 0;
    return ButtonLabel::fit (getButtonText(), font, ButtonLabel::usualArea (*this, font, iconRoom),
                             ButtonLabel::innerArea (*this, iconRight));
}

juce::String LuxanButton::getTooltip()
{
    // A button not laid out yet shows nothing, its icon neither.
    const auto tooltip = juce::TextButton::getTooltip();
    if (tooltip.isNotEmpty() || icon == nullptr || getLocalBounds().isEmpty() || labelLayout().has_value())
        return tooltip;

    // The icon alone is shown: the label is what the pointer tells.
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
        if (area.getWidth() < 0)
            area.setWidth (5);
        g.drawFittedText (getButtonText(), area, Justification::centred, 2);
    }

    if (icon != nullptr)
    {
        const float side = (float)getHeight() - 2.0f * iconInset;
        icon->drawWithin (g, {iconInset, iconInset, side, side}, RectanglePlacement::xLeft, 1.0f);
    }
}
