// The set player over the generated library, driven through the whole window: the view and the
// shared timeline, a show played song after song on JACK's dummy device, and its two layouts.
#include "WindowDriver.h"

#include "datastore/AudioFileModel.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetElementModel.h"
#include "datastore/SetModel.h"
#include "engine/FilePlayerProcessor.h"
#include "settings/Settings.h"
#include "shell/MainHostWindow.h"
#include "shell/VertPanel.h"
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
class SetPlayerWindow : public testing::Test
{
protected:
    explicit SetPlayerWindow (WindowDriver::Audio audio = WindowDriver::Audio::none) : driver (audio) {}

    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
    }

    SetPlayer& player() { return *setPlayerInstance; }
    SetTimeline& timeline() { return *player().timeline; }
    SetTimelineHolder& holder() { return *player().holder; }

    void showSetPlayer (int setId)
    {
        driver.window().switchView (MainHostWindow::setPlayerView, setId);
        driver.pump (100);
    }

    static bool onDevice() { return std::getenv ("KE_JACK_RUNNING") != nullptr; }

    // Each song of the generated show cut to its last `seconds` and set to start the next.
    void shortenShowAndAutoStart (double seconds)
    {
        for (size_t i = 0; i < driver.library().tracks.size(); ++i)
        {
            const auto& track = driver.library().tracks[i];
            LightShowModel (track.lightShowId).setFloat ("TrimStart", (float)(track.seconds - seconds));
            SetElementModel song (driver.library().songIds[i]);
            song.setInt ("AutoStart", 1);
            song.setInt ("Loop", 0);
        }
    }

    WindowDriver driver;
};

// Songs played on JACK's dummy device; these take turns on it.
class SetPlayerWindowOnJack : public SetPlayerWindow
{
protected:
    SetPlayerWindowOnJack() : SetPlayerWindow (WindowDriver::Audio::jack) {}

    void SetUp() override
    {
        if (!onDevice())
            GTEST_SKIP() << "needs the JACK dummy server that the test command starts";
        SetPlayerWindow::SetUp();
        ASSERT_NE (driver.window().getDeviceManager().getCurrentAudioDevice(), nullptr);
    }

    // The window's thread held up, as by an import, until the players are `seconds` past the
    // song's end by their own clock, which a loaded machine's audio server may run slower than
    // the wall clock: that far into the song they switched to (or at its end, when it is
    // shorter), or, when the end switched to nothing, that long after it.
    static void holdWindowPastTheEnd (double seconds)
    {
        const auto switchedAtStart = mainFilePlayer->getSongsSwitched();
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32)waitLimitMs;
        // The position read before the switch, until one of the song switched to comes.
        double endedSongAt = 0.0;
        bool inNextSong = false;
        while (juce::Time::getMillisecondCounter() < giveUpAt)
        {
            const auto played = mainFilePlayer->getPlayedPosition();
            if (mainFilePlayer->getSongsSwitched() != switchedAtStart)
            {
                inNextSong = inNextSong || played.seconds < endedSongAt;
                if (!played.playing || (inNextSong && played.seconds >= seconds))
                    return;
            }
            else if (played.playing)
                endedSongAt = played.seconds;
            else
            {
                juce::Thread::sleep ((int)(seconds * 1000.0));
                return;
            }
            juce::Thread::sleep (2);
        }
    }
};
} // namespace

