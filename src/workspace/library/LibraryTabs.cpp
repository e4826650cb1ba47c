/*
 * Creates both trees unfiltered, hands their ownership to the tab bar and stays registered with
 * the database until destruction. Choosing the show tab also switches the right-hand view to the
 * set player.
 */
#include "workspace/library/LibraryTabs.h"

#include "datastore/KeDatabase.h"
#include "look/Palette.h"
#include "workspace/WorkspaceHost.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/library/SetsTree.h"

#include <cstring>

LibraryTabs::LibraryTabs() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    libraryTree = new LibraryTree();
    libraryTree->refresh (0, {});

    setsTree = new SetsTree();
    setsTree->refresh ({});

    // The true argument gives the tabs ownership of the trees, which is why the destructor does
    // not delete them.
    addTab ("Track Library", guiShadeDark, libraryTree, true);
    addTab ("Show Library", guiShadeDark, setsTree, true);

    setTabBarDepth (30);
    resized();
    setOutline (4);
    resized();

    repaint();
    setVisible (true);

    KeDatabase::getInstance()->addObserver (this);
}

LibraryTabs::~LibraryTabs()
{
    KeDatabase::getInstance()->removeObserver (this);
}

void LibraryTabs::refreshTrees()
{
    // The show selected stays selected: it is the one the set player holds, and the show
    // commands act on the selected show (a second rename right after the first).
    const int selectedShow = setsTree->getSelectedShowId();
    libraryTree->refresh (0, {});
    setsTree->refresh ({});
    setsTree->selectShow (selectedShow);
}

void LibraryTabs::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, guiShadeDark);
}

void LibraryTabs::resized()
{
    juce::TabbedComponent::resized();
}

void LibraryTabs::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // Index 1 is the Show Library. View 2 with id -1 opens the set player on the show it already
    // holds.
    if (newCurrentTabIndex == 1 && workspaceHost != nullptr)
        workspaceHost->switchView (2, -1);
}

void LibraryTabs::databaseChanged (const char* tableName, int id, int)
{
    // The changed row's id is passed on as selectId, which LibraryTree::refresh ignores.
    if (std::strcmp (tableName, "AudioFiles") == 0 || std::strcmp (tableName, "Sets") == 0)
        libraryTree->refresh (id, {});
}
