#pragma once

#include "datastore/DbObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LibraryTree;
class SetsTree;

// The two library tabs, "Track Library" and "Show Library", and the one observer of the
// library database: a change of a track or a show rebuilds the track tree. The show tree is
// rebuilt by refreshTrees, after the commands that change shows. Message thread only.
class LibraryTabs final : public juce::TabbedComponent, public DbObserver, public juce::DragAndDropContainer
{
public:
    LibraryTabs();
    ~LibraryTabs() override;

    // Both trees rebuilt unfiltered; the filter boxes keep their text, and the show selected
    // stays selected while it is still there.
    void refreshTrees();

    void lookAndFeelChanged() override;
    void resized() override;
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void databaseChanged (const char* tableName, int id, int extra) override;

    // Owned by the tabs.
    LibraryTree* libraryTree = nullptr;
    SetsTree* setsTree = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryTabs)
};
