// The commands that change the track and show libraries, and the tips, through the whole window
// over the generated library; every box answered by the scripted dialogs.
#include "WindowDriver.h"

#include "InputWindowTypist.h"
#include "TestFiles.h"
#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/RowReading.h"
#include "datastore/SetModel.h"
#include "platform/JuceDialogs.h"
#include "settings/Settings.h"
#include "shell/CommandIds.h"
#include "shell/MainHostWindow.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/library/LightShowList.h"
#include "workspace/library/SetsTree.h"
#include "workspace/library/Tips.h"
#include "workspace/setplayer/SetPlayer.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Kind = ScriptedDialogs::Kind;

// Each test drives a window started over a freshly generated library. Tests queue scripted answers
// on the dialogs before the command that raises the boxes, and the boxes take those answers in the
// order they are shown, as the track-deletion test's two answers show.
class LibraryCommands : public testing::Test
{
protected:
    // The library is generated before the window starts so the window opens on it, and the dialog
    // record is cleared after start so boxes shown while starting up count in no test.
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
        // tabs() dereferences the library panel, so a window without one stops the test here.
        ASSERT_NE (libraryPanelInstance, nullptr);
        driver.dialogs().clear();
    }

    MainHostWindow& window() { return driver.window(); }
    ScriptedDialogs& dialogs() { return driver.dialogs(); }
    LibraryTabs& tabs() { return *libraryPanelInstance->tabs; }

    // A gtest ASSERT in this helper returns only from the helper, so a command the driver could
    // not invoke fails the test but lets the rest of the test body run.
    void perform (juce::CommandID id) { ASSERT_TRUE (driver.invokeCommand (id)); }

    // Visits an item before its sub-items, depth first, from the given root; a null root visits
    // nothing.
    static void walk (juce::TreeViewItem* item, const std::function<void (juce::TreeViewItem&)>& visit)
    {
        if (item == nullptr)
            return;
        visit (*item);
        for (int i = 0; i < item->getNumSubItems(); ++i)
            walk (item->getSubItem (i), visit);
    }

    // Puts the track library tab in front and makes the selection exactly the given ids.
    // setSelected with false for deselecting others adds the matches one by one and unselects
    // every other song item. The check sorts both sides because getSelectedTrackIds follows the
    // tree's order, not the order of ids.
    void selectTracks (const std::vector<int>& ids)
    {
        tabs().setCurrentTabIndex (0);
        walk (tabs().libraryTree->tree.getRootItem(),
              [&] (juce::TreeViewItem& item)
              {
                  // Only song items carry an itemId to match; other items of the tree are left as
                  // they are.
                  if (auto* song = dynamic_cast<LibraryTreeItem*> (&item))
                      song->setSelected (std::find (ids.begin(), ids.end(), song->itemId) != ids.end(), false);
              });
        auto selected = getSelectedTrackIds();
        std::sort (selected.begin(), selected.end());
        auto wanted = ids;
        std::sort (wanted.begin(), wanted.end());
        ASSERT_EQ (selected, wanted);
    }

    void selectShow (int showId)
    {
        // Tab 1 is the show library; setSelected with true for deselecting others leaves just the
        // matching show selected.
        tabs().setCurrentTabIndex (1);
        walk (tabs().setsTree->tree.getRootItem(),
              [&] (juce::TreeViewItem& item)
              {
                  if (auto* show = dynamic_cast<SetsTreeItem*> (&item); show != nullptr && show->itemId == showId)
                      show->setSelected (true, true);
              });
        // The show opens once the selection's handler has returned, by a message it posts.
        pumpPostedMessages();
    }

    // The boxes shown, without the players' note that no audio device is chosen (the tests run
    // without one, and every reset of the views empties the players).
    std::vector<ScriptedDialogs::Shown> boxes()
    {
        // The copies keep the dialogs' order, so back() is the last box that is not the audio
        // note.
        std::vector<ScriptedDialogs::Shown> seen;
        for (auto& box : driver.dialogs().shown())
            if (box.title != "Audio preferences not set up")
                seen.push_back (box);
        return seen;
    }

    juce::StringArray boxTitles()
    {
        juce::StringArray titles;
        for (auto& box : boxes())
            titles.add (box.title);
        return titles;
    }

    juce::String lastBox()
    {
        const auto seen = boxes();
        // Reads "title: message", so a box without a message ends in ": ", and no box at all gives
        // an empty string.
        return seen.empty() ? juce::String() : seen.back().title + ": " + seen.back().message;
    }

    static juce::StringArray showNames()
    {
        juce::StringArray names;
        // One "Name|Folder" per show, in order of SetID, which follows creation; a null folder
        // reads as empty, so a show without one reads "Name|".
        KeDatabase::getInstance()->forEachRow ("SELECT Name || '|' || IFNULL(Folder, '') FROM Sets ORDER BY SetID", {},
                                               [&names] (const CppSQLite3Query& row) { names.add (textAt (row, 0)); });
        return names;
    }

    // Used only to compare counts before and after a command.
    static int trackCount() { return (int)KeDatabase::getInstance()->searchAudioFiles ({}).size(); }

    juce::File writeTone (const juce::String& name, const juce::String& folder = "Drops")
    {
        // 4800 samples at 48000 Hz make a mono tone of 0.1 s; a step of 0.05 radians per sample
        // keeps it a plain sine at amplitude 0.2.
        juce::AudioBuffer<float> tone (1, 4800);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.2f * (float)std::sin (i * 0.05));
        // The file lies in a folder beside the executable's folder, outside the media folder; the
        // drop test checks that importing puts it under the media folder's folder of the same
        // name.
        const auto file = driver.executableFolder().getSiblingFile (folder).getChildFile (name);
        writeWavFile (file, tone, 48000);
        return file;
    }

    // Fills the named fields of the next input window and presses OK.
    void answerFields (std::map<juce::String, juce::String> values, juce::StringArray* proposed = nullptr)
    {
        // The handler runs later, when the command opens its window, so the map is captured by
        // copy and proposed must outlive the command. Each field's proposed text is recorded
        // before it is overwritten, and fields missing from the map keep their proposed text.
        dialogs().answerAlert (
            [values, proposed] (Dialogs::AlertRequest& request)
            {
                for (auto& field : request.textFields)
                {
                    if (proposed != nullptr)
                        proposed->add (field.name + "=" + field.text + " (" + field.label + ")");
                    if (auto it = values.find (field.name); it != values.end())
                        field.text = it->second;
                }
                // 1 answers as the OK button; tests that cancel queue a handler returning 0
                // instead.
                return 1;
            });
    }

    WindowDriver driver;
};

} // namespace