TEST_F (SetPlayerWindow, SharedTimelineMovesBetweenSongEditorAndSetPlayerAndTheShowStaysLoaded)
{
    ASSERT_NE (setPlayerInstance, nullptr);
    const auto& library = driver.library();

    showSetPlayer (library.showId);
    ASSERT_TRUE (player().isVisible());
    EXPECT_EQ (timelineInstance->getParentComponent(), player().vertPanel);
    EXPECT_TRUE (timelineInstance->isVisible());
    EXPECT_TRUE (timelineInstance->waveEditor->isSetPlayerMode());
    EXPECT_FALSE (driver.content().isTimelineVisible());
    EXPECT_EQ (timeline().getNumElements(), 3);
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_EQ (Timeline::getCurrentLightShowId(), library.tracks[0].lightShowId);
    EXPECT_EQ (player().vertPanel->memoPanel->memoLabel.getText(), "Gig\nOpening Tone");
    // The Timeline fills the memo panel's column under it.
    EXPECT_EQ (timelineInstance->getBottom(), player().vertPanel->getHeight());
    driver.snapshot (driver.content(), "set-player");

    driver.window().switchView (MainHostWindow::songEditorView, library.tracks[0].lightShowId);
    EXPECT_EQ (timelineInstance->getParentComponent(), &driver.content());
    EXPECT_FALSE (timelineInstance->waveEditor->isSetPlayerMode());
    EXPECT_FALSE (player().isVisible());

    // Back with -1: the show the set player holds, its loaded song and light show as they were.
    showSetPlayer (-1);
    EXPECT_TRUE (player().isVisible());
    EXPECT_EQ (timelineInstance->getParentComponent(), player().vertPanel);
    EXPECT_TRUE (timelineInstance->waveEditor->isSetPlayerMode());
    EXPECT_EQ (SetPlayer::getCurrentSetId(), library.showId);
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_EQ (Timeline::getCurrentLightShowId(), library.tracks[0].lightShowId);

    driver.window().switchView (MainHostWindow::lightShowListView, -1);
    EXPECT_EQ (timelineInstance->getParentComponent(), &driver.content());
    EXPECT_TRUE (driver.content().isTimelineVisible());
}

TEST_F (SetPlayerWindowOnJack, ShowWithAutoStartPlaysItsSongsInOrder)
{
    shortenShowAndAutoStart (2.0);
    showSetPlayer (driver.library().showId);
    ASSERT_EQ (timeline().loadedIndex(), 0);

    std::vector<int> played;
    std::vector<juce::String> paths;
    driver.click (*holder().playButton, {10, 10});
    EXPECT_EQ (holder().playButton->getButtonText(), "Pause");

    const bool reachedLast = driver.pumpUntil (
        [&]
        {
            if (mainFilePlayer->isPlaying() && mainFilePlayer->getPosition() > 0.2 &&
                (played.empty() || played.back() != timeline().loadedIndex()))
            {
                played.push_back (timeline().loadedIndex());
                paths.push_back (mainFilePlayer->getPath());
            }
            return played.size() == 3;
        },
        15000);
    ASSERT_TRUE (reachedLast);
    EXPECT_EQ (played, (std::vector<int>{0, 1, 2}));
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ (paths[i], AudioFileModel (driver.library().tracks[i].id).getFullPath()) << i;

    // The last song had auto-start as well: the show wraps to its first song and plays on.
    ASSERT_TRUE (driver.pumpUntil (
        [&] {
            return timeline().loadedIndex() == 0 && mainFilePlayer->isPlaying() && mainFilePlayer->getPosition() > 0.2;
        }));
    FilePlayerProcessor::stopBoth (0.0);
}

// Songs meant to run back to back do not wait for the window: the next one starts where the
// song before ends while the window's thread is held up, and the set player catches up after.
TEST_F (SetPlayerWindowOnJack, TheNextSongStartsAtTheEndWhileTheWindowIsBusyAndTheSetPlayerCatchesUp)
{
    shortenShowAndAutoStart (1.5);
    showSetPlayer (driver.library().showId);
    ASSERT_EQ (timeline().loadedIndex(), 0);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying() && mainFilePlayer->hasFollower(); }));
    const auto switchedBefore = mainFilePlayer->getSongsSwitched();

    // The window's thread is held up past the first song's end, as by an import.
    holdWindowPastTheEnd (1.0);

    // The second song has played a second since, not waited for the window.
    EXPECT_EQ (mainFilePlayer->getSongsSwitched(), switchedBefore + 1);
    const auto played = mainFilePlayer->getPlayedPosition();
    EXPECT_TRUE (played.playing);
    EXPECT_GE (played.seconds, 1.0);

    // The set player catches up with the song that plays, without moving it.
    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 1; }));
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (driver.library().tracks[1].id).getFullPath());
    EXPECT_EQ (Timeline::getCurrentLightShowId(), driver.library().tracks[1].lightShowId);
    EXPECT_GT (mainFilePlayer->getPosition(), 0.9);
    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_EQ (holder().playButton->getButtonText(), "Pause");
    FilePlayerProcessor::stopBoth (0.0);
}

