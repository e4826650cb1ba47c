#include "workspace/library/SetsTree.h"

#include "workspace/WorkspaceHost.h"
#include "workspace/library/LibraryTree.h"

SetsTreeItem::SetsTreeItem (int type, int id, const juce::String& text) : itemType (type), itemId (id)
{
    itemName = text;
}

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
    if (!isNowSelected || itemType != LibraryNode::show)
        return;

    // Opening a show can show boxes (a song's missing file, the grid-mode tip), and a box's
    // loop can rebuild this tree: the tree's mouse handler, still running under this call,
    // would go on with a deleted item. The show opens once the handler has returned.
    juce::MessageManager::callAsync (
        [showId = itemId]
        {
            if (workspaceHost != nullptr)
                workspaceHost->switchView (2, showId);
        });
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
    return details.description == "Set" && (itemType == LibraryNode::showRoot || itemType == LibraryNode::showFolder);
}

SetsTree::SetsTree()
{
    tree.setMultiSelectEnabled (false);
}

void SetsTree::refresh (const juce::String& filter)
{
    tree.deleteRootItem();
    auto root =
        buildTreeItems (std::make_unique<SetsTreeItem> (LibraryNode::showRoot, 0, "Shows"), showTreeNodes (filter),
                        [] (const LibraryNode& node) -> std::unique_ptr<LuxanTreeItem>
                        { return std::make_unique<SetsTreeItem> (node.type, node.id, node.text); });
    tree.setRootItemVisible (false);
    tree.setRootItem (root.release());
}

int SetsTree::getSelectedShowId() const
{
    auto* item = dynamic_cast<SetsTreeItem*> (tree.getSelectedItem (0));
    return item != nullptr && item->itemType == LibraryNode::show ? item->itemId : -1;
}

void SetsTree::selectShow (int showId)
{
    tree.clearSelectedItems();

    // Shows lie under the root or one folder deep.
    auto isTheShow = [showId] (juce::TreeViewItem* item)
    {
        auto* show = dynamic_cast<SetsTreeItem*> (item);
        return show != nullptr && show->itemType == LibraryNode::show && show->itemId == showId;
    };
    auto* root = tree.getRootItem();
    for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
    {
        auto* item = root->getSubItem (i);
        for (int j = -1; j < item->getNumSubItems(); ++j)
        {
            auto* candidate = j < 0 ? item : item->getSubItem (j);
            if (isTheShow (candidate))
            {
                candidate->setSelected (true, true, juce::dontSendNotification);
                tree.scrollToKeepItemVisible (candidate);
                return;
            }
        }
    }
}

void SetsTree::textEditorTextChanged (juce::TextEditor& editor)
{
    refresh (editor.getText());
}
