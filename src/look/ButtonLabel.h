#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Lays a button's label out in the room the button has for it, so that it reads whole or not
// at all: first at the button font between the button's rounded ends (and after its icon);
// when it does not read whole there, at the largest smaller font, down to `smallestHeight`,
// with which it reads whole across the button's inner width, on at most two lines, never
// squeezed. Both the look and feel's buttons and LuxanButton draw their labels through it.
// Message thread only.
class ButtonLabel
{
public:
    // Smaller than this, a label is too small to read on stage.
    static constexpr float smallestHeight = 10.0f;

    // The room between the button's rounded ends at that font; `iconRoom` more is kept free at
    // the left for an icon. The width may come out negative on a tiny button.
    static juce::Rectangle<int> usualArea (const juce::Button&, const juce::Font&, int iconRoom);

    // The whole inside of the button's outline, right of the icon's right edge `iconRight`
    // (0 for a button without icon).
    static juce::Rectangle<int> innerArea (const juce::Button&, int iconRight);

    // The label's glyphs, in the button's coordinates, at the first font and room with which it
    // reads whole; none when it reads whole with none. An empty label gives no glyphs.
    static std::optional<juce::GlyphArrangement> fit (const juce::String& text, const juce::Font&,
                                                      juce::Rectangle<int> usual, juce::Rectangle<int> inner);

    // The height of the font with which fit() lays the label out; none when it reads whole with
    // none.
    static std::optional<float> fittingHeight (const juce::String& text, const juce::Font&, juce::Rectangle<int> usual,
                                               juce::Rectangle<int> inner);

    // True when the glyphs show every word of the text, none cut off, replaced by dots or
    // broken across two lines.
    static bool showsWhole (const juce::GlyphArrangement&, const juce::String& text);
};