TEST_F (LibraryCommands, DroppedWavAndTextImportOnlyTheWavAsOneUndoStep)
{
    const auto wav = writeTone ("Dropped.wav");
    const auto text = wav.getSiblingFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("set list"));
    const int before = trackCount();

    // The text file alone is refused as a drag, while the same text with the wav is accepted.
    EXPECT_FALSE (window().isInterestedInFileDrag ({text.getFullPathName()}));
    EXPECT_TRUE (window().isInterestedInFileDrag ({text.getFullPathName(), wav.getFullPathName()}));

    // With the history empty the import is the only undo step, so the second undo finds nothing
    // and shows its box.
    KeDatabase::getInstance()->clearUndoHistory();
    // The wav comes first and the text after it; the text is skipped without any box.
    window().filesDropped ({wav.getFullPathName(), text.getFullPathName()}, 10, 10);
    EXPECT_EQ (trackCount(), before + 1);
    EXPECT_TRUE (driver.mediaFolder().getChildFile ("Drops/Dropped.wav").existsAsFile());
    EXPECT_TRUE (boxes().empty()) << boxTitles().joinIntoString (", ");

    perform (CommandIds::undo);
    EXPECT_EQ (trackCount(), before);
    perform (CommandIds::undo);
    EXPECT_EQ (lastBox(), "Nothing to undo!: ");
}

