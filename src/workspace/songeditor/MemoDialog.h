#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A memo's values as the memo dialogs edit them. A left-aligned memo's text begins with the
// marker "[LEFT]".
struct MemoFields
{
    juce::String shortName;
    juce::String memoText;
    int countIn = 0;
    int startChunkId = -1;
    int endChunkId = -1;
};

// The memo dialog: the short name, the text and the memo options. True, with the fields
// updated, when the user chose OK. `focusOnText` gives the text the keyboard first, else the
// name. Message thread only.
bool runMemoDialog (const juce::String& title, MemoFields&, bool focusOnText);