TEST_F (SetPlayerWindowOnJack, NextAndPreviousWhilePlayingFadeOutAndLoadTheSongWithoutStartingIt)
{
    fadeTimeSetting = 0.2f;
    setPlayImmediateSetting = 0;
    showSetPlayer (driver.library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }));

    driver.click (*holder().nextButton, {10, 10});
    EXPECT_EQ (timeline().loadedIndex(), 0); // until the fade has ended
    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 1; }));
    EXPECT_FALSE (mainFilePlayer->isPlaying());
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (driver.library().tracks[1].id).getFullPath());
    ASSERT_TRUE (driver.pumpUntil ([&] { return holder().playButton->getButtonText() == "Play"; }));

    // With the setting on, the cued song starts once loaded.
    setPlayImmediateSetting = 1;
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }));
    driver.click (*holder().previousButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 0 && mainFilePlayer->isPlaying(); }));
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (driver.library().tracks[0].id).getFullPath());
    FilePlayerProcessor::stopBoth (0.0);
}

TEST_F (SetPlayerWindow, TwelveSongsInTimelineAndGridMode)
{
    const auto& library = driver.library();
    SetModel show;
    show.create ("Friday", "Club tour");
    for (int i = 0; i < 12; ++i)
        show.insertElement (library.tracks[(size_t)i % 3].lightShowId, i, i % 4 == 0, i % 5 == 0, i % 5);

    showSetPlayer (show.getId());
    ASSERT_EQ (timeline().getNumElements(), 12);
    EXPECT_FALSE (timeline().isGridMode());
    EXPECT_TRUE (player().vertPanel->memoPanel->summaryLabel.getText().startsWith ("Friday (12 songs)\nTotal time: "))
        << player().vertPanel->memoPanel->summaryLabel.getText();

    // Time runs down the column: each box starts where the one before it ends.
    for (int i = 1; i < 12; ++i)
    {
        const auto above = timeline().getElement (i - 1)->getBounds(), box = timeline().getElement (i)->getBounds();
        EXPECT_EQ (box.getX(), above.getX());
        EXPECT_NEAR (box.getY(), above.getBottom(), 1) << i;
    }
    driver.snapshot (player(), "timeline-mode");

    driver.click (*holder().gridModeButton, {10, 10});
    driver.pump (300); // the boxes' moves are not animated here, but let every repaint land
    EXPECT_TRUE (timeline().isGridMode());
    EXPECT_EQ (SetModel (show.getId()).getInt ("Type"), 1);
    const auto first = timeline().getElement (0)->getBounds();
    int columns = 0;
    while (columns < 12 && timeline().getElement (columns)->getY() == first.getY())
        ++columns;
    EXPECT_GT (columns, 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (timeline().getElement (i)->getBounds().withPosition (0, 0), first.withPosition (0, 0)) << i;
    driver.snapshot (player(), "grid-mode");
}

TEST_F (SetPlayerWindowOnJack, SongsDroppedBeforeThePlayingSongLeaveItPlayingAndNextIsTheSongAfterIt)
{
    const auto& library = driver.library();
    showSetPlayer (library.showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying() && mainFilePlayer->getPosition() > 0.3; }));
    const auto playingPath = mainFilePlayer->getPath();

    timeline().insertIndex = 0;
    timeline().songsDropped ({library.tracks[2].id});
    driver.pump (300);

    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_EQ (mainFilePlayer->getPath(), playingPath);
    EXPECT_GT (mainFilePlayer->getPosition(), 0.3);
    ASSERT_EQ (timeline().getNumElements(), 4);
    EXPECT_EQ (timeline().loadedIndex(), 1);

    // The next song is the one after the playing one, and its sources were preloaded for it.
    fadeTimeSetting = 0.1f;
    setPlayImmediateSetting = 1;
    driver.click (*holder().nextButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 2 && mainFilePlayer->isPlaying(); }));
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (library.tracks[1].id).getFullPath());
    FilePlayerProcessor::stopBoth (0.0);
}