TEST_F (LibraryCommands, ImportTracksStartsBesideTheFirstFileChosenLastTime)
{
    const juce::Array<juce::File> files = {writeTone ("One.wav"), writeTone ("Two.wav"), writeTone ("Three.wav")};
    // Without a stored value the chooser starts in the user's documents folder, which the box
    // record carries as its message.
    userSettings().removeValue ("fileChooserDir");
    const int before = trackCount();

    dialogs().answerChooser (files);
    perform (CommandIds::importTracks);
    EXPECT_EQ (trackCount(), before + 3);
    // The setting holds the full path of the first file chosen, not its folder.
    EXPECT_EQ (userSettings().getValue ("fileChooserDir"), files[0].getFullPathName());
    ASSERT_EQ (boxes().front().kind, Kind::fileChooser);
    EXPECT_EQ (boxes().front().title, "Choose an audio file...");
    EXPECT_EQ (boxes().front().message,
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName());

    // Cancelled: nothing imported, the setting kept, and the chooser started at it.
    dialogs().clear();
    perform (CommandIds::importTracks);
    EXPECT_EQ (trackCount(), before + 3);
    // The chooser now starts at that stored file path itself.
    EXPECT_EQ (boxes().front().message, files[0].getFullPathName());
    EXPECT_EQ (userSettings().getValue ("fileChooserDir"), files[0].getFullPathName());
}

TEST_F (LibraryCommands, ShowCommandsNeedTheShowLibraryTabAndASelectedShow)
{
    const int showId = driver.library().showId;
    selectShow (showId);
    // The show stays selected in its tree, but with the track library in front each show command
    // refuses with an icon-less box.
    tabs().setCurrentTabIndex (0);

    for (auto id : {CommandIds::renameSelectedShow, CommandIds::copyShow, CommandIds::deleteSelectedShow})
    {
        dialogs().clear();
        perform (id);
        ASSERT_EQ (boxes().size(), 1u);
        EXPECT_EQ (lastBox(), "No show selected: Please select a show in 'Show Library' first");
        EXPECT_EQ (boxes().back().icon, Dialogs::Icon::none);
    }

    // New Show needs no selected show and asks for the tab instead; the generated library's single
    // show is still the only one.
    perform (CommandIds::newShow);
    EXPECT_EQ (lastBox(), "New Show...: Please switch to the 'Show Library' tab first");
    EXPECT_EQ (showNames().size(), 1);
}

TEST_F (LibraryCommands, NewShowNeedsANameAndKeepsQuotesIntact)
{
    tabs().setCurrentTabIndex (1);
    const auto before = showNames();

    // An empty name is refused with a box and no row is written.
    answerFields ({{"Name", ""}});
    perform (CommandIds::newShow);
    EXPECT_EQ (lastBox(), "No name entered: Please type a valid show name");
    EXPECT_EQ (showNames(), before);

    // Cancelling the input window writes nothing either.
    dialogs().answerAlert ([] (Dialogs::AlertRequest&) { return 0; });
    perform (CommandIds::newShow);
    EXPECT_EQ (showNames(), before);

    juce::StringArray proposed;
    answerFields ({{"Name", "Rock 'n' Roll \"Night\""}, {"Folder", "Summer's"}}, &proposed);
    perform (CommandIds::newShow);
    // The new show's window proposes both fields empty, and the folder's label marks it optional.
    EXPECT_EQ (proposed, juce::StringArray ({"Name= (Name)", "Folder= (Folder (optional))"}));
    auto expected = before;
    // Single and double quotes come back from the table just as typed.
    expected.add ("Rock 'n' Roll \"Night\"|Summer's");
    EXPECT_EQ (showNames(), expected);
}

TEST_F (LibraryCommands, CopyProposesTheNameWithCopyAndRenameIsOneUndoStep)
{
    const int showId = driver.library().showId;
    // A folder is set first so the copy can be seen to propose it and keep it.
    SetModel (showId).setString ("Folder", "Tours");
    selectShow (showId);
    const auto original = SetModel (showId).getString ("Name");

    juce::StringArray proposed;
    answerFields ({}, &proposed);
    perform (CommandIds::copyShow);
    EXPECT_EQ (boxes().back().title, "Enter details of the new copied show:");
    EXPECT_EQ (proposed, juce::StringArray (juce::String ("Name=" + original + " (copy) (Name)"),
                                            juce::String ("Folder=Tours (Folder (optional))")));
    // The copy takes the proposed name and folder unchanged, since the handler overwrites no
    // field.
    EXPECT_EQ (showNames(), juce::StringArray (original + "|Tours", original + " (copy)|Tours"));

    selectShow (showId);
    // Clearing the history makes the rename the only step, so one undo must bring back both the
    // name and the folder.
    KeDatabase::getInstance()->clearUndoHistory();
    answerFields ({{"Name", "Encore's"}, {"Folder", ""}});
    perform (CommandIds::renameSelectedShow);
    // Index 0 is the original show, the copy having the later SetID; the empty folder answer
    // leaves nothing after the "|".
    EXPECT_EQ (showNames()[0], "Encore's|");
    perform (CommandIds::undo);
    EXPECT_EQ (showNames()[0], original + "|Tours");
}

