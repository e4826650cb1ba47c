// The remote control through the whole window: a footswitch on a MIDI input that a thread of
// the test plays, the stand-in lighting controller's own requests, SPACE and ESC, and the
// "Remote Control" window learning while the remote keeps working for what is not taught.
#include "FakeMidiPorts.h"
#include "WindowDriver.h"

#include "datastore/AudioFileModel.h"
#include "datastore/SetElementModel.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/LightingHost.h"
#include "settings/Settings.h"
#include "shell/CommandIds.h"
#include "shell/MainHostWindow.h"
#include "shell/MidiLearnPanel.h"
#include "shell/VertPanel.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/remote/RemoteControl.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetTimeline.h"
#include "workspace/songeditor/StopConfirm.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr const char* footswitch = "Footswitch";

// The stand-in controller's exported function of that name, from the copy the program loaded.
void (*standInFunction (const char* name))()
{
    return (void (*)())WindowDriver::standInFunction (name);
}

// The text of the timeline's question, empty while it is not shown.
juce::String question()
{
    auto* editor = timelineInstance != nullptr ? timelineInstance->waveEditor : nullptr;
    return editor != nullptr && editor->stopConfirm != nullptr ? editor->stopConfirm->getMessage() : juce::String();
}

class RemoteControlOnJack : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        auto& settings = userSettings();
        settings.setValue ("startCh", 1);
        settings.setValue ("startNote", 36);
        settings.setValue ("rewindCh", 1);
        settings.setValue ("rewindNote", 38);
        settings.setValue ("fadeTime", 0.1);
        driver.start();

        const auto& track = driver.library().tracks.front();
        Timeline::loadAudioFile (track.id);
        const auto path = AudioFileModel (track.id).getFullPath();
        for (auto* player : {mainFilePlayer, clickFilePlayer})
        {
            player->preloadFile (path, 0.0, 0.0);
            ASSERT_TRUE (player->selectFile (path, false, 0.0, 0.0));
        }
    }

    // A press of the footswitch, from the MIDI input's own thread.
    void press (const juce::MidiMessage& message)
    {
        std::thread midi ([this, message] { ports.inject (footswitch, message); });
        midi.join();
    }

    void pressNote (int note) { press (juce::MidiMessage::noteOn (1, note, (juce::uint8)100)); }

    static bool playing() { return mainFilePlayer != nullptr && mainFilePlayer->isPlaying(); }

    // Lets the track play far enough for a rewind to be seen.
    void playForAWhile()
    {
        ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->getPosition() > 0.3; }));
    }

    FakeMidiPorts ports{{}, {footswitch}}; // before the window, which opens its inputs
    WindowDriver driver{WindowDriver::Audio::jack};
};
} // namespace

TEST_F (RemoteControlOnJack, AFootswitchOnAnotherThreadStartsAsksAndStops)
{
    pressNote (36);
    ASSERT_TRUE (driver.pumpUntil (playing));
    playForAWhile();

    pressNote (36);
    ASSERT_TRUE (driver.pumpUntil ([] { return question().isNotEmpty(); }));
    EXPECT_EQ (question(), "Press the footswitch again to stop playback!");
    EXPECT_TRUE (playing());
    driver.snapshot (driver.content(), "stop-question");

    pressNote (36);
    ASSERT_TRUE (driver.pumpUntil ([] { return !playing(); }));
    EXPECT_EQ (question(), "");
    EXPECT_GT (mainFilePlayer->getPosition(), 0.3);

    // The rewind footswitch while stopped: at once, to the start.
    pressNote (38);
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->getPosition() == 0.0; }));
    EXPECT_EQ (question(), "");
}

