#pragma once

#include <juce_core/juce_core.h>

// What a memo panel adds to the last line it shows of a memo it cannot show whole: an ellipsis,
// then how many lines are left out, joined by spaces that do not break so that it wraps as one.
inline juce::String leftOutMark (int left)
{
    return juce::String::fromUTF8 (" \xe2\x80\xa6\xc2\xa0") + juce::String (left) +
           juce::String::fromUTF8 (left == 1 ? "\xc2\xa0more\xc2\xa0line" : "\xc2\xa0more\xc2\xa0lines");
}
