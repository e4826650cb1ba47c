/*
 * Builds the tree of shows and show folders, filtered by typed text, and links it to the
 * workspace. Only the root and folders can open, and only they take a dragged show. Choosing a
 * show item, or clicking it again while it is selected, passes its id to the workspace host to
 * switch view.
 */
#include "SetsTree.h"

#include "LibraryTree.h"
#include "WorkspaceHost.h"

SetsTreeItem::SetsTreeItem (int type, int id, const juce::String& text) : itemType (type), itemId (id)
{
    itemName = text;
}

// Shows and songs open no further; only the root and show folders can hold items.
bool SetsTreeItem::mightContainSubItems()
{
    return itemType == LibraryNode::showRoot || itemType == LibraryNode::showFolder;
}

void SetsTreeItem::itemClicked (const juce::MouseEvent&)
{
    // A click on the show already selected opens it again.
    if (isSelected())
        itemSelectionChanged (true);
}

void SetsTreeItem::itemSelectionChanged (bool isNowSelected)
{
    // Folders and the root switch nothing; so does every item while workspaceHost is null.
    if (isNowSelected && itemType == LibraryNode::show && workspaceHost != nullptr)
        workspaceHost->switchView (2, itemId);
}

juce::var SetsTreeItem::getDragSourceDescription()
{
    if (itemType == LibraryNode::song)
        return "Song";
    if (itemType == LibraryNode::show)
        return "Set";
    return "SetsTree";
}

bool SetsTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Only show items ("Set") can be dropped, and only onto the root or a folder.
    return details.description == "Set" && (itemType == LibraryNode::showRoot || itemType == LibraryNode::showFolder);
}

SetsTree::SetsTree()
{
    tree.setMultiSelectEnabled (false);
}

void SetsTree::refresh (const juce::String& filter)
{
    // The old root is deleted before the new tree is built, so no item from an earlier filter
    // stays.
    tree.deleteRootItem();
    auto root =
        buildTreeItems (std::make_unique<SetsTreeItem> (LibraryNode::showRoot, 0, "Shows"), showTreeNodes (filter),
                        [] (const LibraryNode& node) -> std::unique_ptr<LuxanTreeItem>
                        { return std::make_unique<SetsTreeItem> (node.type, node.id, node.text); });
    tree.setRootItemVisible (false);
    tree.setRootItem (root.release());
}

// Every change to the text rebuilds the whole tree, with the editor's full text as the filter.
void SetsTree::textEditorTextChanged (juce::TextEditor& editor)
{
    refresh (editor.getText());
}
