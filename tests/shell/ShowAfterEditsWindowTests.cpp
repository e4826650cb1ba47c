// A show and a light show that stay what they are while the library changes around them: undo
// and redo, library edits, the song deleted while it plays, leaving the song editor, the trim
// commands and a taught key, driven through the whole window over the generated library (the
// playing cases on JACK's dummy device).
#include "WindowDriver.h"

#include "TestFiles.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetElementModel.h"
#include "datastore/SetModel.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/LightingHost.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "shell/CommandIds.h"
#include "shell/MainHostWindow.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/library/LightShowList.h"
#include "workspace/remote/RemoteControl.h"
#include "workspace/setplayer/SetMemoPanel.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetTimeline.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

namespace
{
class ShowAfterEdits : public testing::Test
{
protected:
    explicit ShowAfterEdits (WindowDriver::Audio audio = WindowDriver::Audio::none) : driver (audio) {}

    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
        driver.dialogs().clear();
    }

    const TestLibrary& library() const { return driver.library(); }
    SetTimeline& timeline() { return *setPlayerInstance->timeline; }
    SetTimelineHolder& holder() { return *setPlayerInstance->holder; }

    void showSetPlayer (int setId)
    {
        driver.window().switchView (MainHostWindow::setPlayerView, setId);
        driver.pump (100);
    }

    void perform (juce::CommandID id) { ASSERT_TRUE (driver.invokeCommand (id)); }

    // One undoable step that changes nothing the tests look at.
    void editShowFolderAsOneStep (const juce::String& folder)
    {
        auto* database = KeDatabase::getInstance();
        database->beginUndoableAction ("Edit Show Name");
        SetModel (library().showId).setString ("Folder", folder);
        database->endUndoableAction();
    }

    juce::String pathOf (size_t track) const { return AudioFileModel (library().tracks[track].id).getFullPath(); }
    static float trimStartOf (int lightShowId) { return LightShowModel (lightShowId).getFloat ("TrimStart"); }

    WindowDriver driver;
};

class ShowAfterEditsOnJack : public ShowAfterEdits
{
protected:
    ShowAfterEditsOnJack() : ShowAfterEdits (WindowDriver::Audio::jack) {}

    void SetUp() override
    {
        if (std::getenv ("KE_JACK_RUNNING") == nullptr)
            GTEST_SKIP() << "needs the JACK dummy server that the test command starts";
        ShowAfterEdits::SetUp();
        ASSERT_NE (driver.window().getDeviceManager().getCurrentAudioDevice(), nullptr);
    }

    void tearDownPlayers() { FilePlayerProcessor::stopBoth (0.0); }
    void TearDown() override
    {
        if (mainFilePlayer != nullptr)
            tearDownPlayers();
    }

    // As a double click in the track library and "Edit" in the light-show list do: the track in
    // the players, its light show in the song editor.
    void openInTheSongEditor (size_t track)
    {
        loadLibraryTrack (library().tracks[track].id);
        driver.pump (100);
        driver.window().switchView (MainHostWindow::songEditorView, library().tracks[track].lightShowId);
        driver.pump (100);
    }

    // The show's first song, the one that plays, deleted by a click on its box and the Delete key.
    void deleteTheFirstSongsBox()
    {
        driver.click (timeline(), timeline().getElement (0)->getBounds().getCentre());
        driver.dialogs().answerOkCancel (true);
        driver.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
    }

    // Every song trimmed to its last two seconds and leading on to the next, the show played.
    void playShowOfTwoSecondSongsWithAutoStart()
    {
        for (size_t i = 0; i < library().tracks.size(); ++i)
        {
            const auto& track = library().tracks[i];
            LightShowModel (track.lightShowId).setFloat ("TrimStart", (float)(track.seconds - 2.0));
            SetElementModel (library().songIds[i]).setInt ("AutoStart", 1);
        }
        showSetPlayer (library().showId);
        driver.click (*holder().playButton, {10, 10});
    }

    bool playingPast (double seconds, int timeoutMs = waitLimitMs)
    {
        return driver.pumpUntil (
            [seconds] { return mainFilePlayer->isPlaying() && mainFilePlayer->getPosition() > seconds; }, timeoutMs);
    }
};
} // namespace

