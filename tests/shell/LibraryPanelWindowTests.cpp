// The library panel and the light-show list, driven through the whole window over the
// generated library.
#include "WindowDriver.h"

#include "PrivateMounts.h"
#include "TestFiles.h"
#include "datastore/AudioFileModel.h"
#include "datastore/ImportRun.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"
#include "datastore/TrackImport.h"
#include "engine/FilePlayerProcessor.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "shell/HorPanel.h"
#include "shell/MainHostWindow.h"
#include "shell/RightPanel.h"
#include "shell/VertPanel.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/library/LightShowList.h"
#include "workspace/library/SetsTree.h"
#include "workspace/remote/RemoteControl.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetTimeline.h"
#include "workspace/setplayer/SongDrop.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
class LibraryPanelWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
        ASSERT_NE (libraryPanelInstance, nullptr);
        ASSERT_NE (lightShowListInstance, nullptr);
    }

    juce::TreeView& trackTree() { return libraryPanelInstance->tabs->libraryTree->tree; }

    // The song item whose text starts with the name, or null.
    LibraryTreeItem* findSong (const juce::String& name)
    {
        LibraryTreeItem* found = nullptr;
        std::function<void (juce::TreeViewItem&)> walk = [&] (juce::TreeViewItem& item)
        {
            for (int i = 0; i < item.getNumSubItems() && found == nullptr; ++i)
            {
                auto* sub = dynamic_cast<LibraryTreeItem*> (item.getSubItem (i));
                if (sub != nullptr && sub->itemType == LibraryNode::song && sub->itemName.startsWith (name))
                    found = sub;
                else if (sub != nullptr)
                    walk (*sub);
            }
        };
        if (auto* root = trackTree().getRootItem())
            walk (*root);
        return found;
    }

    juce::Point<int> centreOf (LibraryTreeItem& item) { return item.getItemPosition (true).getCentre(); }

    WindowDriver driver;
};

// Boxes answered as the scripted dialogs answer them, each after running the message loop as a
// real box's own loop does (so what is posted meanwhile is handled under the box); the tip box
// also has the trees rebuilt while it is up. Counts the boxes that came while a click was still
// being handled.
class BoxesWithTheirOwnLoop final : public Dialogs
{
public:
    BoxesWithTheirOwnLoop (ScriptedDialogs& a, std::function<void()> whileTipIsUp)
        : answers (a), duringTip (std::move (whileTipIsUp))
    {
        setDialogs (this);
    }
    ~BoxesWithTheirOwnLoop() override { setDialogs (&answers); }

    bool clicking = false;
    int boxesDuringClick = 0;

    void showMessageBox (Icon icon, const juce::String& title, const juce::String& message, const juce::String& button,
                         juce::Component* parent) override
    {
        up (title);
        answers.showMessageBox (icon, title, message, button, parent);
    }
    bool showOkCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                          const juce::String& button1, const juce::String& button2, juce::Component* parent) override
    {
        up (title);
        return answers.showOkCancelBox (icon, title, message, button1, button2, parent);
    }
    int showYesNoCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                            const juce::String& button1, const juce::String& button2, const juce::String& button3,
                            juce::Component* parent) override
    {
        up (title);
        return answers.showYesNoCancelBox (icon, title, message, button1, button2, button3, parent);
    }
    int runAlertWindow (AlertRequest& request) override
    {
        up (request.title);
        return answers.runAlertWindow (request);
    }
    juce::Array<juce::File> chooseFiles (const ChooserRequest& request) override
    {
        up (request.title);
        return answers.chooseFiles (request);
    }
    int showPopupMenu (const juce::PopupMenu& menu) override
    {
        up ({});
        return answers.showPopupMenu (menu);
    }

private:
    void up (const juce::String& title)
    {
        if (clicking)
            ++boxesDuringClick;
        if (title == "Kestrune Setlist Tip" && duringTip)
            duringTip();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    ScriptedDialogs& answers;
    std::function<void()> duringTip;
};

