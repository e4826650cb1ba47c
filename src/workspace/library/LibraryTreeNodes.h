#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the track tree and the show tree show, worked out apart from any tree component: the
// items under the hidden root, in display order. A folder is followed by its items. Message
// thread.
struct LibraryNode
{
    enum Type
    {
        trackRoot = 1,
        trackFolder = 2,
        song = 3,
        showRoot = 4,
        showFolder = 5,
        show = 6
    };

    int type = 0;
    int id = 0;
    juce::String text;
    bool fileFound = true;
    int depth = 0; // 0 directly under the root, 1 inside a folder

    bool operator== (const LibraryNode& o) const
    {
        return type == o.type && id == o.id && text == o.text && fileFound == o.fileFound && depth == o.depth;
    }
};

// The songs whose name contains the filter, click tracks left out: first the songs outside
// any folder, by name in binary order, then the folders in code-point order (case kept, so
// "B" and "b" are two folders), each holding its songs by name.
std::vector<LibraryNode> trackTreeNodes (const juce::String& filter);

// The shows whose name contains the filter, arranged the same way by their folders.
std::vector<LibraryNode> showTreeNodes (const juce::String& filter);
