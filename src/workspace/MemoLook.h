#pragma once

#include <juce_graphics/juce_graphics.h>

// How a memo panel shows a memo's text: centred in bold, or, from a "[LEFT]" marker on,
// left-aligned in a monospaced font, so that lyrics and chords lined up with spaces stay lined up.
struct MemoLook
{
    juce::String text;
    juce::Justification justification = juce::Justification::centred;
    juce::Font font;
};

MemoLook memoLook (const juce::String& memo, float fontSize);