// The light-show list, hidden behind the set player, still holds the first track: its reload by
// Undo and Redo must not hand that track's light show and trims to the song that plays.
TEST_F (ShowAfterEditsOnJack, UndoAndRedoKeepThePlayingSongsLightShowAndPlace)
{
    LightShowList::showTrack (library().tracks[0].id);
    driver.pump (100);
    LightShowModel (library().tracks[0].lightShowId).setFloat ("TrimStart", 5.0f);
    editShowFolderAsOneStep ("Summer tour");

    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    showSetPlayer (library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.2));
    driver.click (*holder().nextButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 1 && mainFilePlayer->isPlaying(); }));
    ASSERT_TRUE (playingPast (1.0));

    perform (CommandIds::undo);
    perform (CommandIds::redo);
    driver.pump (300);

    EXPECT_EQ (Timeline::getCurrentLightShowId(), library().tracks[1].lightShowId);
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (1));
    EXPECT_TRUE (mainFilePlayer->isPlaying());
    // Still counted from the song's own start, not from the other track's trim.
    EXPECT_GT (mainFilePlayer->getPosition(), 1.0);
    EXPECT_FLOAT_EQ ((float)timelineInstance->waveEditor->window.trimStart, 0.0f);
    EXPECT_EQ (SetModel (library().showId).getString ("Folder"), "Summer tour");
}

// An undo while the first song plays, then the footswitch's "next": the second song follows,
// not the last one of the show.
TEST_F (ShowAfterEditsOnJack, NextAfterAnUndoGoesOnToTheSongAfterThePlayingOne)
{
    editShowFolderAsOneStep ("Summer tour");
    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    showSetPlayer (library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.2));

    perform (CommandIds::undo);
    nextSongRequested = true;
    ASSERT_TRUE (driver.pumpUntil ([&] { return mainFilePlayer->getPath() == pathOf (1); }));
    EXPECT_EQ (timeline().loadedIndex(), 1);
    EXPECT_TRUE (playingPast (0.2));
}

// Two light shows of one name: an undo in the song editor keeps the one it has open.
TEST_F (ShowAfterEdits, UndoInTheSongEditorKeepsEditingTheLightShowItOpened)
{
    const int edited = library().tracks[0].lightShowId;
    LightShowModel (library().acousticLightShowId).setString ("Name", "Default lightshow");
    LightShowList::showTrack (library().tracks[0].id);
    driver.pump (100);
    driver.window().switchView (MainHostWindow::songEditorView, edited);
    editShowFolderAsOneStep ("Summer tour");

    perform (CommandIds::undo);
    driver.pump (200);
    EXPECT_EQ (Timeline::getCurrentLightShowId(), edited);
    EXPECT_EQ (timelineInstance->waveEditor->lightShowId, edited);
    EXPECT_FALSE (Timeline::isReadOnly());
}

// Each way out of the song editor but Done: the timeline is read-only afterwards, so a plain
// "s" and Paste change nothing.
TEST_F (ShowAfterEdits, LeavingTheSongEditorAnyWayEndsItsEditing)
{
    const int lightShow = library().tracks[0].lightShowId;
    // The show first: the Show Library tab shows the set player only once it holds a show.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a show", [&] { driver.window().switchView (MainHostWindow::setPlayerView, library().showId); }},
        {"the Show Library tab", [&] { libraryPanelInstance->tabs->setCurrentTabIndex (1); }},
        {"a library edit", [&] { driver.window().refreshAll (false); }},
    };
    for (const auto& [name, leave] : ways)
    {
        libraryPanelInstance->tabs->setCurrentTabIndex (0);
        driver.window().switchView (MainHostWindow::songEditorView, lightShow);
        ASSERT_FALSE (Timeline::isReadOnly()) << name;
        timelineInstance->waveEditor->playPosition = 3.0;
        Timeline::selectAll();
        perform (CommandIds::copy);

        leave();
        driver.pump (100);
        EXPECT_TRUE (Timeline::isReadOnly()) << name;

        driver.dialogs().clear();
        const auto cuesBefore = LightShowModel (lightShow).getCues().size();
        driver.pressKey (juce::KeyPress ('s', {}, 's'));
        perform (CommandIds::paste);
        EXPECT_FLOAT_EQ (trimStartOf (lightShow), 0.0f) << name;
        EXPECT_EQ (LightShowModel (lightShow).getCues().size(), cuesBefore) << name;
        for (const auto& box : driver.dialogs().shown())
            if (box.title != "Audio preferences not set up")
                EXPECT_EQ (box.title, "Error") << name << ": " << box.message;
    }
}