// Stands in for the set player's timeline, the receiver of songs dragged from the library.
class ShowDropTarget final : public juce::Component, public juce::DragAndDropTarget
{
public:
    explicit ShowDropTarget (int setId) : setId (setId) {}

    bool isInterestedInDragSource (const SourceDetails& details) override { return details.description == "Song"; }
    void itemDropped (const SourceDetails&) override { addTracksToShow (setId, 0, getSelectedTrackIds()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    int setId;
};
} // namespace

TEST_F (LibraryPanelWindow, TrackTreeShowsTheGeneratedSongsInTheirFolder)
{
    const auto& tracks = driver.library().tracks;
    for (auto& track : tracks)
    {
        auto* item = findSong (track.name);
        ASSERT_NE (item, nullptr) << track.name;
        EXPECT_EQ (item->itemName, track.name + " | CLICK");
        EXPECT_EQ (item->getParentItem()->getUniqueName(), "Gig");
    }

    driver.snapshot (*libraryPanelInstance, "library-panel");
}

TEST_F (LibraryPanelWindow, WavDroppedOnTheLibraryIsImportedAndAppearsInTheTree)
{
    juce::AudioBuffer<float> tone (1, 4800);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.2f * (float)std::sin (i * 0.05));
    const auto wav = driver.executableFolder().getSiblingFile ("Drops").getChildFile ("New Song.wav");
    writeWavFile (wav, tone, 48000);

    auto* target = findSong (driver.library().tracks.front().name);
    ASSERT_NE (target, nullptr);
    auto& tree = trackTree();
    ASSERT_TRUE (tree.isInterestedInFileDrag ({wav.getFullPathName()}));
    tree.filesDropped ({wav.getFullPathName()}, centreOf (*target).x, centreOf (*target).y);

    // The import rebuilds the tree: the item dropped on must outlive the drop's handler (an
    // address-sanitised build reports it otherwise).
    EXPECT_TRUE (target->itemName.startsWith (driver.library().tracks.front().name));
    EXPECT_EQ (findSong ("New Song"), nullptr);

    ASSERT_TRUE (driver.pumpUntil ([&] { return findSong ("New Song") != nullptr; }));
    EXPECT_EQ (findSong ("New Song")->getParentItem()->getUniqueName(), "Drops");
    EXPECT_TRUE (driver.mediaFolder().getChildFile ("Drops/New Song.wav").existsAsFile());
}

TEST_F (LibraryPanelWindow, DoubleClickOnATrackShowsItsLightShowsAndLoadsItsWaveform)
{
    const auto& track = driver.library().tracks.front();
    auto* item = findSong (track.name);
    ASSERT_NE (item, nullptr);

    driver.doubleClick (trackTree(), centreOf (*item));

    auto& list = *lightShowListInstance;
    ASSERT_TRUE (driver.pumpUntil ([&] { return list.currentTrackId == track.id; }));
    EXPECT_EQ (list.lsList->names, (std::vector<juce::String>{"Default lightshow", "Acoustic version"}));
    EXPECT_EQ (list.titleLabel->getText(), "Lightshows for Gig - " + track.name);
    EXPECT_EQ (list.clickTrackLabel->getText(), track.name + " click");
    EXPECT_TRUE (list.isVisible());
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (track.id).getFullPath());
    EXPECT_FALSE (mainFilePlayer->isLooping());

    auto& editor = *timelineInstance->waveEditor;
    ASSERT_TRUE (driver.pumpUntil ([&] { return editor.overview.getThumbnail().isFullyLoaded(); }));
    EXPECT_NEAR (editor.overview.getThumbnail().getTotalLength(), track.seconds, 0.01);
    EXPECT_TRUE (editor.readOnly);
    ASSERT_TRUE (driver.pumpUntil ([&] { return Timeline::getCurrentLightShowId() == track.lightShowId; }));

    driver.snapshot (driver.content(), "track-loaded");
}