TEST_F (SetPlayerWindow, PointerAndKeysReachTheTimelineThroughTheSongBoxes)
{
    const auto& library = driver.library();
    SetModel show;
    show.create ("Long night", "Club tour");
    for (int i = 0; i < 12; ++i)
        show.insertElement (library.tracks[(size_t)i % 3].lightShowId, i, false, false, 0);
    showSetPlayer (show.getId());
    auto& t = timeline();
    ASSERT_EQ (t.getNumElements(), 12);
    t.repaint();
    driver.pump (100); // the navigator box is placed when the timeline paints

    // The navigator's bottom edge dragged up shortens the view; the boxes follow.
    const double endBefore = t.visibleEnd();
    const int navigatorX = t.getWidth() - 4 - (t.getWidth() - t.rulerWidth) / 15 / 2;
    const int bottom = t.navBoxTop + t.navBoxHeight;
    driver.drag (t, {navigatorX, bottom - 2}, {navigatorX, bottom / 2});
    EXPECT_LT (t.visibleEnd(), endBefore);
    EXPECT_NEAR (t.visibleEnd(), (double)(bottom / 2) / t.getHeight() * t.totalLength(), 1.0);
    EXPECT_EQ (t.getRuler().rulerEnd, t.visibleEnd());

    // A click on a box selects its song and gives the timeline the keys.
    const auto box = t.getElement (1)->getBounds();
    driver.click (t, box.getCentre());
    EXPECT_TRUE (t.getElement (1)->selected);
    EXPECT_TRUE (t.hasKeyboardFocus (false));
    driver.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_FALSE (t.getElement (1)->selected);
    EXPECT_TRUE (t.getElement (2)->selected);

    // A double-click cues the song; with no audio device there is nothing to fade out, so it
    // is loaded at once.
    driver.doubleClick (t, t.getElement (3)->getBounds().getCentre());
    EXPECT_EQ (t.loadedIndex(), 3);
    EXPECT_EQ (Timeline::getCurrentLightShowId(), library.tracks[0].lightShowId);
    EXPECT_EQ (player().vertPanel->memoPanel->memoLabel.getText(), "Gig\nOpening Tone");
}

// A show is made while the last song is still fading out, then filled by dropping a track on
// the set player: the song dropped is loaded, and Play plays it past the length of that fade.
TEST_F (SetPlayerWindowOnJack, ASongDroppedIntoANewShowPlaysEvenWhenTheLastOneWasFadingOut)
{
    const auto& library = driver.library();
    showSetPlayer (library.showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying() && mainFilePlayer->getPosition() > 0.3; }));
    fadeTimeSetting = 1.5f;
    FilePlayerProcessor::stopBoth (fadeTimeSetting);

    SetModel show;
    show.create ("Empty", "");
    const int emptyShowId = show.getId();
    ASSERT_GT (emptyShowId, 0);
    driver.window().refreshAll (false); // as "New show..." does
    showSetPlayer (emptyShowId);
    ASSERT_EQ (timeline().getNumElements(), 0);

    timeline().insertIndex = 0;
    timeline().songsDropped ({library.tracks[2].id});
    driver.pump (300);
    ASSERT_EQ (timeline().getNumElements(), 1);
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (library.tracks[2].id).getFullPath());

    driver.click (*holder().playButton, {10, 10});
    EXPECT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying() && mainFilePlayer->getPosition() > 2.0; }));
    EXPECT_GT (mainFilePlayer->getFadeGain(), 0.9f);
    FilePlayerProcessor::stopBoth (0.0);
}

