#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A tree item drawn in the palette's colours, one line of Arial at the default font size; a
// song whose file is missing is drawn in red. Message thread only.
class LuxanTreeItem : public juce::TreeViewItem
{
public:
    LuxanTreeItem();

    int getItemHeight() const override { return itemHeight; }
    void paintItem (juce::Graphics&, int width, int height) override;

    juce::String itemName{"LuxanTreeItem"};
    // Taken from the font size at construction: a later change affects only new items.
    int itemHeight = 0;
    bool fileFound = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuxanTreeItem)
};
