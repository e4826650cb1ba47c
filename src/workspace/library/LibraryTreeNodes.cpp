/*
 * Turns the library listings of backing tracks and shows into flat node lists for the two trees.
 * Each entry goes to an arranger along with its folder name. The arranger keeps entries with no
 * folder in arrival order and groups the rest by folder. It then emits the root entries first, and
 * after them each folder as a header node followed by its entries.
 */
#include "workspace/library/LibraryTreeNodes.h"

#include "datastore/AudioFileModel.h"
#include "datastore/LibraryListing.h"

#include <map>

namespace
{
// Code-point order, case-sensitive, whatever the locale.
struct CodePointLess
{
    bool operator() (const juce::String& a, const juce::String& b) const { return a.compare (b) < 0; }
};

// Root-level items in row order, then the folders in code-point order with their items.
class NodeArranger
{
public:
    explicit NodeArranger (int folderType) : folderType (folderType) {}

    void add (const juce::String& folder, LibraryNode node)
    {
        if (folder.isEmpty())
        {
            rootItems.push_back (std::move (node));
            return;
        }

        // Only grouped entries are set to depth 1; root entries keep the depth they came with,
        // which both callers pass as 0.
        node.depth = 1;
        folders[folder].push_back (std::move (node));
    }

    std::vector<LibraryNode> take()
    {
        // Both the root entries and each folder's entries are moved out here, so take is meant to
        // be called once, after every add.
        auto nodes = std::move (rootItems);
        for (auto& [name, items] : folders)
        {
            // A header node has id -1 for track folders and 0 for show folders, with fileFound
            // true and depth 0. Example: root "A", "x" in folder "Live" and "y" in folder "B" come
            // out as A, B, y, Live, x; a folder "b" would follow "Live", because lowercase letters
            // sort after uppercase by code point.
            nodes.push_back ({folderType, folderType == LibraryNode::trackFolder ? -1 : 0, name, true, 0});
            for (auto& item : items)
                nodes.push_back (std::move (item));
        }
        return nodes;
    }

private:
    int folderType;
    std::vector<LibraryNode> rootItems;
    std::map<juce::String, std::vector<LibraryNode>, CodePointLess> folders;
};
} // namespace

std::vector<LibraryNode> trackTreeNodes (const juce::String& filter)
{
    NodeArranger arranger (LibraryNode::trackFolder);
    for (const auto& track : listBackingTracks (filter))
        arranger.add (AudioFileModel::folderOf (track.path),
                      {LibraryNode::song, track.id, AudioFileModel::displayNameOf (track.name, track.hasClickTrack),
                       AudioFileModel::fileExistsAt (track.path), 0});
    return arranger.take();
}

std::vector<LibraryNode> showTreeNodes (const juce::String& filter)
{
    NodeArranger arranger (LibraryNode::showFolder);
    for (const auto& show : listShows (filter))
        arranger.add (show.folder, {LibraryNode::show, show.id, show.name, true, 0});
    return arranger.take();
}
