/*
 * Builds the left-hand pane and publishes it through a global pointer, so getSelectedTrackIds can
 * read the track tree without holding a reference to the panel.
 */
#include "workspace/library/LibraryPanel.h"

#include "look/BinaryData.h"
#include "look/Palette.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LibraryTree.h"

LibraryPanel* libraryPanelInstance = nullptr;

LibraryPanel::LibraryPanel()
{
    int size = 0;
    // A missing or undecodable resource leaves the logo null. Paint and resized then give the tabs
    // the whole panel.
    if (const char* data = BinaryData::getNamedResource ("kescreenlogo_png", size))
        logo = juce::ImageFileFormat::loadFrom (data, (size_t)size);

    tabs = std::make_unique<LibraryTabs>();
    addAndMakeVisible (tabs.get());

    libraryPanelInstance = this;
}

LibraryPanel::~LibraryPanel()
{
    // Cleared only if no later panel has taken the slot.
    if (libraryPanelInstance == this)
        libraryPanelInstance = nullptr;
}

void LibraryPanel::paint (juce::Graphics& g)
{
    g.fillAll (guiShadeDarker);

    if (!logo.isValid())
        return;

    // A logo wider than the panel is scaled down to the panel's width and centred; a narrower one
    // is drawn at its own size in the middle.
    const int width = juce::jmin (getWidth(), logo.getWidth());
    g.drawImageWithin (logo, (getWidth() - width) / 2, 0, width, logo.getHeight(), juce::RectanglePlacement::centred);
}

void LibraryPanel::resized()
{
    const int logoHeight = logo.isValid() ? logo.getHeight() : 0;
    tabs->setBounds (0, logoHeight, getWidth(), juce::jmax (0, getHeight() - logoHeight));
}

std::vector<int> getSelectedTrackIds()
{
    std::vector<int> ids;
    if (libraryPanelInstance == nullptr)
        return ids;

    auto& tree = libraryPanelInstance->tabs->libraryTree->tree;
    for (int i = 0; i < tree.getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<LibraryTreeItem*> (tree.getSelectedItem (i));
            item != nullptr && item->itemId != -1)
            ids.push_back (item->itemId);
    return ids;
}