// The keyboard focus is the display's, which the tests running beside this one would take.
class ShowBoxesOnOwnDisplay : public LibraryCommands
{
};

TEST_F (ShowBoxesOnOwnDisplay, OpenWithTheKeyboardInTheirNameFieldAndTakeWhatIsTyped)
{
    // Each case holds a command, the title of the window it opens and the text typed into that
    // window.
    struct Case
    {
        juce::CommandID command;
        const char* title;
        const char* typed;
    };
    // newShow runs first, so Encore gets the second SetID; the rename turns the generated show
    // into Finale, and the copy, of that same selected show, inherits its folder Club tour.
    for (auto [command, title, typed] :
         {Case{CommandIds::newShow, "Enter the new show name:", "Encore"},
          Case{CommandIds::renameSelectedShow, "Edit show name:", "Finale"},
          Case{CommandIds::copyShow, "Enter details of the new copied show:", "Matinee"}})
    {
        selectShow (driver.library().showId);
        // Created by the handler while the window opens, and read after the command returns.
        std::unique_ptr<InputWindowTypist> typist;
        // The command's input window shown by the program's real dialogs.
        dialogs().answerAlert (
            [&typist, typed = typed] (Dialogs::AlertRequest& request)
            {
                typist = std::make_unique<InputWindowTypist> (typed);
                // The program's real alert window runs here instead of a scripted answer, so what
                // the test reads from the typist comes from a live window.
                return JuceDialogs().runAlertWindow (request);
            });
        dialogs().clear();
        perform (command);
        ASSERT_NE (typist, nullptr) << typed;
        EXPECT_TRUE (typist->typed) << typed;
        EXPECT_TRUE (typist->focusedOnTextField) << typed << ": the keyboard is with '" << typist->focusedName << "'";
        EXPECT_EQ (typist->focusedName, "Name") << typed;
        EXPECT_EQ (boxTitles().joinIntoString (", "), title) << typed;
        // Lets the window close and the tree settle before the next case selects the show again.
        driver.pump (100);
    }

    // What was typed, every time: the copy is of the renamed show.
    EXPECT_EQ (showNames().joinIntoString (", "), "Finale|Club tour, Encore|, Matinee|Club tour");
}

TEST_F (LibraryCommands, ARenamedShowStaysSelectedSoASecondRenameFindsIt)
{
    const int showId = driver.library().showId;
    selectShow (showId);
    driver.pump (100);

    // Id of the first selected item of the show tree, or -1 when nothing is selected or the item
    // is not a show.
    const auto selectedShow = [this]
    {
        auto* item = dynamic_cast<SetsTreeItem*> (tabs().setsTree->tree.getSelectedItem (0));
        return item != nullptr ? item->itemId : -1;
    };
    // True when any show item in the tree carries that name.
    const auto treeShows = [this] (const juce::String& name)
    {
        bool found = false;
        walk (tabs().setsTree->tree.getRootItem(),
              [&] (juce::TreeViewItem& item)
              {
                  if (auto* show = dynamic_cast<SetsTreeItem*> (&item))
                      found = found || show->itemName == name;
              });
        return found;
    };

    // Two renames in a row: the second one needs the selection to have survived the tree's rebuild
    // after the first.
    for (auto* name : {"Late Gig", "Later Gig"})
    {
        // Only Name is answered, so the folder keeps its proposed value, which is why Club tour
        // remains at the end.
        answerFields ({{"Name", name}});
        dialogs().clear();
        perform (CommandIds::renameSelectedShow);
        EXPECT_EQ (boxTitles().joinIntoString (", "), "Edit show name:") << lastBox();
        // The tree is rebuilt once the command has returned.
        EXPECT_TRUE (driver.pumpUntil ([&] { return treeShows (name); })) << name;
        EXPECT_EQ (selectedShow(), showId) << name;
        // The set player keeps holding the renamed show.
        EXPECT_EQ (SetPlayer::getCurrentSetId(), showId) << name;
    }
    EXPECT_EQ (showNames().joinIntoString (", "), "Later Gig|Club tour");
}

