/*
 * Splits the pasted lyrics at each blank line into paragraphs, then spaces one memo per paragraph
 * evenly over the middle eight tenths of the trimmed range. Text that ends in a blank line adds no
 * empty paragraph.
 */
#include "workspace/songeditor/LyricsImport.h"

std::vector<LyricMemo> planLyricMemos (const juce::String& lyrics, float trimStart, float trimmedLength)
{
    juce::StringArray paragraphs;
    for (auto rest = lyrics; rest.isNotEmpty();)
    {
        const int end = rest.indexOf ("\n\n");
        if (end < 0)
        {
            paragraphs.add (rest);
            break;
        }
        paragraphs.add (rest.substring (0, end));
        rest = rest.substring (end + 2);
    }

    std::vector<LyricMemo> memos;
    if (paragraphs.isEmpty())
        return memos;

    // Example: three paragraphs over 100 s give a step of 26.67 s, so memos start at trimStart +
    // 10, 36.67 and 63.33 s, each 21.33 s long.
    const float step = 0.8f * trimmedLength / (float)paragraphs.size();
    float time = trimStart + 0.1f * trimmedLength;
    for (auto& paragraph : paragraphs)
    {
        memos.push_back ({paragraph.upToFirstOccurrenceOf ("\n", false, false), paragraph, time, 0.8f * step});
        time += step;
    }
    return memos;
}
