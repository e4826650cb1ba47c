#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Pasted lyrics as memos spread over a track: one memo per paragraph (text between blank
// lines), the first at a tenth of the trimmed length, all together filling eight tenths of it.
struct LyricMemo
{
    juce::String shortName; // the paragraph's first line
    juce::String text;
    float time = 0.0f;
    float length = 0.0f;
};

std::vector<LyricMemo> planLyricMemos (const juce::String& lyrics, float trimStart, float trimmedLength);