TEST_F (RemoteControlOnJack, TheLightingControllersOwnRequestsStartAndRewind)
{
    auto* fireStartStop = standInFunction ("keStandInFireStartStop");
    auto* fireRewind = standInFunction ("keStandInFireRewind");
    ASSERT_NE (fireStartStop, nullptr);
    ASSERT_NE (fireRewind, nullptr);

    fireStartStop();
    ASSERT_TRUE (driver.pumpUntil (playing));
    playForAWhile();

    fireRewind();
    ASSERT_TRUE (driver.pumpUntil ([] { return question().isNotEmpty(); }));
    EXPECT_EQ (question(), "Press the footswitch again to stop playback and rewind!");
    EXPECT_TRUE (playing());

    fireRewind();
    ASSERT_TRUE (driver.pumpUntil ([] { return !playing(); }));
    EXPECT_EQ (mainFilePlayer->getPosition(), 0.0);
    EXPECT_EQ (clickFilePlayer->getPosition(), 0.0);
}

TEST_F (RemoteControlOnJack, SpaceAndEscapeFromTheKeyboard)
{
    driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (playing());
    playForAWhile();

    driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (question(), "Press SPACE again to stop playback!");
    EXPECT_TRUE (playing());
    driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (driver.pumpUntil ([] { return !playing(); }));
    const auto stoppedAt = mainFilePlayer->getPosition();
    EXPECT_GT (stoppedAt, 0.3);

    driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (playing());
    driver.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (question(), "Press ESC again to stop and rewind!");
    driver.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (playing());
    EXPECT_EQ (mainFilePlayer->getPosition(), 0.0);
}

TEST_F (RemoteControlOnJack, TheRemoteControlWindowLearnsWhileTheFootswitchStillPlays)
{
    MidiLearnPanel* seen = nullptr;
    bool playedWhileOpen = false;
    bool requestedWhileTaught = true;
    juce::String learnedText;
    bool closedByEscape = true;
    // Should ESC not close the window, this closes it rather than hang. It ends with the test,
    // unlike a call after a delay, which would be left waiting (and leaked) at exit.
    struct CloseIfStillOpen final : juce::Timer
    {
        juce::Component::SafePointer<juce::Component> window;
        bool* closedByEscape = nullptr;
        void timerCallback() override
        {
            stopTimer();
            if (window != nullptr && window->isVisible())
            {
                *closedByEscape = false;
                window->setVisible (false);
            }
        }
    } closeIfStillOpen;

    // Inside the window's modal loop: with nothing selected the learned footswitch still starts
    // playback; the start action learns a controller from the MIDI thread, which is not also
    // played; ESC closes the window.
    juce::Timer::callAfterDelay (100,
                                 [&]
                                 {
                                     seen = midiLearnActive;
                                     ASSERT_NE (seen, nullptr);
                                     pressNote (36);
                                     playedWhileOpen = driver.pumpUntil (playing);

                                     seen->thingsList->selectRow (0);
                                     seen->thingsList->grabKeyboardFocus();
                                     // ESC must reach the panel before the window, as it does on a desktop.
                                     EXPECT_TRUE (seen->thingsList->hasKeyboardFocus (false));
                                     press (juce::MidiMessage::controllerEvent (1, 64, 127));
                                     // Read before the window's timer can take the request.
                                     requestedWhileTaught = startStopRequested;
                                     seen->timerCallback();
                                     learnedText = ThingsList::describeThing (seen->thingsList->getThings()[0]);
                                     driver.snapshot (*seen->getTopLevelComponent(), "remote-control");

                                     auto* peer = seen->getPeer();
                                     ASSERT_NE (peer, nullptr);
                                     peer->handleKeyUpOrDown (true);
                                     peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
                                     peer->handleKeyUpOrDown (false);

                                     closeIfStillOpen.window = seen->getTopLevelComponent();
                                     closeIfStillOpen.closedByEscape = &closedByEscape;
                                     closeIfStillOpen.startTimer (2000);
                                 });
    driver.window().showRemoteControlWindow();

    EXPECT_NE (seen, nullptr);
    EXPECT_TRUE (playedWhileOpen);
    EXPECT_EQ (learnedText, "CC 64 (ch1)");
    EXPECT_EQ (midiLearnActive, nullptr);
    EXPECT_TRUE (closedByEscape);
    // Closing with ESC taught the start action no key.
    EXPECT_EQ (userSettings().getIntValue ("startKey", -1), -1);

    // The controller was learned without acting as the footswitch: no question to stop.
    EXPECT_FALSE (requestedWhileTaught);
    driver.pump (100);
    EXPECT_TRUE (playing());
    EXPECT_EQ (question(), "");

    // The learned controller is the footswitch now; the note no longer is.
    pressNote (36);
    driver.pump (100);
    EXPECT_EQ (question(), "");
    press (juce::MidiMessage::controllerEvent (1, 64, 0));
    press (juce::MidiMessage::controllerEvent (1, 64, 127));
    ASSERT_TRUE (driver.pumpUntil ([] { return question().isNotEmpty(); }));
    EXPECT_EQ (question(), "Press the footswitch again to stop playback!");
}