TEST_F (LibraryPanelWindow, DoubleClickedSongLocatedElsewhereIsLoadedAndTheTreeRebuiltAfterTheHandler)
{
    const auto& track = driver.library().tracks[1];
    const auto oldFile = juce::File (AudioFileModel (track.id).getFullPath());
    const auto found = driver.executableFolder().getSiblingFile ("Found").getChildFile (oldFile.getFileName());
    found.getParentDirectory().createDirectory();
    ASSERT_TRUE (oldFile.moveFileTo (found));
    driver.dialogs().answerChooser ({found});

    auto* item = findSong (track.name);
    ASSERT_NE (item, nullptr);
    driver.doubleClick (trackTree(), centreOf (*item));
    EXPECT_TRUE (item->itemName.startsWith (track.name));

    ASSERT_TRUE (driver.pumpUntil ([&] { return lightShowListInstance->currentTrackId == track.id; }));
    EXPECT_EQ (AudioFileModel (track.id).getString ("Path"), "Found/" + oldFile.getFileName());
    auto* rebuilt = findSong (track.name);
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->getParentItem()->getUniqueName(), "Found");
    EXPECT_TRUE (rebuilt->fileFound);
}

TEST_F (LibraryPanelWindow, DraggingATrackIntoAShowAddsASong)
{
    const auto& library = driver.library();
    SetModel show;
    show.create ("Late Show", {});

    ShowDropTarget target (show.getId());
    auto& right = *driver.content().getHorPanel()->getRightPanel();
    driver.content().getHorPanel()->addAndMakeVisible (target);
    target.setBounds (right.getBounds().withHeight (200));

    auto* item = findSong (library.tracks[1].name);
    ASSERT_NE (item, nullptr);
    driver.click (trackTree(), centreOf (*item));
    const auto to = target.getScreenBounds().getCentre() - trackTree().getScreenPosition();
    driver.drag (trackTree(), centreOf (*item), to, {}, 12);
    // A drop that misses animates the dragged image back; let it finish either way.
    driver.pump (500);

    const auto songs = show.getElements();
    ASSERT_EQ (songs.size(), 1u);
    EXPECT_EQ (songs[0].getInt ("LightShowID"), library.tracks[1].lightShowId);
    driver.content().getHorPanel()->removeChildComponent (&target);
}

TEST_F (LibraryPanelWindow, LightShowListLaysItselfOutInA600By500View)
{
    const auto& track = driver.library().tracks.front();
    LightShowList::showTrack (track.id);
    driver.pump (100);

    auto& list = *lightShowListInstance;
    list.setBounds (0, 0, 600, 500);
    EXPECT_EQ (list.lsList->getBounds(), juce::Rectangle<int> (15, 45, 275, 151));
    EXPECT_EQ (list.infoPanel->getBounds(), juce::Rectangle<int> (305, 45, 275, 151));
    EXPECT_EQ (list.editToolbar->getY(), 201);
    EXPECT_EQ (list.memoPanel->getBounds(), juce::Rectangle<int> (10, 259, 580, 231));
    EXPECT_EQ (list.clickTrackButton->getBounds(), juce::Rectangle<int> (10, 450, 90, 40));
    EXPECT_EQ (list.clickTrackLabel->getBounds(), juce::Rectangle<int> (110, 450, 480, 40));

    driver.snapshot (list, "light-show-list");
}

