// The library trees as lists of nodes, the observer, the double-click load and file drops.
#include "TrackFixture.h"
#include "Waiting.h"

#include "datastore/KeDatabase.h"
#include "datastore/TrackImport.h"
#include "engine/FilePlayerProcessor.h"
#include "workspace/WorkspaceHost.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/library/LibraryTreeNodes.h"
#include "workspace/library/SetsTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Records what the library asks of the main window.
struct RecordingHost final : WorkspaceHost
{
    // Points the global workspaceHost at this recorder for its lifetime and clears it on
    // destruction, so library calls made meanwhile are recorded here.
    RecordingHost() { workspaceHost = this; }
    ~RecordingHost() override { workspaceHost = nullptr; }

    void switchView (int viewType, int id) override { views.push_back ({viewType, id}); }
    void refreshAll (bool showTrackLibrary) override { refreshes.push_back (showTrackLibrary); }
    void importFiles (const juce::Array<juce::File>& files) override { imports.push_back (files); }
    // No parent component is offered for dialogs.
    juce::Component* getDialogParent() override { return nullptr; }

    std::vector<std::pair<int, int>> views;
    std::vector<bool> refreshes;
    std::vector<juce::Array<juce::File>> imports;
};

// A double-click event at the component's origin: click count 2, not dragged, with the same time
// as event time and mouse-down time, from the main mouse source.
juce::MouseEvent doubleClickOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, {}, now, 2, false);
}

// Records the table and id of each database change it is told of; the third argument is ignored.
struct Counter final : DbObserver
{
    void databaseChanged (const char* table, int id, int) override { calls.push_back ({table, id}); }
    std::vector<std::pair<std::string, int>> calls;
};

class LibraryTreeTest : public TrackFixture
{
protected:
    // A track row of the test's own; its id.
    int insertTrack (const std::string& name, const std::string& path, int mainId = 0)
    {
        // Built by concatenation, so a quote in a name must be doubled, as in "Don''t stop"; the
        // id read back is the largest AudioFileID, taken to be the new row.
        runSql (dbFile, "INSERT INTO AudioFiles(Name, Path, MainAudioFileID) VALUES('" + name + "','" + path + "'," +
                            std::to_string (mainId) + ")");
        return std::stoi (rows ("SELECT MAX(AudioFileID) FROM AudioFiles")[0][0]);
    }

    // Flattens nodes into text, prefixing one '>' per depth level: a depth-1 "upper" becomes
    // ">upper".
    static std::vector<std::string> texts (const std::vector<LibraryNode>& nodes)
    {
        std::vector<std::string> result;
        for (auto& node : nodes)
            result.push_back (std::string (node.depth, '>') + node.text.toStdString());
        return result;
    }

