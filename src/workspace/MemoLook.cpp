#include "MemoLook.h"

#include "look/Palette.h"

MemoLook memoLook (const juce::String& memo, float fontSize)
{
    if (!memo.contains ("[LEFT]"))
        return {memo, juce::Justification::centred, arialFont (fontSize).boldened()};

    return {memo.fromFirstOccurrenceOf ("[LEFT]", false, false), juce::Justification::centredLeft,
            juce::Font (juce::Font::getDefaultMonospacedFontName(), fontSize, juce::Font::plain)};
}