namespace
{
// The first show clicked in a run shows the grid-mode tip, and a show whose first song's file is
// missing asks for it; a box's loop can rebuild the show tree, and the tree's mouse handler went
// on with the deleted item. Nothing is shown until the click has been handled; the show opens
// and stays selected.
class ShowClickWindow : public LibraryPanelWindow
{
protected:
    void clickTheShow (BoxesWithTheirOwnLoop& boxes)
    {
        auto& tabs = *libraryPanelInstance->tabs;
        tabs.setCurrentTabIndex (1);
        auto& tree = tabs.setsTree->tree;
        SetsTreeItem* show = nullptr;
        std::function<void (juce::TreeViewItem&)> walk = [&] (juce::TreeViewItem& parent)
        {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
            {
                auto* item = dynamic_cast<SetsTreeItem*> (parent.getSubItem (i));
                if (item != nullptr && item->itemType == LibraryNode::show && item->itemId == driver.library().showId)
                    show = item;
                else if (item != nullptr)
                    walk (*item);
            }
        };
        ASSERT_NE (tree.getRootItem(), nullptr);
        walk (*tree.getRootItem());
        ASSERT_NE (show, nullptr);

        boxes.clicking = true;
        driver.click (tree, show->getItemPosition (true).getCentre());
        boxes.clicking = false;
        EXPECT_EQ (boxes.boxesDuringClick, 0);

        const int showId = driver.library().showId;
        ASSERT_TRUE (driver.pumpUntil ([&] { return driver.dialogs().titles().contains ("Kestrune Setlist Tip"); }));
        driver.pump (100);
        EXPECT_EQ (SetPlayer::getCurrentSetId(), showId);
        EXPECT_TRUE (setPlayerInstance->isVisible());
        EXPECT_EQ (tabs.setsTree->getSelectedShowId(), showId);
    }
};
} // namespace

TEST_F (ShowClickWindow, ATreeRebuiltUnderTheGridModeTip)
{
    BoxesWithTheirOwnLoop boxes (driver.dialogs(), [] { libraryPanelInstance->tabs->refreshTrees(); });
    clickTheShow (boxes);
}

TEST_F (ShowClickWindow, AShowWhoseFirstSongsFileIsMissingAndItsLocateCancelled)
{
    const auto file = juce::File (AudioFileModel (driver.library().tracks[0].id).getFullPath());
    ASSERT_TRUE (file.moveFileTo (driver.executableFolder().getSiblingFile (file.getFileName())));
    BoxesWithTheirOwnLoop boxes (driver.dialogs(), {});
    clickTheShow (boxes);
    const auto titles = driver.dialogs().titles();
    EXPECT_TRUE (titles.contains ("Audio file not found in Kestrune Setlist media folder"))
        << titles.joinIntoString (", ");
    EXPECT_TRUE (titles.contains ("Locate " + file.getFileName())) << titles.joinIntoString (", ");
}

// A list's box comes once the list has handled the click, as a tree's does: the light-show
// list's double click asks for the new name after it.
TEST_F (LibraryPanelWindow, ADoubleClickedLightShowIsRenamedOnceTheListHasHandledTheClick)
{
    LightShowList::showTrack (driver.library().tracks.front().id);
    driver.pump (100);
    auto& list = *lightShowListInstance->lsList;
    driver.dialogs().answerAlert (
        [] (Dialogs::AlertRequest& request)
        {
            request.textFields[0].text = "Stadium version";
            return 1;
        });

    BoxesWithTheirOwnLoop boxes (driver.dialogs(), {});
    boxes.clicking = true;
    driver.doubleClick (list, list.getRowPosition (1, true).getCentre());
    boxes.clicking = false;
    EXPECT_EQ (boxes.boxesDuringClick, 0);

    ASSERT_TRUE (driver.pumpUntil ([&] { return list.names[1] == "Stadium version"; }));
    EXPECT_EQ (LightShowModel (driver.library().acousticLightShowId).getString ("Name"), "Stadium version");
}

namespace
{
// Files of some megabytes each, "<folder>/<folder> 1.wav" and on, beside the program's folder.
juce::Array<juce::File> writeBigFiles (const WindowDriver& driver, int count, const juce::String& folder = "Big")
{
    juce::AudioBuffer<float> tone (2, 48000 * 8);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.2f * (float)std::sin (i * 0.05));
    juce::Array<juce::File> files;
    for (int n = 1; n <= count; ++n)
    {
        files.add (
            driver.executableFolder().getSiblingFile (folder).getChildFile (folder + " " + juce::String (n) + ".wav"));
        writeWavFile (files.getLast(), tone, 48000);
    }
    return files;
}

// Every file in the folder, hidden ones included, by name.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

