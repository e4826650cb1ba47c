#pragma once

#include "look/LuxanTreeItem.h"
#include "look/LuxanTreeView.h"
#include "workspace/library/LibraryTreeNodes.h"

#include <functional>
#include <memory>

// An item of the track tree: the hidden root, a folder or a song. Message thread only.
class LibraryTreeItem final : public LuxanTreeItem
{
public:
    LibraryTreeItem (int itemType, int itemId, const juce::String& text, bool fileFound);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override { return itemName; }
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int insertIndex) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;

    int itemType;
    int itemId;
};

// The Track Library: the songs grouped by the folder their files lie in, narrowed by the
// filter box. Several songs can be selected at once. Message thread only.
class LibraryTree final : public LuxanTreeView
{
public:
    LibraryTree();

    // Rebuilds the tree from the database; selection and scroll position are lost and every
    // folder starts open.
    void refresh (int selectId, const juce::String& filter);

    void textEditorTextChanged (juce::TextEditor&) override;
};

// Hangs the items for the nodes under a new root: items at depth 1 go into the folder item
// before them. Folders start open. The tree is built while detached, because every item
// added to a tree that shows it makes the tree lay out all its items again.
std::unique_ptr<juce::TreeViewItem>
buildTreeItems (std::unique_ptr<LuxanTreeItem> root, const std::vector<LibraryNode>& nodes,
                const std::function<std::unique_ptr<LuxanTreeItem> (const LibraryNode&)>& makeItem);

// The double-click load of a song: both players get the track and its click track (the click
// player nothing without one), not looping until the user asks; the light-show list shows the
// track. A missing file the user does not locate resets every view instead. Change
// notifications are held throughout and the latest is delivered once at the end. While a show's
// song plays, it asks first whether to stop the show.
void loadLibraryTrack (int trackId);

// True as soon as an audio format opens one of the files.
bool canReadAnyAudioFile (const juce::StringArray& paths);
