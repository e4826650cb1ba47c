/*
 * Draws one tree row in the palette's colours, or in red when its file is missing.
 */
#include "LuxanTreeItem.h"

#include "Palette.h"
#include "settings/Settings.h"

namespace
{
juce::Font itemFont()
{
    return arialFont (juce::jlimit (0.1f, 10000.0f, defaultFontSize));
}
} // namespace

LuxanTreeItem::LuxanTreeItem() : itemHeight ((int)itemFont().getHeight() + 2) {}

void LuxanTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setFont (itemFont());
    // Selection overrides the red, so a selected missing song is drawn in the darker shade.
    auto colour = fileFound ? textColour : juce::Colour (0xffff0000);

    if (isSelected())
    {
        g.fillAll (complementColour);
        colour = guiShadeDarker;
    }

    g.setColour (colour);
    g.drawText (itemName, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}