// Edits that leave the playing song's track, click track and light show as they were: the song
// plays on from where it was, in the set player, and its light show goes on firing (the first
// memo reaches the set player's panel after the edit); the summary takes a new name.
TEST_F (ShowAfterEditsOnJack, ALibraryEditThatLeavesThePlayingSongAsItWasLetsItPlayOn)
{
    // The first memo, at 6 s in the track, comes 1.5 s into the song.
    LightShowModel (library().tracks[0].lightShowId).setFloat ("TrimStart", 4.5f);
    const auto imported = driver.executableFolder().getSiblingFile ("Imports").getChildFile ("New Tone.wav");
    juce::AudioBuffer<float> silence (1, 44100);
    silence.clear();
    writeWavFile (imported, silence, 44100.0);

    const std::pair<const char*, std::function<void()>> edits[] = {
        {"the show renamed",
         [&]
         {
             SetModel (library().showId).setString ("Name", "Saturday Gig");
             driver.window().refreshAll (false); // as "Rename show..." does
         }},
        {"New show...",
         [&]
         {
             driver.dialogs().answerAlert (
                 [] (Dialogs::AlertRequest& request)
                 {
                     request.textFields[0].text = "Sunday Gig";
                     return 1;
                 });
             perform (CommandIds::newShow);
         }},
        {"a track imported", [&] { driver.window().importFiles ({imported}); }},
        {"another song's track moved to a folder",
         [&]
         {
             AudioFileModel (library().tracks[2].id).moveToFolder ("Encores");
             driver.window().refreshAll (true); // as "Move selected tracks..." does
         }},
    };

    showSetPlayer (library().showId);
    libraryPanelInstance->tabs->setCurrentTabIndex (1);
    driver.dialogs().clear();
    driver.click (*holder().playButton, {10, 10});
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        FilePlayerProcessor::setPositionOfBoth (0.0);
        ASSERT_TRUE (playingPast (0.3));
        const double before = mainFilePlayer->getPosition();
        setPlayerInstance->vertPanel->memoPanel->memoLabel.setText ({}, juce::dontSendNotification);

        edit();
        EXPECT_TRUE (mainFilePlayer->isPlaying());
        EXPECT_TRUE (clickFilePlayer->isPlaying());
        EXPECT_GE (mainFilePlayer->getPosition(), before);
        EXPECT_EQ (mainFilePlayer->getPath(), pathOf (0));
        EXPECT_TRUE (setPlayerInstance->isVisible());
        EXPECT_EQ (timeline().loadedIndex(), 0);
        EXPECT_EQ (Timeline::getCurrentLightShowId(), library().tracks[0].lightShowId);
        EXPECT_TRUE (driver.pumpUntil (
            [] { return setPlayerInstance->vertPanel->memoPanel->memoLabel.getText() == "Verse one: keep it quiet"; }))
            << setPlayerInstance->vertPanel->memoPanel->memoLabel.getText().quoted();
        EXPECT_EQ (holder().playButton->getButtonText(), "Pause");
    }
    EXPECT_TRUE (setPlayerInstance->vertPanel->memoPanel->summaryLabel.getText().startsWith ("Saturday Gig (3 songs)"))
        << setPlayerInstance->vertPanel->memoPanel->summaryLabel.getText();
    EXPECT_EQ (driver.dialogs().titles(), juce::StringArray ("Enter the new show name:"));
}

// An empty show selected after a show's song was loaded: SPACE, Play and the footswitch play
// nothing, no light show is left on the timeline, and the summary counts no time.
TEST_F (ShowAfterEditsOnJack, AnEmptyShowPlaysNothing)
{
    SetModel empty;
    empty.create ("Empty", {});
    showSetPlayer (library().showId);
    ASSERT_EQ (mainFilePlayer->getPath(), pathOf (0));
    showSetPlayer (empty.getId());

    const std::pair<const char*, std::function<void()>> starts[] = {
        {"SPACE", [&] { driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey)); }},
        {"Play",
         [&] {
             driver.click (*holder().playButton, {10, 10});
         }},
        {"the footswitch", [] { startStopRequested = true; }},
    };
    for (const auto& [name, start] : starts)
    {
        start();
        EXPECT_FALSE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }, 500)) << name;
    }
    EXPECT_TRUE (mainFilePlayer->getPath().isEmpty()) << mainFilePlayer->getPath();
    EXPECT_FALSE (clickFilePlayer->hasCurrentTransport());
    EXPECT_EQ (Timeline::getCurrentLightShowId(), -1);
    EXPECT_TRUE (setPlayerInstance->vertPanel->memoPanel->summaryLabel.getText().contains ("Total time: 0:00:00"))
        << setPlayerInstance->vertPanel->memoPanel->summaryLabel.getText();
}

