#pragma once

#include <juce_graphics/juce_graphics.h>

// The colour scheme: two user-chosen colours and the shades and accents derived from them.
// Message thread only: panels read these while they build or repaint themselves, and only
// loadColourScheme writes them. Until the main colour setting exists they hold the values
// compiled in below, which are not the derived ones.

extern juce::Colour guiColour;
extern juce::Colour guiShadeDark;
extern juce::Colour guiShadeDarker;
extern juce::Colour guiShadeLight;
extern juce::Colour guiShadeLighter;
extern juce::Colour textColour;
extern juce::Colour textColourInverse;
extern juce::Colour complementColour;
extern juce::Colour accentHueMinus30;
extern juce::Colour accentHueMinus15;
extern juce::Colour accentHuePlus15;
extern juce::Colour accentHuePlus30;

// Reads "keGuiColour" and "keComplementColour" and derives the palette from them.
void loadColourScheme();

// `guiColour` with each channel scaled by the factor; always opaque.
juce::Colour guiShadeOf (float factor);

// `complementColour` with its hue turned by the shift (a fraction of the colour wheel); always opaque.
juce::Colour complementWithHueShift (float shift);

struct HslColour
{
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
};

HslColour rgbToHsl (juce::Colour);
juce::Colour hslToRgb (HslColour);
float hueToRgb (float p, float q, float h);

// Every font of the interface: "Arial", plain, at one of the font sizes.
juce::Font arialFont (float size);

// "Arial", or the face that stands in for it where the system has none.
juce::String arialFaceName();

// The contrast ratio of two opaque colours as the web's accessibility guidelines measure it,
// from 1 (the same) to 21 (black on white).
float contrastRatio (juce::Colour, juce::Colour);

// Black or white, whichever reads better on the opaque background.
juce::Colour readableTextOn (juce::Colour background);
