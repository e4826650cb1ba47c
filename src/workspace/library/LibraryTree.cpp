#include "workspace/library/LibraryTree.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/MediaFolder.h"
#include "engine/FilePlayerProcessor.h"
#include "platform/Dialogs.h"
#include "workspace/WorkspaceHost.h"
#include "workspace/library/LightShowList.h"
#include "workspace/setplayer/SetPlayer.h" // opening a track unloads the show

LibraryTreeItem::LibraryTreeItem (int type, int id, const juce::String& text, bool found) : itemType (type), itemId (id)
{
    itemName = text;
    fileFound = found;
}

bool LibraryTreeItem::mightContainSubItems()
{
    return itemType == LibraryNode::trackRoot || itemType == LibraryNode::trackFolder ||
           itemType == LibraryNode::showRoot || itemType == LibraryNode::showFolder;
}

void LibraryTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (itemType != LibraryNode::song)
        return;

    // The load may rebuild the tree, deleting this item: it runs once this handler and the
    // tree's own code after it have returned.
    juce::MessageManager::callAsync ([trackId = itemId] { loadLibraryTrack (trackId); });
}

juce::var LibraryTreeItem::getDragSourceDescription()
{
    if (itemType == LibraryNode::song)
        return "Song";
    if (itemType == LibraryNode::show)
        return "Set";
    return "LibraryTree";
}

bool LibraryTreeItem::isInterestedInFileDrag (const juce::StringArray& files)
{
    return canReadAnyAudioFile (files);
}

void LibraryTreeItem::filesDropped (const juce::StringArray& files, int)
{
    juce::Array<juce::File> dropped;
    for (auto& path : files)
        dropped.add (juce::File::getCurrentWorkingDirectory().getChildFile (path));

    // The import rebuilds the tree, deleting this item: it runs after the drop has returned.
    juce::MessageManager::callAsync (
        [dropped]
        {
            if (workspaceHost != nullptr)
                workspaceHost->importFiles (dropped);
        });
}

bool LibraryTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto& description = details.description;
    return (description == "Song" && (itemType == LibraryNode::trackRoot || itemType == LibraryNode::trackFolder)) ||
           (description == "Set" && (itemType == LibraryNode::showRoot || itemType == LibraryNode::showFolder));
}

LibraryTree::LibraryTree()
{
    tree.setMultiSelectEnabled (true);
}

void LibraryTree::refresh (int selectId, const juce::String& filter)
{
    // selectId would open the folder of that track, but every folder starts open anyway.
    juce::ignoreUnused (selectId);

    tree.deleteRootItem();
    auto root = buildTreeItems (
        std::make_unique<LibraryTreeItem> (LibraryNode::trackRoot, -1, "Songs", true), trackTreeNodes (filter),
        [] (const LibraryNode& node) -> std::unique_ptr<LuxanTreeItem>
        { return std::make_unique<LibraryTreeItem> (node.type, node.id, node.text, node.fileFound); });
    tree.setRootItemVisible (false);
    tree.setRootItem (root.release());
}

void LibraryTree::textEditorTextChanged (juce::TextEditor& editor)
{
    refresh (0, editor.getText());
}

std::unique_ptr<juce::TreeViewItem>
buildTreeItems (std::unique_ptr<LuxanTreeItem> root, const std::vector<LibraryNode>& nodes,
                const std::function<std::unique_ptr<LuxanTreeItem> (const LibraryNode&)>& makeItem)
{
    juce::TreeViewItem* folder = nullptr;
    for (const auto& node : nodes)
    {
        auto item = makeItem (node);
        auto* added = item.get();
        (node.depth > 0 && folder != nullptr ? folder : root.get())->addSubItem (item.release());

        if (node.type == LibraryNode::trackFolder || node.type == LibraryNode::showFolder)
        {
            added->setOpen (true);
            folder = added;
        }
    }
    return root;
}

void loadLibraryTrack (int trackId)
{
    // Loading a track ends the show's song without a word: while one plays, the performer says
    // so first, and Cancel leaves the show as it was.
    if (SetPlayer::getCurrentSetId() != -1 && mainFilePlayer != nullptr && mainFilePlayer->isPlaying())
    {
        const auto name = AudioFileModel (trackId).getString ("Name");
        if (!dialogs().showOkCancelBox (Dialogs::Icon::question, "Show playing",
                                        "A show is playing. Stop it and open " + name + "?", "OK", "Cancel"))
            return;
    }

    for (auto* player : {mainFilePlayer, clickFilePlayer})
        if (player != nullptr)
            player->releaseAllSources();

    AudioFileModel track (trackId);
    const AudioFileModel click (track.getClickTrackId());

    auto* db = KeDatabase::getInstance();
    db->suspendNotifications();

    if (track.locateMissingFile())
    {
        const auto path = track.getFullPath();
        const bool withClick = click.fileExists();

        if (mainFilePlayer != nullptr)
            mainFilePlayer->preloadFile (path, 0.0, 0.0);
        if (withClick && clickFilePlayer != nullptr)
            clickFilePlayer->preloadFile (click.getFullPath(), 0.0, 0.0);

        if (mainFilePlayer != nullptr)
            mainFilePlayer->selectFile (path, true, 0.0, 0.0);
        if (withClick && clickFilePlayer != nullptr)
            clickFilePlayer->selectFile (click.getFullPath(), true, 0.0, 0.0);

        // Selecting has just switched looping on: the track does not loop until the user asks,
        // and loops at the next selection.
        FilePlayerProcessor::toggleLoopOfBoth();

        LightShowList::showTrack (trackId);

        SetPlayer::loadSet (-1);
    }
    else if (workspaceHost != nullptr)
    {
        workspaceHost->refreshAll (true);
    }

    db->resumeNotifications();
}

bool canReadAnyAudioFile (const juce::StringArray& paths)
{
    for (auto& path : paths)
        if (canReadAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (path)))
            return true;
    return false;
}