TEST_F (LibraryCommands, DeleteShowAsksFirstAndEmptiesTheSetPlayerWhicheverShowItHolds)
{
    const int showId = driver.library().showId;
    SetModel other;
    // The second show is created straight in the table, so the trees are refreshed to list it.
    other.create ("Other", {});
    tabs().refreshTrees();

    // Selecting a show opens it in the set player: the generated show is loaded after it.
    selectShow (other.getId());
    // The tree now selects Other while the set player holds the generated show.
    SetPlayer::loadSet (showId);
    ASSERT_EQ (SetPlayer::getCurrentSetId(), showId);

    // The declined question deletes nothing and leaves the set player as it was.
    dialogs().answerOkCancel (false);
    perform (CommandIds::deleteSelectedShow);
    EXPECT_EQ (lastBox(), "Delete show...: Do you really want to delete the selected show?");
    EXPECT_EQ (showNames().size(), 2);
    EXPECT_EQ (SetPlayer::getCurrentSetId(), showId);

    // Another show than the one it holds still empties it.
    perform (CommandIds::deleteSelectedShow);
    // With no answer queued the question is confirmed, as the count dropping to one shows: Other
    // is deleted and the player is emptied although it held the generated show.
    EXPECT_EQ (showNames().size(), 1);
    EXPECT_EQ (SetPlayer::getCurrentSetId(), -1);
    driver.pump (100);

    // Selecting the generated show loads it again, so the last deletion is of the very show the
    // player holds.
    selectShow (showId);
    ASSERT_EQ (SetPlayer::getCurrentSetId(), showId);
    perform (CommandIds::deleteSelectedShow);
    EXPECT_TRUE (showNames().isEmpty());
    EXPECT_EQ (SetPlayer::getCurrentSetId(), -1);
}

TEST_F (LibraryCommands, DeletingATrackUsedByThreeSongsAsksAgainAndNoSkipsIt)
{
    // PlayOrder 10 and 11 put the two new songs after the show's own; all three rows are in the
    // one show, and the warning below counts them as 3 shows.
    const auto& tracks = driver.library().tracks;
    // The show plays the first track once; two more songs of it make three.
    for (int i = 0; i < 2; ++i)
        KeDatabase::getInstance()->execDML ("INSERT INTO SetElements (SetID, LightShowID, PlayOrder) VALUES (?, ?, ?)",
                                            {SqlValue::integer (driver.library().showId),
                                             SqlValue::integer (tracks[0].lightShowId), SqlValue::integer (10 + i)});

    // Tracks that no show uses, one sorted before the track in use and one after it: only the
    // first question, and "No" for the track in use skips that track alone.
    const auto spare = writeTone ("Spare.wav");
    const auto lateSpare = writeTone ("Late.wav", "Zulu");
    // Imported through the window, so both land in the media folder under Drops and Zulu, which
    // the file checks at the end rely on.
    window().importFiles ({spare, lateSpare});
    AudioFileModel spareTrack, lateSpareTrack;
    ASSERT_TRUE (spareTrack.findByPath (spare.getFullPathName()));
    ASSERT_TRUE (lateSpareTrack.findByPath (lateSpare.getFullPathName()));
    driver.pump (100);

    selectTracks ({tracks[0].id, spareTrack.getId(), lateSpareTrack.getId()});
    // The selection reads in tree order: Spare, then the track in use, then Late.
    ASSERT_EQ (getSelectedTrackIds(), (std::vector<int>{spareTrack.getId(), tracks[0].id, lateSpareTrack.getId()}));
    dialogs().clear();
    dialogs().answerOkCancel (true);  // delete both
    dialogs().answerOkCancel (false); // not the one in use
    perform (CommandIds::deleteSelectedTracks);

    // Two boxes only: the spare tracks are in no show, so neither raises a warning of its own.
    const auto shown = boxes();
    ASSERT_EQ (shown.size(), 2u) << boxTitles().joinIntoString (", ");
    EXPECT_EQ (shown[0].title, "About to delete 3 tracks");
    EXPECT_EQ (shown[0].icon, Dialogs::Icon::question);
    const auto name = AudioFileModel (tracks[0].id).getDisplayName();
    EXPECT_EQ (shown[1].title, "'" + name + "' is in use");
    EXPECT_EQ (shown[1].message, "The track '" + name + "' is used in 3 shows. Do you really want to delete it?");
    EXPECT_EQ (shown[1].icon, Dialogs::Icon::warning);

    // The track in use keeps its row and name; a deleted track's name reads empty and its file is
    // gone from the media folder.
    EXPECT_EQ (AudioFileModel (tracks[0].id).getString ("Name"), tracks[0].name);
    EXPECT_TRUE (AudioFileModel (spareTrack.getId()).getString ("Name").isEmpty());
    EXPECT_FALSE (driver.mediaFolder().getChildFile ("Drops/Spare.wav").exists());
    EXPECT_TRUE (AudioFileModel (lateSpareTrack.getId()).getString ("Name").isEmpty());
    EXPECT_FALSE (driver.mediaFolder().getChildFile ("Zulu/Late.wav").exists());
}