// Songs dropped one by one on a show that plays nothing: each drop reads the show again and
// preloads its songs anew, and the first song stays the one loaded, ready to play.
TEST_F (SetPlayerWindowOnJack, SongsDroppedOneByOneIntoAnEmptyShowLeaveTheFirstReadyToPlay)
{
    const auto& library = driver.library();
    SetModel show;
    show.create ("Empty", "");
    showSetPlayer (show.getId());

    timeline().insertIndex = 0;
    timeline().songsDropped ({library.tracks[2].id});
    driver.pump (200);
    timeline().insertIndex = 1;
    timeline().songsDropped ({library.tracks[1].id});
    driver.pump (300);
    ASSERT_EQ (timeline().getNumElements(), 2);
    EXPECT_EQ (timeline().loadedIndex(), 0);
    EXPECT_TRUE (mainFilePlayer->hasCurrentTransport());
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (library.tracks[2].id).getFullPath());

    driver.click (*holder().playButton, {10, 10});
    EXPECT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying() && mainFilePlayer->getPosition() > 0.3; }));
    FilePlayerProcessor::stopBoth (0.0);
}

TEST_F (SetPlayerWindowOnJack, DoubleClickOnATrackWhileAShowSongPlaysAsksFirstAndCancelLeavesTheShowPlaying)
{
    showSetPlayer (driver.library().showId);
    driver.click (*holder().playButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }));
    const auto showSong = mainFilePlayer->getPath();

    auto& tree = libraryPanelInstance->tabs->libraryTree->tree;
    const auto doubleClickTrack = [&] (const juce::String& name)
    {
        LibraryTreeItem* item = nullptr;
        std::function<void (juce::TreeViewItem&)> walk = [&] (juce::TreeViewItem& parent)
        {
            for (int i = 0; i < parent.getNumSubItems() && item == nullptr; ++i)
                if (auto* sub = dynamic_cast<LibraryTreeItem*> (parent.getSubItem (i)))
                {
                    if (sub->itemType == LibraryNode::song && sub->itemName.startsWith (name))
                        item = sub;
                    else
                        walk (*sub);
                }
        };
        walk (*tree.getRootItem());
        ASSERT_NE (item, nullptr) << name;
        driver.doubleClick (tree, item->getItemPosition (true).getCentre());
    };

    const auto& track = driver.library().tracks[1];
    const auto question = "A show is playing. Stop it and open " + track.name + "?";
    const auto questionsAsked = [&]
    {
        int asked = 0;
        for (const auto& shown : driver.dialogs().shown())
            asked += shown.kind == ScriptedDialogs::Kind::okCancel && shown.message == question ? 1 : 0;
        return asked;
    };

    // Cancel: the show plays on as it was.
    driver.dialogs().answerOkCancel (false);
    doubleClickTrack (track.name);
    ASSERT_TRUE (driver.pumpUntil ([&] { return questionsAsked() == 1; }));
    driver.pump (300);
    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_EQ (mainFilePlayer->getPath(), showSong);
    EXPECT_EQ (SetPlayer::getCurrentSetId(), driver.library().showId);
    EXPECT_EQ (timeline().loadedIndex(), 0);

    // OK: the show stops and the track is loaded, as a double-click does while nothing plays.
    driver.dialogs().answerOkCancel (true);
    doubleClickTrack (track.name);
    ASSERT_TRUE (driver.pumpUntil ([&] { return lightShowListInstance->currentTrackId == track.id; }));
    EXPECT_EQ (questionsAsked(), 2);
    EXPECT_FALSE (mainFilePlayer->isPlaying());
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (track.id).getFullPath());
    EXPECT_EQ (SetPlayer::getCurrentSetId(), -1);

    // Nothing plays now: the next double-click loads at once, without a question.
    const auto& other = driver.library().tracks[0];
    const auto boxes = driver.dialogs().shown().size();
    doubleClickTrack (other.name);
    ASSERT_TRUE (driver.pumpUntil ([&] { return lightShowListInstance->currentTrackId == other.id; }));
    EXPECT_EQ (driver.dialogs().shown().size(), boxes);
}