// The names of the library's tracks that begin with the text, joined by ",".
juce::String tracksNamed (const juce::String& beginning)
{
    juce::StringArray names;
    for (auto& track : KeDatabase::getInstance()->searchAudioFiles ({}))
        if (track.getString ("Name").startsWith (beginning))
            names.add (track.getString ("Name"));
    names.sort (false);
    return names.joinIntoString (",");
}

juce::AlertWindow* importProgress()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return MainHostWindow::isImportProgress (modal) ? dynamic_cast<juce::AlertWindow*> (modal) : nullptr;
}
} // namespace

TEST_F (LibraryPanelWindow, AnImportCopiesItsFilesWhileTheWindowGoesOnBehindAProgressBarAndTheTreeShowsThemAfter)
{
    const auto files = writeBigFiles (driver, 4);

    // The window's timers go on while the files are copied, and a progress window is up.
    struct Watch final : juce::Timer
    {
        void timerCallback() override
        {
            ++ticks;
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                sawProgress = sawProgress || modal->getName() == "Importing tracks";
        }
        int ticks = 0;
        bool sawProgress = false;
    } watch;
    watch.startTimer (5);
    driver.window().importFiles (files);
    watch.stopTimer();

    EXPECT_GT (watch.ticks, 0);
    EXPECT_TRUE (watch.sawProgress);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    ASSERT_TRUE (driver.pumpUntil ([&] { return findSong ("Big 4") != nullptr; }));
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE (driver.mediaFolder().getChildFile ("Big/Big " + juce::String (n) + ".wav").existsAsFile()) << n;
}

// The performer's footswitch while an import copies its files: the show moves on at once under
// the import's progress window, by a MIDI pedal and by a taught key alike.
TEST_F (LibraryPanelWindow, TheFootswitchMovesTheShowOnWhileAnImportCopiesItsFiles)
{
    auto& settings = userSettings();
    settings.setValue ("nextCh", 1);
    settings.setValue ("nextNote", 40);
    settings.setValue ("prevKey", juce::KeyPress::F8Key);
    reloadRemoteControlMap();
    driver.window().switchView (MainHostWindow::setPlayerView, driver.library().showId);
    driver.pump (100);
    auto& show = *setPlayerInstance->timeline;
    ASSERT_EQ (show.loadedIndex(), 0);
    const auto files = writeBigFiles (driver, 3);

    bool pressedUnderTheProgress = false;
    // Handled by the import's own loop, which waits meanwhile.
    juce::MessageManager::callAsync (
        [&]
        {
            auto* progress = importProgress();
            ASSERT_NE (progress, nullptr);
            driver.snapshot (*progress, "import-progress");

            std::thread pedal (
                [] { RemoteControl::handleMidiMessage (juce::MidiMessage::noteOn (1, 40, (juce::uint8)100)); });
            pedal.join();
            ASSERT_TRUE (driver.pumpUntil ([&] { return show.loadedIndex() == 1; }));

            ASSERT_TRUE (driver.pumpUntil ([&] { return progress->hasKeyboardFocus (true); }));
            progress->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::F8Key));
            ASSERT_TRUE (driver.pumpUntil ([&] { return show.loadedIndex() == 0; }));
            pressedUnderTheProgress = importProgress() == progress;
        });
    driver.window().importFiles (files);

    EXPECT_TRUE (pressedUnderTheProgress);
    EXPECT_EQ (tracksNamed ("Big"), "Big 1,Big 2,Big 3");
}

