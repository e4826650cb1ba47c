#pragma once

#include "look/LuxanTreeItem.h"
#include "look/LuxanTreeView.h"
#include "workspace/library/LibraryTreeNodes.h"

// An item of the show tree: the hidden root, a folder or a show. Message thread only.
class SetsTreeItem final : public LuxanTreeItem
{
public:
    SetsTreeItem (int itemType, int itemId, const juce::String& text);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override { return itemName; }
    void itemClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;

    int itemType;
    int itemId;
};

// The Show Library: the shows grouped by their optional folder, narrowed by the filter box;
// selecting a show opens it in the set player. One show is selected at a time. Message
// thread only.
class SetsTree final : public LuxanTreeView
{
public:
    SetsTree();

    // Rebuilds the tree from the database; selection and scroll position are lost.
    void refresh (const juce::String& filter);

    // The selected show's id; -1 when none is (a folder selected counts as none).
    int getSelectedShowId() const;

    // Selects the show without opening it: the views stay as they are. Nothing is selected
    // when the show is not in the tree.
    void selectShow (int showId);

    void textEditorTextChanged (juce::TextEditor&) override;
};