TEST_F (LibraryCommands, TrackCommandsNeedSelectedTracks)
{
    // Nothing has been selected since start-up, so both track commands refuse: moving with an
    // icon-less box and deleting with an info box, and neither asks anything more.
    tabs().setCurrentTabIndex (1);
    perform (CommandIds::moveSelectedTracks);
    EXPECT_EQ (lastBox(), "No tracks selected: Please select one or more tracks in 'Track Library' first");
    EXPECT_EQ (boxes().back().icon, Dialogs::Icon::none);
    perform (CommandIds::deleteSelectedTracks);
    EXPECT_EQ (boxes().back().icon, Dialogs::Icon::info);
    EXPECT_EQ (boxes().size(), 2u);
}

TEST_F (LibraryCommands, MoveCancelledStillRefreshesAndAConfirmedMoveMovesTheFiles)
{
    const auto& track = driver.library().tracks[1];
    // Opening the song editor hides the light-show list, so its return below shows that the views
    // were reset.
    window().switchView (MainHostWindow::songEditorView, track.lightShowId);
    ASSERT_FALSE (lightShowListInstance->isVisible());
    selectTracks ({track.id});

    // Cancelled: every view is reset all the same, ending on the track library and the
    // light-show list.
    dialogs().answerAlert ([] (Dialogs::AlertRequest&) { return 0; });
    // Cancelling the folder window still resets every view, and the input window is the only box.
    perform (CommandIds::moveSelectedTracks);
    EXPECT_TRUE (lightShowListInstance->isVisible());
    EXPECT_EQ (tabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (boxes().size(), 1u);
    driver.pump (100);

    selectTracks ({track.id});
    const auto oldFile = juce::File (AudioFileModel (track.id).getFullPath());
    // The folder window gets its name and the confirmation that follows is answered OK. clear then
    // empties only the record of shown boxes, since the move still uses these queued answers.
    answerFields ({{"Folder name", "Encores"}});
    dialogs().answerOkCancel (true);
    dialogs().clear();
    perform (CommandIds::moveSelectedTracks);
    // Box 0 is the folder window and box 1 the confirmation.
    EXPECT_EQ (boxes()[1].title, "Move track...");
    EXPECT_EQ (boxes()[1].message, "About to move 1 tracks into a new folder. This will not affect your "
                                   "existing lightshows or sets. Proceed?");
    EXPECT_EQ (AudioFileModel (track.id).getFolder(), "Encores");
    EXPECT_FALSE (oldFile.exists());
    EXPECT_TRUE (juce::File (AudioFileModel (track.id).getFullPath()).existsAsFile());
}

TEST_F (LibraryCommands, MoveRefusesFolderNamesThatLeaveTheMediaFolder)
{
    const auto& track = driver.library().tracks[0];
    const auto path = AudioFileModel (track.id).getString ("Path");
    const auto outside = driver.mediaFolder().getSiblingFile ("Outside");

    // The parent and current folder, a climb out, either slash inside a name, and an absolute path
    // beside the media folder.
    for (auto name : {juce::String (".."), juce::String ("."), juce::String ("../Outside"), juce::String ("a/b"),
                      juce::String ("a\\b"), outside.getFullPathName()})
    {
        // Names the folder name of the failing round in any failure inside the loop.
        SCOPED_TRACE (name);
        selectTracks ({track.id});
        dialogs().clear();
        answerFields ({{"Folder name", name}});
        perform (CommandIds::moveSelectedTracks);
        // Each name gets two boxes, the folder window and the refusal, and the stored path stays
        // untouched.
        ASSERT_EQ (boxes().size(), 2u) << boxTitles().joinIntoString (", ");
        EXPECT_EQ (boxes()[1].title, "Invalid folder name");
        EXPECT_EQ (AudioFileModel (track.id).getString ("Path"), path);
        driver.pump (50);
    }
    // Even the absolute path never creates the sibling folder.
    EXPECT_FALSE (outside.exists());

    selectTracks ({track.id});
    answerFields ({{"Folder name", ""}});
    dialogs().clear();
    perform (CommandIds::moveSelectedTracks);
    // An empty name gets its own message rather than the invalid-name one.
    EXPECT_EQ (lastBox(), "Folder name empty: Please specify a folder name!");
}

TEST_F (LibraryCommands, TipKeysGetOneTipSuffixAndEveryAnswerButOkIsStored)
{
    auto& settings = userSettings();
    // With no stored answer both calls show their box, and the default answer stores nothing.
    settings.removeValue ("tempoTip");
    showTip ("tempoTip", "Tap the tempo");
    // "tempo" and "tempoTip" both use the key tempoTip: the suffix is added only to a key that
    // lacks it and is never doubled.
    showTip ("tempo", "Tap the tempo");
    EXPECT_EQ (boxes().size(), 2u);
    EXPECT_FALSE (settings.containsKey ("tempoTipTip"));
    EXPECT_EQ (settings.getIntValue ("tempoTip"), 0);

    // Escape answers the box as its second button does.
    dialogs().answerOkCancel (false);
    // Declining stores true, and the next call with the same key shows no box, so the count stays
    // at three.
    showTip ("tempo", "Tap the tempo");
    EXPECT_TRUE (settings.getBoolValue ("tempoTip", false));
    showTip ("tempo", "Tap the tempo");
    EXPECT_EQ (boxes().size(), 3u);
    EXPECT_EQ (boxes().back().title, "Kestrune Setlist Tip");
    EXPECT_EQ (boxes().back().buttons, juce::StringArray ({"OK", "Don't show tip again"}));
}

TEST (StartUpTip, WhatIsNewIsShownAtTheEndOfStartUpUntilTheUserDeclinesIt)
{
    // A plain test with its own driver, because the tip is shown during start, and the fixture's
    // SetUp clears the record of those boxes.
    WindowDriver driver;
    driver.generateLibrary();
    // The setting is removed before start so the tip shows, and the decline is queued before start
    // so the start-up box takes it.
    userSettings().removeValue ("newIn19Tip");
    driver.dialogs().answerOkCancel (false);
    driver.start();

    const auto& shown = driver.dialogs().shown();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().title, "Kestrune Setlist Tip");
    EXPECT_TRUE (shown.back().message.startsWith ("What's new in the 1.9 release:\n\n* Grid Mode layout for shows"));
    EXPECT_TRUE (shown.back().message.endsWith ("* Multiple selection of tracks, for quick show creation."));
    // This build runs on Linux: news of another platform is none of its user's.
    EXPECT_FALSE (shown.back().message.contains ("Apple Silicon")) << shown.back().message;
    // Declining stores true under the key, as it does for every tip.
    EXPECT_TRUE (userSettings().getBoolValue ("newIn19Tip", false));
}