namespace
{
// The show on JACK's dummy device, its songs cut short and each set to start the next; what
// plays is read from the players' own position, as the audio thread leaves it.
class SetPlayerEndsOnJack : public SetPlayerWindowOnJack
{
protected:
    // Plays the show from its first song until the players are armed with the second.
    void playWithFollower (double songSeconds)
    {
        fadeTimeSetting = 1.5f;
        setPlayImmediateSetting = 1;
        shortenShowAndAutoStart (songSeconds);
        showSetPlayer (driver.library().showId);
        ASSERT_EQ (timeline().loadedIndex(), 0);
        driver.click (*holder().playButton, {10, 10});
        ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying() && mainFilePlayer->hasFollower(); }));
        switchedBefore = mainFilePlayer->getSongsSwitched();
    }

    static double secondsLeft()
    {
        return mainFilePlayer->getEndSeconds() - mainFilePlayer->getPlayedPosition().seconds;
    }

    // Until `seconds` are left of the song that plays.
    bool playUntilLeft (double seconds)
    {
        return driver.pumpUntil ([&] { return secondsLeft() <= seconds; });
    }

    juce::String pathOf (int song) { return AudioFileModel (driver.library().tracks[(size_t)song].id).getFullPath(); }

    juce::uint32 switchedBefore = 0;
};
} // namespace

TEST_F (SetPlayerEndsOnJack, APauseInTheLastMomentsOfASongStopsTheShowWithTheNextSongLoaded)
{
    playWithFollower (3.0);
    ASSERT_TRUE (playUntilLeft (0.6));
    driver.click (*holder().playButton, {10, 10}); // Pause: its fade runs into the end

    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 1; }));
    EXPECT_EQ (mainFilePlayer->getSongsSwitched(), switchedBefore);
    EXPECT_FALSE (mainFilePlayer->getPlayedPosition().playing);
    EXPECT_FALSE (mainFilePlayer->isPlaying());
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (1));
    EXPECT_EQ (holder().playButton->getButtonText(), "Play");
}

TEST_F (SetPlayerEndsOnJack, NextOrADoubleClickInTheLastMomentsLoadsTheSongAskedForAndLeavesNoCue)
{
    const struct
    {
        const char* name;
        bool next; // else a double-click on the third song
        int loaded;
        bool playing;
    } cases[] = {{"next, to play at once", true, 1, true}, {"a double-click on the third song", false, 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        playWithFollower (3.0);
        ASSERT_TRUE (playUntilLeft (0.6));
        if (c.next)
            driver.click (*holder().nextButton, {10, 10});
        else
            driver.doubleClick (timeline(), timeline().getElement (2)->getBounds().getCentre());

        ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == c.loaded; }));
        EXPECT_EQ (timeline().queuedIndex(), -1);
        EXPECT_EQ (mainFilePlayer->getPath(), pathOf (c.loaded));
        if (c.playing)
        {
            EXPECT_TRUE (mainFilePlayer->getPlayedPosition().playing);
            // Nothing stands in the way of the next song's own follower.
            EXPECT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->hasFollower(); }));
        }
        else
            EXPECT_FALSE (mainFilePlayer->getPlayedPosition().playing);
        FilePlayerProcessor::stopBoth (0.0);
        ASSERT_TRUE (driver.pumpUntil ([] { return !mainFilePlayer->isPlaying(); }));
        timeline().loadElement (0, true, false, false);
    }
}