// An old library whose rows went without the songs: a song whose track row is gone shows its
// light show's name, one whose light show row is gone "missing song", both in red; the end of a
// song with auto-start, next and previous pass over them without a box. A song whose audio file
// alone is missing still asks for that file by name.
TEST_F (ShowAfterEditsOnJack, SongsWhoseRowsAreGoneAreShownMissingAndPassedOver)
{
    auto* database = KeDatabase::getInstance();
    database->execDML ("PRAGMA foreign_keys = OFF;");
    const int oldMix = database->insertRow ("INSERT INTO LightShows (AudioFileID, Name) VALUES (9999, 'Old Mix')");
    SetModel (library().showId).insertElement (oldMix, 1, false, false, 0);
    database->execDML ("DELETE FROM LightShows WHERE LightShowID = ?",
                       {SqlValue::integer (library().tracks[2].lightShowId)});
    database->execDML ("PRAGMA foreign_keys = ON;");

    const auto& opening = library().tracks[0];
    LightShowModel (opening.lightShowId).setFloat ("TrimStart", (float)(opening.seconds - 1.5));
    SetElementModel (library().songIds[0]).setInt ("AutoStart", 1);
    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    showSetPlayer (library().showId);
    driver.dialogs().clear();

    ASSERT_EQ (timeline().getNumElements(), 4);
    EXPECT_EQ (timeline().getElement (1)->displayName, "Old Mix");
    EXPECT_EQ (timeline().getElement (3)->displayName, "missing song");
    for (int i : {1, 3})
        EXPECT_FALSE (timeline().getElement (i)->fileExists) << i;
    EXPECT_GT (timeline().getElement (1)->getHeight(), 10);
    driver.snapshot (*setPlayerInstance, "show-with-missing-songs");

    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (
        driver.pumpUntil ([&] { return mainFilePlayer->getPath() == pathOf (1) && mainFilePlayer->isPlaying(); }));
    EXPECT_EQ (timeline().loadedIndex(), 2);

    nextSongRequested = true;
    driver.pump (300);
    EXPECT_EQ (timeline().loadedIndex(), 2) << "nothing after it to play";
    prevSongRequested = true;
    EXPECT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 0; }));
    EXPECT_TRUE (driver.dialogs().shown().empty()) << driver.dialogs().titles().joinIntoString (", ");

    ASSERT_TRUE (juce::File (pathOf (1)).deleteFile());
    SetPlayer::reloadElements();
    nextSongRequested = true;
    ASSERT_TRUE (driver.pumpUntil ([&] { return !driver.dialogs().shown().empty(); }));
    const auto& box = driver.dialogs().shown().front();
    EXPECT_EQ (box.title, "Audio file not found in Kestrune Setlist media folder");
    EXPECT_EQ (box.message, "File '" + juce::File (pathOf (1)).getFileName() +
                                "' not found - please locate it in the next window...");
}

// The last song loaded when its track is deleted: the show wraps to its first song, which is in
// the players, ready for SPACE, once the set player is shown again.
TEST_F (ShowAfterEditsOnJack, TheLastSongsTrackDeletedWhileItIsLoadedLeavesTheFirstSongToPlay)
{
    showSetPlayer (library().showId);
    timeline().loadElement (2, true, false, false);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.2));

    AudioFileModel (library().tracks[2].id).deleteTrack();
    driver.window().refreshAll (true); // as "Delete selected tracks..." does
    libraryPanelInstance->tabs->setCurrentTabIndex (1);
    driver.pump (100);
    ASSERT_TRUE (setPlayerInstance->isVisible());
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_TRUE (mainFilePlayer->hasCurrentTransport());
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (0));
    driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (playingPast (0.3));
}

// A library edit that changes the playing song's own track (moved, deleted) ends on the Track
// Library: the light-show list shown then has empty players and an empty timeline, and the
// show's song, or the one after it when its track went, is back in the players once the Show
// Library shows the set player again.
TEST_F (ShowAfterEditsOnJack, ALibraryEditLeavingTheSetPlayerPutsTheSongBackWhenItIsShownAgain)
{
    showSetPlayer (library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.3));

    const auto editThenShowLibrary = [&] (const char* edit, size_t expectedTrack)
    {
        SCOPED_TRACE (edit);
        driver.window().refreshAll (true);
        driver.pump (100);
        EXPECT_TRUE (lightShowListInstance->isVisible());
        EXPECT_EQ (Timeline::getCurrentLightShowId(), -1);
        EXPECT_TRUE (mainFilePlayer->getPath().isEmpty()) << mainFilePlayer->getPath();

        libraryPanelInstance->tabs->setCurrentTabIndex (1);
        driver.pump (100);
        ASSERT_TRUE (setPlayerInstance->isVisible());
        EXPECT_EQ (timeline().loadedIndex(), 0);
        EXPECT_EQ (mainFilePlayer->getPath(), pathOf (expectedTrack));
        EXPECT_EQ (Timeline::getCurrentLightShowId(), library().tracks[expectedTrack].lightShowId);
        driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
        EXPECT_TRUE (playingPast (0.3));
    };

    AudioFileModel (library().tracks[0].id).moveToFolder ("Openers");
    editThenShowLibrary ("as moving the playing song's track does", 0);
    AudioFileModel (library().tracks[0].id).deleteTrack();
    editThenShowLibrary ("as deleting the playing song's track does", 1);
}