// Cancel, with the button or with Escape, in the middle of the second file: the first stays
// imported, one step for undo; the second's partial copy goes and nothing after it is copied.
TEST_F (LibraryPanelWindow, CancelStopsAnImportInTheMiddleOfAFileAndKeepsTheFilesBeforeIt)
{
    driver.dialogs().clear();
    for (const juce::String way : {"button", "Escape"})
    {
        const auto folder = "Cut by " + way;
        const auto files = writeBigFiles (driver, 4, folder);
        std::atomic<int> copied{0};
        std::atomic<bool> partialSeen{false};

        juce::MessageManager::callAsync (
            [&]
            {
                auto* run = ImportRun::current();
                ASSERT_NE (run, nullptr);
                run->afterEachCopy = [&] { ++copied; };
                // Once the second file's copy is under way, the copy waits for the user's answer.
                run->betweenBlocks = [&, run]
                {
                    if (copied != 1 || partialSeen.exchange (true))
                        return;
                    juce::MessageManager::callAsync (
                        [&]
                        {
                            auto* progress = importProgress();
                            ASSERT_NE (progress, nullptr);
                            EXPECT_EQ (progress->getDescription(), "Importing tracks. " + folder + " 2.wav (2 of 4)");
                            if (way == "button")
                            {
                                driver.snapshot (*progress, "import-progress-second-file");
                                juce::Button* cancel = nullptr;
                                for (auto* child : progress->getChildren())
                                    if (child->getName() == "Cancel")
                                        cancel = dynamic_cast<juce::Button*> (child);
                                ASSERT_NE (cancel, nullptr);
                                driver.click (*cancel, cancel->getLocalBounds().getCentre());
                            }
                            else
                            {
                                progress->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
                            }
                        });
                    const auto end = juce::Time::getMillisecondCounter() + 10000;
                    while (!run->isStopRequested() && juce::Time::getMillisecondCounter() < end)
                        std::this_thread::yield();
                };
            });
        driver.window().importFiles (files);

        EXPECT_TRUE (partialSeen) << way;
        EXPECT_EQ (tracksNamed (folder), folder + " 1") << way;
        const auto copies = driver.mediaFolder().getChildFile (folder);
        EXPECT_EQ (namesIn (copies).joinIntoString (","), folder + " 1.wav") << way;
        EXPECT_EQ (copies.getChildFile (folder + " 1.wav").getSize(), files[0].getSize()) << way;
        EXPECT_FALSE (driver.mediaFolder().getChildFile (".kestrune-import").exists()) << way;
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << way;

        ASSERT_TRUE (KeDatabase::getInstance()->undo());
        EXPECT_EQ (tracksNamed (folder), "") << way;
    }
    // (Without an audio device, each reset of the views says so.)
    auto titles = driver.dialogs().titles();
    titles.removeString ("Audio preferences not set up");
    EXPECT_EQ (titles.joinIntoString (", "), "");
}

// The drive of the media folder fills during an import: one box says which file found no room,
// that the drive is full, and how many files were imported and how many were not. What came in
// before stays; no partial copy is left.
TEST_F (LibraryPanelWindow, ADriveThatFillsDuringAnImportIsToldInOneBox)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    const auto files = writeBigFiles (driver, 4);
    const auto copies = driver.mediaFolder().getChildFile ("Big");
    ASSERT_TRUE (copies.createDirectory());
    // Room for two of the files and half of the third.
    mounts.mountMemory (copies, "size=" + juce::String (files[0].getSize() * 5 / 2 / 1024) + "k");
    driver.dialogs().clear();

    driver.window().importFiles (files);

    auto titles = driver.dialogs().titles();
    titles.removeString ("Audio preferences not set up");
    EXPECT_EQ (titles.joinIntoString (", "), "Drive full");
    juce::String message;
    for (auto& box : driver.dialogs().shown())
        if (box.title == "Drive full")
            message = box.message;
    EXPECT_EQ (message,
               "'" + files[2].getFullPathName() +
                   "' could not be copied into the Kestrune Setlist media folder: the drive is full.\n\n2 of the 4 "
                   "files were imported; 2 were not. Make room on the drive, then import those again.");
    EXPECT_EQ (tracksNamed ("Big"), "Big 1,Big 2");
    EXPECT_EQ (namesIn (copies).joinIntoString (","), "Big 1.wav,Big 2.wav");
    EXPECT_FALSE (driver.mediaFolder().getChildFile (".kestrune-import").exists());
}