TEST_F (SetPlayerEndsOnJack, NextRightAfterThePlayersSwitchedGoesToTheSongAfterTheOneNowPlaying)
{
    for (const bool footswitch : {true, false})
    {
        SCOPED_TRACE (footswitch ? "the footswitch" : "the Next button");
        playWithFollower (1.5);
        fadeTimeSetting = 0.2f;
        holdWindowPastTheEnd (0.3);
        ASSERT_EQ (mainFilePlayer->getSongsSwitched(), switchedBefore + 1);

        // Next, before the window has seen the switch.
        if (footswitch)
        {
            nextSongRequested = true;
            driver.window().timerCallback();
        }
        else
            holder().buttonClicked (holder().nextButton);
        ASSERT_TRUE (driver.pumpUntil (
            [&] { return timeline().loadedIndex() == 2 && mainFilePlayer->getPlayedPosition().playing; }));
        EXPECT_EQ (mainFilePlayer->getPath(), pathOf (2));
        FilePlayerProcessor::stopBoth (0.0);
        ASSERT_TRUE (driver.pumpUntil ([] { return !mainFilePlayer->isPlaying(); }));
        timeline().loadElement (0, true, false, false);
    }
}

TEST_F (SetPlayerEndsOnJack, TheSongSwitchedToWhileAnotherViewIsShownIsTheLoadedOneWhenTheSetPlayerIsBack)
{
    playWithFollower (1.5);
    holdWindowPastTheEnd (0.3);
    ASSERT_EQ (mainFilePlayer->getSongsSwitched(), switchedBefore + 1);
    driver.window().switchView (MainHostWindow::lightShowListView, -1);
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->getFollowersAdopted() > 0; }));

    showSetPlayer (-1);
    EXPECT_EQ (timeline().loadedIndex(), 1);
    EXPECT_EQ (Timeline::getCurrentLightShowId(), driver.library().tracks[1].lightShowId);
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (1));
    EXPECT_TRUE (mainFilePlayer->getPlayedPosition().playing);
    FilePlayerProcessor::stopBoth (0.0);
}

TEST_F (SetPlayerEndsOnJack, ANextSongThatEndsWhileTheWindowIsBusyIsPlayedOnceAndTheShowGoesOn)
{
    playWithFollower (0.6);
    holdWindowPastTheEnd (0.6 + 0.4);

    // The second song has played out once and is silent, not heard again.
    EXPECT_EQ (mainFilePlayer->getSongsSwitched(), switchedBefore + 1);
    EXPECT_FALSE (mainFilePlayer->getPlayedPosition().playing);

    // Its end leads on as any end does: the third song, started.
    ASSERT_TRUE (driver.pumpUntil (
        [&] { return timeline().loadedIndex() == 2 && mainFilePlayer->getPlayedPosition().playing; }));
    EXPECT_EQ (mainFilePlayer->getPath(), pathOf (2));
    FilePlayerProcessor::stopBoth (0.0);
}

TEST_F (SetPlayerEndsOnJack, AutoStartSwitchedOffInTheLastMomentsStopsTheShowAtTheEnd)
{
    playWithFollower (1.5);
    ASSERT_TRUE (playUntilLeft (0.8));
    const auto box = timeline().getElement (0)->getBounds();
    driver.doubleClick (timeline(), {box.getX() + 10, box.getBottom() - 15});
    ASSERT_FALSE (timeline().getElement (0)->autoStart);
    holdWindowPastTheEnd (0.3);

    EXPECT_EQ (mainFilePlayer->getSongsSwitched(), switchedBefore);
    EXPECT_FALSE (mainFilePlayer->getPlayedPosition().playing);
    ASSERT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 1; }));
    EXPECT_FALSE (mainFilePlayer->isPlaying());
}