TEST_F (RemoteControlOnJack, LearnedValuesAreWhatTheNextStartFinds)
{
    juce::Timer::callAfterDelay (100,
                                 [&]
                                 {
                                     ASSERT_NE (midiLearnActive, nullptr);
                                     midiLearnActive->thingsList->selectRow (3); // next song
                                     press (juce::MidiMessage::noteOn (7, 50, (juce::uint8)90));
                                     midiLearnActive->keyPressed (juce::KeyPress (juce::KeyPress::F2Key));
                                     midiLearnActive->getTopLevelComponent()->setVisible (false);
                                 });
    // As the menu item "Remote control..." opens it.
    ASSERT_TRUE (driver.invokeCommand (CommandIds::remoteControl));

    // The program's own end saves the settings; the next start reads them from the file.
    driver.stop();
    closeSettingsFiles();
    for (auto& entry : remoteControlMap)
    {
        entry.ch = 1;
        entry.cc = -1;
        entry.note = -1;
        entry.key = -1;
    }
    loadSettingsIntoGlobals();

    EXPECT_EQ (remoteControlMap[remoteNext].ch.load(), 7);
    EXPECT_EQ (remoteControlMap[remoteNext].note.load(), 50);
    EXPECT_EQ (remoteControlMap[remoteNext].cc.load(), -1);
    EXPECT_EQ (remoteControlMap[remoteNext].key.load(), juce::KeyPress::F2Key);
    EXPECT_EQ (remoteControlMap[remoteStart].note.load(), 36);
}

namespace
{
// The footswitch with the set player in view, playing the generated show.
class SetPlayerRemoteOnJack : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        auto& settings = userSettings();
        for (auto [prefix, note] : {std::pair ("start", 36), std::pair ("next", 40), std::pair ("prev", 41)})
        {
            settings.setValue (juce::String (prefix) + "Ch", 1);
            settings.setValue (juce::String (prefix) + "Note", note);
        }
        settings.setValue ("fadeTime", 0.1);
        settings.setValue ("setPlayImmediate", 0);
        driver.start();

        // The first song is played as a loop.
        SetElementModel (driver.library().songIds.front()).setInt ("Loop", 1);
        driver.window().switchView (MainHostWindow::setPlayerView, driver.library().showId);
        driver.pump (100);
        ASSERT_NE (setPlayerInstance, nullptr);
        ASSERT_EQ (setPlayerInstance->timeline->loadedIndex(), 0);
    }

    void pressNote (int note)
    {
        std::thread midi ([this, note]
                          { ports.inject (footswitch, juce::MidiMessage::noteOn (1, note, (juce::uint8)100)); });
        midi.join();
    }

    static int loadedSong() { return setPlayerInstance->timeline->loadedIndex(); }

    FakeMidiPorts ports{{}, {footswitch}};
    WindowDriver driver{WindowDriver::Audio::jack};
};
} // namespace