// The playing song deleted from the show plays on to its end, and the song that followed it
// starts then, by the deleted song's auto-start.
TEST_F (ShowAfterEditsOnJack, DeletingThePlayingSongLeadsOnToTheSongAfterItAtItsEnd)
{
    playShowOfTwoSecondSongsWithAutoStart();
    ASSERT_TRUE (playingPast (0.2));

    deleteTheFirstSongsBox();
    ASSERT_EQ (timeline().getNumElements(), 2);
    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (0));

    EXPECT_TRUE (
        driver.pumpUntil ([&] { return mainFilePlayer->getPath() == pathOf (1) && mainFilePlayer->isPlaying(); }));
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_EQ (Timeline::getCurrentLightShowId(), library().tracks[1].lightShowId);
}

// The playing song deleted from the show, then edits that leave its track and light show
// alone: it plays on in the set player, and the footswitch's next still goes on to the song
// that followed it.
TEST_F (ShowAfterEditsOnJack, EditsWhileTheDeletedSongPlaysLetItPlayOn)
{
    const auto imported = driver.executableFolder().getSiblingFile ("Imports").getChildFile ("New Tone.wav");
    juce::AudioBuffer<float> silence (1, 44100);
    silence.clear();
    writeWavFile (imported, silence, 44100.0);

    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    showSetPlayer (library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.2));
    deleteTheFirstSongsBox();
    ASSERT_EQ (timeline().getNumElements(), 2);

    const std::pair<const char*, std::function<void()>> edits[] = {
        {"the show renamed",
         [&]
         {
             SetModel (library().showId).setString ("Name", "Saturday Gig");
             driver.window().refreshAll (false); // as "Rename show..." does
         }},
        {"a track imported", [&] { driver.window().importFiles ({imported}); }},
        {"a track dropped into the show", [&] { timeline().songsDropped ({library().tracks[2].id}); }},
    };
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        const double before = mainFilePlayer->getPosition();
        edit();
        EXPECT_TRUE (mainFilePlayer->isPlaying());
        EXPECT_GE (mainFilePlayer->getPosition(), before);
        EXPECT_EQ (mainFilePlayer->getPath(), pathOf (0));
        EXPECT_TRUE (setPlayerInstance->isVisible());
        EXPECT_EQ (Timeline::getCurrentLightShowId(), library().tracks[0].lightShowId);
    }

    nextSongRequested = true;
    ASSERT_TRUE (driver.pumpUntil ([&] { return mainFilePlayer->getPath() != pathOf (0); }));
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (1));
    EXPECT_EQ (Timeline::getCurrentLightShowId(), library().tracks[1].lightShowId);
    EXPECT_TRUE (playingPast (0.2));
}

// The wrong box deleted mid-show, the playing one: the footswitch's next cues the song that
// followed it, not the show's last song.
TEST_F (ShowAfterEditsOnJack, NextAfterThePlayingSongWasDeletedCuesTheSongThatFollowedIt)
{
    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    showSetPlayer (library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.2));

    deleteTheFirstSongsBox();
    ASSERT_EQ (timeline().getNumElements(), 2);

    nextSongRequested = true;
    ASSERT_TRUE (driver.pumpUntil ([&] { return mainFilePlayer->getPath() != pathOf (0); }));
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (1));
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_TRUE (playingPast (0.2));
}

// With a trim start already set, "Set start time" moves the start to the play head and the
// music goes on from the same place in the track.
TEST_F (ShowAfterEditsOnJack, SetStartTimeLeavesThePlayHeadAtItsPlaceInTheTrack)
{
    const int lightShow = library().tracks[0].lightShowId;
    LightShowModel (lightShow).setFloat ("TrimStart", 1.0f);
    openInTheSongEditor (0);
    FilePlayerProcessor::startBoth (0.0);
    ASSERT_TRUE (playingPast (2.0));
    driver.pump (200); // the editor's play head follows the player

    const double trackTimeBefore = 1.0 + mainFilePlayer->getPosition();
    perform (CommandIds::setStartTime);
    const double trimStart = trimStartOf (lightShow);
    EXPECT_GT (trimStart, 2.5);
    const double trackTimeAfter = trimStart + mainFilePlayer->getPosition();
    EXPECT_NEAR (trackTimeAfter, trackTimeBefore, 0.25);
    EXPECT_TRUE (mainFilePlayer->isPlaying());
}