namespace
{
// An import killed in a process of its own, then the program started over its library: the
// next start removes what the killed import copied but never committed, and keeps what it did.
enum class KilledWhile
{
    copyingTheSecondFile,   // its partial copy is left
    committingTheSecondFile // its whole copy is left, without a row
};

class ImportKilledWindow : public testing::TestWithParam<KilledWhile>
{
protected:
    static constexpr int killed = 42;

    // Runs the import of the files in a child process that ends at the moment given; true when
    // it was ended there.
    bool importKilled (const juce::Array<juce::File>& files, KilledWhile moment)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            // A thread of its own: the copies run on it, and the window's loop is never run.
            std::thread import (
                [&]
                {
                    if (!KeDatabase::getInstance()->open (driver.libraryFile().getFullPathName()))
                        _exit (1);
                    juce::StringArray paths;
                    for (auto& file : files)
                        paths.add (file.getFullPathName());

                    ImportRun run;
                    int copies = 0, blocks = 0;
                    run.afterEachCopy = [&]
                    {
                        if (++copies == 2 && moment == KilledWhile::committingTheSecondFile)
                            _exit (killed);
                    };
                    run.betweenBlocks = [&]
                    {
                        if (copies == 1 && ++blocks == 2 && moment == KilledWhile::copyingTheSecondFile)
                            _exit (killed);
                    };
                    importAudioFileBatch (paths, run);
                    _exit (0);
                });
            import.join();
            _exit (1);
        }

        int status = 0;
        return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) &&
               WEXITSTATUS (status) == killed;
    }

    WindowDriver driver;
};
} // namespace

TEST_P (ImportKilledWindow, TheNextStartRemovesWhatTheKilledImportNeverCommitted)
{
    driver.generateLibrary();
    const auto files = writeBigFiles (driver, 3);
    ASSERT_TRUE (importKilled (files, GetParam()));

    const auto copies = driver.mediaFolder().getChildFile ("Big");
    const auto left =
        GetParam() == KilledWhile::copyingTheSecondFile ? ".Big 2.wav.partial,Big 1.wav" : "Big 1.wav,Big 2.wav";
    ASSERT_EQ (namesIn (copies).joinIntoString (","), left);

    driver.start();

    EXPECT_EQ (tracksNamed ("Big"), "Big 1");
    EXPECT_EQ (namesIn (copies).joinIntoString (","), "Big 1.wav");
    EXPECT_EQ (copies.getChildFile ("Big 1.wav").getSize(), files[0].getSize());
    EXPECT_FALSE (driver.mediaFolder().getChildFile (".kestrune-import").exists());
}

INSTANTIATE_TEST_SUITE_P (Moments, ImportKilledWindow,
                          testing::Values (KilledWhile::copyingTheSecondFile, KilledWhile::committingTheSecondFile),
                          [] (const testing::TestParamInfo<KilledWhile>& info) {
                              return info.param == KilledWhile::copyingTheSecondFile ? "WhileCopyingAFile"
                                                                                     : "BeforeAFileWasCommitted";
                          });

// The close button (and a logout, which takes its path) during an import: the import ends as
// Cancel ends it, what it imported stays, and then the program quits.
TEST_F (LibraryPanelWindow, TheCloseButtonDuringAnImportEndsItThenQuits)
{
    const auto files = writeBigFiles (driver, 4);
    juce::MessageManager::callAsync (
        [&]
        {
            auto* run = ImportRun::current();
            ASSERT_NE (run, nullptr);
            run->afterEachCopy = [&, run]
            {
                if (!appQuitting && !run->isStopRequested())
                    driver.window().closeButtonPressed();
            };
        });
    driver.window().importFiles (files);

    EXPECT_FALSE (appQuitting);
    EXPECT_EQ (tracksNamed ("Big"), "Big 1");
    EXPECT_EQ (namesIn (driver.mediaFolder().getChildFile ("Big")).joinIntoString (","), "Big 1.wav");
    EXPECT_TRUE (driver.pumpUntil ([] { return appQuitting.load(); }));
}