TEST_F (SetPlayerRemoteOnJack, StartStopSwitchesLoopingOfALoopedSongAndNextAndPreviousStepThroughTheShow)
{
    pressNote (36);
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }));
    ASSERT_TRUE (mainFilePlayer->isLooping());

    // No question and no stop: the song plays on to its end instead of looping, then loops again.
    pressNote (36);
    // (Its state is read, not the broadcast: a playing tick may already have followed the toggle.)
    ASSERT_TRUE (driver.pumpUntil ([] { return !mainFilePlayer->isLooping(); }));
    EXPECT_FALSE (clickFilePlayer->isLooping());
    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_EQ (question(), "");
    pressNote (36);
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isLooping(); }));
    EXPECT_TRUE (mainFilePlayer->isPlaying());

    pressNote (40);
    ASSERT_TRUE (driver.pumpUntil ([] { return loadedSong() == 1; }));
    EXPECT_EQ (mainFilePlayer->getPath(), AudioFileModel (driver.library().tracks[1].id).getFullPath());
    pressNote (41);
    ASSERT_TRUE (driver.pumpUntil ([] { return loadedSong() == 0; }));
}

// A box's own loop runs the main window's timer: a "next" acted on there loads a song under the
// box (and a song whose file is missing stacks a second box on the first), and one kept for
// later moves the show when the performer answers. A real box of the program, answered "No".
TEST_F (SetPlayerRemoteOnJack, APedalPressedWhileABoxIsUpDoesNothingThenOrOnceItIsAnswered)
{
    setDialogs (nullptr);
    int boxesUp = 0, loadedWhileUp = -1;
    bool playedWhileUp = true;
    juce::Timer::callAfterDelay (100,
                                 [&]
                                 {
                                     auto& modal = *juce::ModalComponentManager::getInstance();
                                     boxesUp = modal.getNumModalComponents();
                                     pressNote (40);
                                     pressNote (36);
                                     driver.pump (300);
                                     loadedWhileUp = loadedSong();
                                     playedWhileUp = mainFilePlayer->isPlaying();
                                     for (int i = modal.getNumModalComponents(); --i >= 0;)
                                         modal.getModalComponent (i)->exitModalState (0);
                                 });
    driver.invokeCommand (CommandIds::resetAllTips);
    setDialogs (&driver.dialogs());

    EXPECT_EQ (boxesUp, 1);
    EXPECT_EQ (loadedWhileUp, 0);
    EXPECT_FALSE (playedWhileUp);
    driver.pump (300);
    EXPECT_EQ (loadedSong(), 0);
    EXPECT_FALSE (mainFilePlayer->isPlaying());

    pressNote (40);
    ASSERT_TRUE (driver.pumpUntil ([] { return loadedSong() == 1; }));
}

namespace
{
// Where the keyboard is depends on which window the display has made active, which the other
// tests' windows would change: on a display of its own (and on JACK, in turn with the others).
class SetPlayerKeysOnJackOnOwnDisplay : public SetPlayerRemoteOnJack
{
};
} // namespace

// A pedal that sends Return, taught as "next": a button of the set player clicked last must not
// take it as its own click (Play would pause the show), and the keyboard stays with the
// timeline. Wherever the keyboard is in the window, the learned key acts.
TEST_F (SetPlayerKeysOnJackOnOwnDisplay, AReturnPedalActsAfterAButtonWasClickedAndWhereverTheKeyboardIs)
{
    userSettings().setValue ("nextKey", juce::var (juce::KeyPress::returnKey));
    userSettings().removeValue ("nextKeyModifiers");
    reloadRemoteControlMap();

    auto& timeline = *setPlayerInstance->timeline;
    auto& play = *setPlayerInstance->holder->playButton;
    timeline.grabKeyboardFocus();
    driver.click (play, play.getLocalBounds().getCentre());
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->isPlaying(); }));
    EXPECT_TRUE (timeline.hasKeyboardFocus (true));

    // The request is taken here, before the window's timer acts on it; a button's click, which
    // comes later, would show meanwhile.
    driver.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (nextSongRequested.exchange (false));
    driver.pump (300);
    EXPECT_TRUE (mainFilePlayer->isPlaying());
    EXPECT_EQ (play.getButtonText(), "Pause");

    // The keyboard in the Track Library's filter box, which takes Return for itself.
    auto& filterBox = libraryPanelInstance->tabs->libraryTree->filterBox;
    filterBox.grabKeyboardFocus();
    driver.pump (50);
    ASSERT_TRUE (filterBox.hasKeyboardFocus (true));
    driver.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (nextSongRequested.exchange (false));
}