// The trim start dragged on the waveform while the track plays, then the drag undone: the
// players take each new trim start and go on from the same place in the track.
TEST_F (ShowAfterEditsOnJack, DraggingTheTrimStartAndItsUndoLeaveThePlayHeadAtItsPlaceInTheTrack)
{
    const int lightShow = library().tracks[0].lightShowId;
    openInTheSongEditor (0);
    auto& editor = *timelineInstance->waveEditor;
    ASSERT_TRUE (driver.pumpUntil ([&] { return editor.overview.getThumbnail().isFullyLoaded(); }));
    FilePlayerProcessor::startBoth (0.0);
    ASSERT_TRUE (playingPast (3.0));
    driver.pump (200);

    const auto trackTime = [&] { return editor.window.trimStart + mainFilePlayer->getPosition(); };
    const double before = trackTime();
    driver.drag (editor, {editor.trimStartX, editor.waveHeight - 10}, {editor.trimStartX + 30, editor.waveHeight - 10});
    ASSERT_GT (trimStartOf (lightShow), 1.0f);
    EXPECT_NEAR (trackTime(), before, 0.25);

    const double beforeUndo = trackTime();
    perform (CommandIds::undo);
    EXPECT_FLOAT_EQ (trimStartOf (lightShow), 0.0f);
    EXPECT_EQ (editor.window.trimStart, 0.0);
    // Counted from the start of the file again: the position is the time in the track.
    EXPECT_NEAR (mainFilePlayer->getPosition(), beforeUndo, 0.25);
    EXPECT_TRUE (mainFilePlayer->isPlaying());
}

// A key taught for start/stop that is also "Set start time"'s key starts playback.
TEST_F (ShowAfterEditsOnJack, ALearnedKeyWinsOverTheCommandWithTheSameKey)
{
    userSettings().setValue ("startKey", (int)'s');
    reloadRemoteControlMap();
    const int lightShow = library().tracks[0].lightShowId;
    openInTheSongEditor (0);
    FilePlayerProcessor::setPositionOfBoth (2.0);
    driver.pump (200);

    // It plays on from there, not from its trim start.
    driver.pressKey (juce::KeyPress ('s', {}, 's'));
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }));
    EXPECT_GE (mainFilePlayer->getPosition(), 2.0);
    EXPECT_FLOAT_EQ (trimStartOf (lightShow), 0.0f);
}

// A footswitch that sends the down arrow, taught as "next", with a song just clicked on the set
// timeline (which has keys of its own): the next song is cued and plays.
TEST_F (ShowAfterEditsOnJack, ALearnedKeyWinsOverTheSetTimelinesOwnKey)
{
    userSettings().setValue ("nextKey", juce::KeyPress::downKey);
    reloadRemoteControlMap();
    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    showSetPlayer (library().showId);
    driver.click (timeline(), timeline().getElement (0)->getBounds().getCentre());
    ASSERT_TRUE (timeline().hasKeyboardFocus (false));

    driver.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (driver.pumpUntil ([&] { return mainFilePlayer->getPath() == pathOf (1); }));
    EXPECT_EQ (timeline().loadedIndex(), 1);
    EXPECT_TRUE (playingPast (0.2));
}

// Following playback in a show shorter than its view never starts the view before 0 s.
TEST_F (ShowAfterEditsOnJack, FollowingPlaybackInAShortShowNeverStartsBeforeZero)
{
    SetModel show;
    show.create ("Short", {});
    show.insertElement (library().tracks[2].lightShowId, 0, false, false, 0);
    LightShowModel (library().tracks[2].lightShowId).setFloat ("TrimStart", 6.0f);
    showSetPlayer (show.getId());
    auto& t = timeline();
    ASSERT_NEAR (t.totalLength(), 6.0, 0.01);

    // Zoomed out as far as the wheel goes: a 10-s view over the 6-s show.
    auto* peer = t.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint (&t, juce::Point<int> (t.getWidth() / 2, 20)).toFloat();
    for (int i = 0; i < 5; ++i)
    {
        const auto now = juce::Time::currentTimeMillis() + i * 100;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                now);
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, now + 50,
                                juce::MouseWheelDetails{0.0f, -1.0f, false, false, false}, 0);
        driver.pump (20);
    }
    ASSERT_GT (t.visibleEnd() - t.visibleStart(), t.totalLength());

    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (4.0));
    t.repaint();
    driver.pump (200);
    EXPECT_GE (t.visibleStart(), 0.0);
    EXPECT_GE (t.getRuler().rulerStart, 0.0);
    EXPECT_GE (t.navBoxTop, 4);
    driver.snapshot (t, "short-show-followed");
}

