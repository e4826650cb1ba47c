#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How a memo panel shows a memo's text: centred in bold, or, from a "[LEFT]" marker on,
// left-aligned in a monospaced font, so that lyrics and chords lined up with spaces stay lined up.
struct MemoLook
{
    juce::String text;
    juce::Justification justification = juce::Justification::centred;
    juce::Font font;
};

MemoLook memoLook (const juce::String& memo, float fontSize);

// A memo panel's label. A memo is read from the stage, first line first: one that does not fit
// at the label's font is drawn smaller, down to `smallestHeight`, with long lines wrapped at
// their words; one that does not fit even then starts at its first line, at the top, and its
// last shown line ends by saying how many lines are left out ("… 7 more lines"), so that the
// performer knows there is more. It is never centred past its edges.
class MemoLabel final : public juce::Label
{
public:
    // Smaller than this, a memo cannot be read from the stage.
    static constexpr float smallestHeight = 18.0f;

    // The memo laid out as it is drawn in an area of that size, the text drawn, and whether the
    // memo fits there.
    struct Layout
    {
        juce::TextLayout text;
        juce::String shown;
        bool fits = false;
    };
    Layout layOut (float width, float height) const;

    void paint (juce::Graphics&) override;
};
