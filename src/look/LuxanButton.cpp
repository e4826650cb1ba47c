#include "LuxanButton.h"

#include "BinaryData.h"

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

void LuxanButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace juce;

    auto& lf = getLookAndFeel();
    const bool on = getToggleState();

    lf.drawButtonBackground (g, *this, findColour (on ? TextButton::buttonOnColourId : TextButton::buttonColourId),
                             shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // A fixed height, not the button's: the text of every toolbar button has the same size.
    const auto font = lf.getTextButtonFont (*this, 36);
    g.setFont (font);
    g.setColour (findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));

    const int width = getWidth();
    const int height = getHeight();
    const int yIndent = jmin (4, proportionOfHeight (0.3f));
    const int cornerSize = jmin (width, height) / 2;
    const int fontHeight = roundToInt (font.getHeight() * 0.6f);
    int leftIndent = jmin (fontHeight, 2 + cornerSize / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = jmin (fontHeight, 2 + cornerSize / (isConnectedOnRight() ? 4 : 2));

    if (icon != nullptr)
        leftIndent += height - 4;

    int textWidth = width - leftIndent - rightIndent;

    if (textWidth < 0)
        textWidth = 5;

    g.drawFittedText (getButtonText(), leftIndent, yIndent, textWidth, height - yIndent * 2, Justification::centred, 2);

    if (icon != nullptr)
    {
        const float side = (float)height - 2.0f * iconInset;
        icon->drawWithin (g, {iconInset, iconInset, side, side}, RectanglePlacement::xLeft, 1.0f);
    }
}