// A track with several light shows dropped on the show: the one chosen in the menu (by its
// item id) is inserted, without auto-start and loop.
TEST_F (ShowAfterEdits, DroppedTrackInsertsTheLightShowChosenInTheMenu)
{
    SetModel show;
    show.create ("Choices", {});
    showSetPlayer (show.getId());

    const int trackId = library().tracks[0].id;
    const auto lightShows = AudioFileModel (trackId).getLightShows();
    ASSERT_EQ (lightShows.size(), 2u);
    for (int item : {2, 3})
    {
        driver.dialogs().answerPopupMenu (item);
        timeline().insertIndex = timeline().getNumElements();
        timeline().songsDropped ({trackId});
    }

    const auto songs = SetModel (show.getId()).getElements();
    ASSERT_EQ (songs.size(), 2u);
    for (size_t i = 0; i < songs.size(); ++i)
    {
        EXPECT_EQ (songs[i].getInt ("LightShowID"), lightShows[i].getId()) << i;
        EXPECT_EQ (songs[i].getInt ("AutoStart"), 0) << i;
        EXPECT_EQ (songs[i].getInt ("Loop"), 0) << i;
    }
}

// Files missing when the show was selected: the second song's is located when the show reaches
// it, the third's is put back before the show gets there. Each then plays, with its click.
TEST_F (ShowAfterEditsOnJack, AFileLocatedOrPutBackAfterTheShowWasSelectedPlaysWhenTheShowReachesIt)
{
    const auto aside = driver.executableFolder().getSiblingFile ("Aside");
    ASSERT_TRUE (aside.createDirectory());
    const juce::File second (pathOf (1)), third (pathOf (2));
    const auto secondAside = aside.getChildFile (second.getFileName());
    const auto thirdAside = aside.getChildFile (third.getFileName());
    ASSERT_TRUE (second.moveFileTo (secondAside));
    ASSERT_TRUE (third.moveFileTo (thirdAside));

    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    showSetPlayer (library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.2));

    const std::pair<const char*, std::function<void()>> comebacks[] = {
        {"located", [&] { driver.dialogs().answerChooser ({secondAside}); }},
        {"put back", [&] { ASSERT_TRUE (thirdAside.moveFileTo (third)); }},
    };
    int song = 0;
    for (const auto& [name, comeBack] : comebacks)
    {
        SCOPED_TRACE (name);
        ++song;
        driver.dialogs().clear();
        comeBack();
        nextSongRequested = true;
        ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == song; }));
        EXPECT_EQ (mainFilePlayer->getPath(), pathOf ((size_t)song));
        EXPECT_TRUE (playingPast (0.2));
        EXPECT_TRUE (clickFilePlayer->isPlaying());
        EXPECT_EQ (holder().playButton->getButtonText(), "Pause");
        EXPECT_FALSE (driver.dialogs().titles().contains ("Audio file not loaded"));
    }
}

// A file that is there but cannot be read: reaching its song says so.
TEST_F (ShowAfterEditsOnJack, ASongWhoseFileCannotBeReadSaysSoWhenTheShowReachesIt)
{
    ASSERT_TRUE (juce::File (pathOf (1)).replaceWithText ("not audio"));
    showSetPlayer (library().showId);
    driver.dialogs().clear();
    nextSongRequested = true;
    ASSERT_TRUE (driver.pumpUntil ([&] { return !driver.dialogs().shown().empty(); }));
    const auto& box = driver.dialogs().shown().front();
    EXPECT_EQ (box.title, "Audio file not loaded");
    EXPECT_EQ (box.message,
               "'" + juce::File (pathOf (1)).getFileName() + "' could not be read: the song cannot be played.");
}

// A show whose songs are all missing: Play starts nothing and says so, and the missing songs'
// rows lie within the timeline, first at its top, at every window size.
TEST_F (ShowAfterEditsOnJack, AShowOfMissingSongsPlaysNothingAndShowsEverySongWithinTheTimeline)
{
    auto* database = KeDatabase::getInstance();
    database->execDML ("PRAGMA foreign_keys = OFF;");
    SetModel lost;
    lost.create ("Lost", {});
    for (const char* name : {"Old Mix", "Older Mix"})
        lost.insertElement (database->insertRow ("INSERT INTO LightShows (AudioFileID, Name) VALUES (9999, '" +
                                                 juce::String (name) + "')"),
                            0, false, false, 0);
    database->execDML ("PRAGMA foreign_keys = ON;");
    showSetPlayer (lost.getId());
    ASSERT_EQ (timeline().getNumElements(), 2);

    driver.click (*holder().playButton, {10, 10});
    EXPECT_FALSE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }, 300));
    EXPECT_EQ (holder().playButton->getButtonText(), "Play");

    const auto* constrainer = driver.window().getConstrainer();
    for (const auto size : {juce::Point<int> (900, 700), juce::Point<int> (1600, 1000),
                            juce::Point<int> (constrainer->getMinimumWidth(), constrainer->getMinimumHeight())})
    {
        const auto name = juce::String (size.x) + "x" + juce::String (size.y);
        SCOPED_TRACE (name);
        driver.window().setSize (size.x, size.y);
        driver.pump (200);
        driver.snapshot (*setPlayerInstance, "missing-songs-" + name);
        const auto first = timeline().getElement (0)->getBounds(), second = timeline().getElement (1)->getBounds();
        EXPECT_EQ (first.getY(), 4) << first.toString();
        EXPECT_EQ (second.getY(), first.getBottom()) << second.toString();
        EXPECT_TRUE (timeline().getLocalBounds().contains (first.getUnion (second)))
            << timeline().getBounds().toString();
    }
}