    static std::vector<std::string> treeTexts (juce::TreeView& tree)
    {
        std::vector<std::string> result;
        // Depth-first over the real tree, in the same format as texts; each sub-item is cast to
        // LuxanTreeItem, so only trees built of those can be walked.
        std::function<void (juce::TreeViewItem&, int)> walk = [&] (juce::TreeViewItem& item, int depth)
        {
            for (int i = 0; i < item.getNumSubItems(); ++i)
            {
                auto* sub = static_cast<LuxanTreeItem*> (item.getSubItem (i));
                result.push_back (std::string (depth, '>') + sub->itemName.toStdString());
                walk (*sub, depth + 1);
            }
        };
        // A tree with no root gives an empty list.
        if (auto* root = tree.getRootItem())
            walk (*root, 0);
        return result;
    }

    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

TEST_F (LibraryTreeTest, RootSongsComeFirstByBinaryNameThenFoldersByCodePointEachKeptApart)
{
    insertTrack ("apple", "/a.wav");
    insertTrack ("Zebra", "/z.wav");
    insertTrack ("live", "Live Set/b.wav");
    insertTrack ("lower", "b/x.wav");
    insertTrack ("upper", "B/y.wav");
    insertTrack ("intro", "Intro/c.wav");
    insertTrack ("alpha", "Intro/d.wav");

    // Root songs (paths starting with "/") come first, byte order putting "Zebra" (0x5A) before
    // "apple" (0x61); then the folders "B", "Intro", "Live Set" and "b", with "B" and "b" kept as
    // two folders and each folder's songs sorted as well.
    EXPECT_EQ (texts (trackTreeNodes ({})),
               (std::vector<std::string>{"Zebra", "apple", "B", ">upper", "Intro", ">alpha", ">intro", "Live Set",
                                         ">live", "b", ">lower"}));
}

TEST_F (LibraryTreeTest, ClickTracksAreHiddenAndTheirBackingTrackIsMarked)
{
    const int main = insertTrack ("Intro", "Gig/Intro.wav");
    // A row whose MainAudioFileID is another track is that track's click: it gets no node of its
    // own, and the main track's text gains " | CLICK".
    const int click = insertTrack ("Intro click", "Gig/Intro click.wav", main);
    writeWav ("x.wav");
    media.getChildFile ("Gig").createDirectory();
    // Puts a real file at the main track's path so its node reports the file as found.
    sources.getChildFile ("x.wav").copyFileTo (mediaFile ("Gig/Intro.wav"));

    const auto nodes = trackTreeNodes ({});
    ASSERT_EQ (nodes.size(), 2u);
    // Track folders carry id -1.
    EXPECT_EQ (nodes[0], (LibraryNode{LibraryNode::trackFolder, -1, "Gig", true, 0}));
    EXPECT_EQ (nodes[1], (LibraryNode{LibraryNode::song, main, "Intro | CLICK", true, 1}));
    juce::ignoreUnused (click);

    // The same track without its file is still listed, marked missing.
    mediaFile ("Gig/Intro.wav").deleteFile();
    EXPECT_FALSE (trackTreeNodes ({})[1].fileFound);
}

TEST_F (LibraryTreeTest, FilterMatchesNamesIgnoringCaseOfAsciiLettersOnly)
{
    insertTrack ("ROCK anthem", "/1.wav");
    insertTrack ("Punk", "/2.wav");
    insertTrack ("Don''t stop", "/3.wav");
    runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES('Été', '/4.wav')");

    struct Case
    {
        const char* filter;
        std::vector<std::string> shown;
    };
    // "rock" matches "ROCK" as ASCII letters fold; "'" finds the stored apostrophe; the SQL-like
    // text is matched only as text and finds nothing; "été" misses "Été" because non-ASCII letters
    // do not fold; an empty filter lists all, with "Été" last because its first byte is above
    // ASCII.
    for (const auto& c :
         {Case{"rock", {"ROCK anthem"}}, Case{"'", {"Don't stop"}}, Case{"' OR 1=1 --", {}}, Case{"été", {}},
          Case{"Été", {"Été"}}, Case{"", {"Don't stop", "Punk", "ROCK anthem", "Été"}}})
        EXPECT_EQ (texts (trackTreeNodes (juce::String::fromUTF8 (c.filter))), c.shown) << c.filter;
}

TEST_F (LibraryTreeTest, ShowsAreGroupedByTheirFolderLikeTracks)
{
    // An empty folder and a NULL folder both leave the show at the root.
    runSql (dbFile, "INSERT INTO Sets(Name, Folder) VALUES('Friday', ''), ('Tour B', 'Tour'), ('Tour A', 'Tour'), "
                    "('Acoustic', NULL)");

    const auto nodes = showTreeNodes ({});
    EXPECT_EQ (texts (nodes), (std::vector<std::string>{"Acoustic", "Friday", "Tour", ">Tour A", ">Tour B"}));
    // Show folders carry id 0, unlike track folders.
    EXPECT_EQ (nodes[2].type, LibraryNode::showFolder);
    EXPECT_EQ (nodes[2].id, 0);
    EXPECT_EQ (nodes[3].type, LibraryNode::show);
}

TEST_F (LibraryTreeTest, TreeItemsFollowTheNodesUnderAHiddenOpenRoot)
{
    insertTrack ("apple", "/a.wav");
    insertTrack ("live", "Live Set/b.wav");

    LibraryTree tree;
    tree.refresh (0, {});

    // The root stays hidden and folder items start open, as the check on "Live Set" shows.
    EXPECT_FALSE (tree.tree.isRootItemVisible());
    EXPECT_EQ (treeTexts (tree.tree), (std::vector<std::string>{"apple", "Live Set", ">live"}));
    EXPECT_TRUE (tree.tree.getRootItem()->getSubItem (1)->isOpen());
}

TEST_F (LibraryTreeTest, DatabaseChangeRebuildsTheTrackTreeUnfilteredForTracksAndShowsOnly)
{
    insertTrack ("Opener", "/o.wav");

    struct Case
    {
        const char* table;
        bool rebuilds;
    };
    // Only the exact names "AudioFiles" and "Sets" rebuild; "audiofiles" shows that the match is
    // case-sensitive.
    for (auto c : {Case{"AudioFiles", true}, Case{"Sets", true}, Case{"audiofiles", false}, Case{"LightShows", false},
                   Case{"SetElements", false}})
    {
        LibraryTabs tabs;
        // Sending the change notification and then pumping lets the "zzz" filter empty the tree
        // before the database change arrives.
        tabs.libraryTree->filterBox.setText ("zzz", true);
        pumpPostedMessages();
        ASSERT_TRUE (treeTexts (tabs.libraryTree->tree).empty());

        tabs.databaseChanged (c.table, 1, 0);

        // A rebuild shows the one track despite the filter, while the box still holds "zzz".
        EXPECT_EQ (treeTexts (tabs.libraryTree->tree).size(), c.rebuilds ? 1u : 0u) << c.table;
        EXPECT_EQ (tabs.libraryTree->filterBox.getText(), "zzz");
    }
}

TEST_F (LibraryTreeTest, TextFileAloneIsRefusedAndWithAWavAccepted)
{
    const auto wav = writeWav ("song.wav");
    const auto text = sources.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");

    LibraryTreeItem folder (LibraryNode::trackFolder, -1, "Live", true);
    // Interest is judged over the whole set of files: one WAV among them is enough.
    EXPECT_FALSE (folder.isInterestedInFileDrag ({text.getFullPathName()}));
    EXPECT_TRUE (folder.isInterestedInFileDrag ({text.getFullPathName(), wav.getFullPathName()}));
}

TEST_F (LibraryTreeTest, DropAndDoubleClickRunTheirWorkOnlyAfterTheHandlerHasReturned)
{
    RecordingHost host;
    const auto wav = writeWav ("Live/song.wav");
    const int id = insertTrack ("Gone", "Live/gone.wav");

    auto item = std::make_unique<LibraryTreeItem> (LibraryNode::song, id, "Gone", false);
    // Dropping a file on a song whose file is missing records no import yet; the import is posted.
    item->filesDropped ({wav.getFullPathName()}, 0);
    EXPECT_TRUE (host.imports.empty());

    // The user cancels locating the missing file: every view is reset.
    juce::Component clicked;
    item->itemDoubleClicked (doubleClickOn (clicked));
    EXPECT_TRUE (host.refreshes.empty());
    // The item is destroyed before the posted work runs, so that work cannot depend on it.
    item.reset();

    pumpPostedMessages();
    ASSERT_EQ (host.imports.size(), 1u);
    EXPECT_EQ (host.imports[0], juce::Array<juce::File> ({wav}));
    // After pumping there is one import of the dropped WAV and one full refresh with the track
    // library shown.
    EXPECT_EQ (host.refreshes, std::vector<bool> ({true}));
}

TEST_F (LibraryTreeTest, DoubleClickLoadLeavesBothPlayersNotLoopingAndAnEmptyClickPlayerWithoutAClick)
{
    RecordingHost host;
    const auto withClick = writeWav ("Gig/Intro.wav");
    writeWav ("Gig/Intro click.wav");
    const auto alone = writeWav ("Gig/Outro.wav");
    // "Intro click.wav" next to "Intro.wav" is expected to be imported as Intro's click; Outro has
    // none.
    importAudioFileBatch ({withClick.getFullPathName(), alone.getFullPathName()});
    const int introId = std::stoi (rows ("SELECT AudioFileID FROM AudioFiles WHERE Name='Intro'")[0][0]);
    const int outroId = std::stoi (rows ("SELECT AudioFileID FROM AudioFiles WHERE Name='Outro'")[0][0]);

    FilePlayerProcessor mainPlayer, clickPlayer;
    // The global player pointers are set to these local players, which the load then fills.
    mainFilePlayer = &mainPlayer;
    clickFilePlayer = &clickPlayer;

    struct Case
    {
        int trackId;
        juce::String mainPath, clickPath; // clickPath empty: no click track
    };
    for (const auto& c : {Case{introId, mediaFile ("Gig/Intro.wav").getFullPathName(),
                               mediaFile ("Gig/Intro click.wav").getFullPathName()},
                          Case{outroId, mediaFile ("Gig/Outro.wav").getFullPathName(), {}}})
    {
        loadLibraryTrack (c.trackId);

        EXPECT_EQ (mainPlayer.getPath(), c.mainPath);
        // The click player has a file only when the track has a click.
        EXPECT_EQ (clickPlayer.hasCurrentTransport(), c.clickPath.isNotEmpty());
        if (c.clickPath.isNotEmpty())
            EXPECT_EQ (clickPlayer.getPath(), c.clickPath);

        // Whatever player has a file does not loop until asked, and loops at the next selection.
        for (auto* player : {&mainPlayer, &clickPlayer})
            if (player->hasCurrentTransport())
            {
                EXPECT_FALSE (player->isLooping());
                EXPECT_TRUE (player->getLoopAtSelect());
            }
    }
    // A load that finds its files asks for no refresh.
    EXPECT_TRUE (host.refreshes.empty());
}

TEST_F (LibraryTreeTest, LocatedFileOfADoubleClickedSongIsAnnouncedOnceAfterTheLoad)
{
    RecordingHost host;
    const auto source = writeWav ("Other/gone.wav");
    const int id = insertTrack ("Gone", "Live/gone.wav");
    // The file chooser is answered with a file in another folder, standing for the user locating
    // the missing file.
    dialogs.answerChooser ({source});

    Counter counter;
    auto* db = KeDatabase::getInstance();
    // Observing only around the load counts just the load's own announcements.
    db->addObserver (&counter);
    loadLibraryTrack (id);
    db->removeObserver (&counter);

    EXPECT_TRUE (mediaFile ("Other/gone.wav").existsAsFile());
    // The located file is copied under media at its new relative path, and exactly one AudioFiles
    // change for this id is announced.
    EXPECT_EQ (counter.calls, (std::vector<std::pair<std::string, int>>{{"AudioFiles", id}}));
    EXPECT_TRUE (host.refreshes.empty());
}
