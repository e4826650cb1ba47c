#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class LibraryTabs;

// The left-hand pane of the main window: the logo above the library tabs. Message thread only.
class LibraryPanel final : public juce::Component
{
public:
    LibraryPanel();
    ~LibraryPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Image logo; // null when it cannot be decoded
    std::unique_ptr<LibraryTabs> tabs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPanel)
};

// The one library panel while it exists, set by its constructor and cleared by its destructor.
extern LibraryPanel* libraryPanelInstance;

// The ids of the songs selected in the Track Library, in the tree's order of selected items;
// folders and the root are left out. Empty without a library panel.
std::vector<int> getSelectedTrackIds();