// "We skip the opener tonight": the first song deleted before the show starts leaves the second
// one loaded, with its light show, and the footswitch starts that one.
TEST_F (ShowAfterEditsOnJack, TheOpenerDeletedBeforeTheShowLeavesTheSecondSongForTheFootswitch)
{
    showSetPlayer (library().showId);
    deleteTheFirstSongsBox();
    ASSERT_EQ (timeline().getNumElements(), 2);
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (1));
    EXPECT_EQ (Timeline::getCurrentLightShowId(), library().tracks[1].lightShowId);

    startStopRequested = true;
    EXPECT_TRUE (playingPast (0.2));
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (1));
}

// A library edit while the show plays, after the next song's file was written again: the file
// is opened then, off the message thread, and the end of the song that plays opens nothing, so
// that the next song comes without a wait for it.
TEST_F (ShowAfterEditsOnJack, ALibraryEditWhileASongPlaysOpensTheShowsChangedFilesThenNotAtTheSongChange)
{
    const auto& opener = library().tracks[0];
    LightShowModel (opener.lightShowId).setFloat ("TrimStart", (float)(opener.seconds - 3.0));
    SetElementModel (library().songIds[0]).setInt ("AutoStart", 1);
    showSetPlayer (library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (playingPast (0.2));

    const juce::File nextSong (pathOf (1));
    juce::AudioBuffer<float> quieter (1, 44100 * 21);
    quieter.clear();
    writeWavFile (nextSong, quieter, 44100.0);
    nextSong.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    const int openedBefore = mainFilePlayer->getFilesOpened();
    const int openedHereBefore = mainFilePlayer->getFilesOpenedOnMessageThread();

    driver.window().refreshAll (false); // as "Rename show..." does
    ASSERT_TRUE (driver.pumpUntil ([] { return !mainFilePlayer->isOpening(); }));
    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (0));
    EXPECT_EQ (mainFilePlayer->getFilesOpened(), openedBefore + 1);

    ASSERT_TRUE (
        driver.pumpUntil ([&] { return mainFilePlayer->getPath() == pathOf (1) && mainFilePlayer->isPlaying(); }));
    EXPECT_EQ (mainFilePlayer->getFilesOpened(), openedBefore + 1);
    EXPECT_EQ (mainFilePlayer->getFilesOpenedOnMessageThread(), openedHereBefore);
    EXPECT_NEAR (mainFilePlayer->getEndSeconds(), 21.0, 0.01) << "the file as written again";
}

// The song after the playing one deleted in its last moments, the window busy right after: the
// players go on with the song after it, never with the deleted one.
TEST_F (ShowAfterEditsOnJack, TheNextSongDeletedInTheLastMomentsIsNotPlayed)
{
    playShowOfTwoSecondSongsWithAutoStart();
    const auto left = [] { return mainFilePlayer->getEndSeconds() - mainFilePlayer->getPlayedPosition().seconds; };
    ASSERT_TRUE (driver.pumpUntil ([&] { return mainFilePlayer->hasFollower() && left() <= 0.8; }));
    const auto switchedBefore = mainFilePlayer->getSongsSwitched();

    driver.click (timeline(), timeline().getElement (1)->getBounds().getCentre());
    driver.dialogs().answerOkCancel (true);
    // The Delete key's own command, with no player message let through before the window is held.
    SetPlayer::deleteSelectedSongs();
    ASSERT_EQ (timeline().getNumElements(), 2);
    juce::Thread::sleep ((int)((left() + 0.5) * 1000.0)); // the window's thread held up

    // The third song has played since the end, not the deleted one until the window caught up.
    EXPECT_EQ (mainFilePlayer->getSongsSwitched(), switchedBefore + 1);
    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 1; }));
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (2));
    const auto played = mainFilePlayer->getPlayedPosition();
    EXPECT_TRUE (played.playing);
    EXPECT_GT (played.seconds, 0.3);
}
