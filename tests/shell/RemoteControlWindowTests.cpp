// Keys taught to the remote control, through the whole window without an audio device: taught
// in the "Remote Control" window, pressed in the set player, sent by the display while nothing
// else happens, and beside the commands' Ctrl keys.
#include "DisplayQuery.h"
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "datastore/SetModel.h"
#include "settings/Settings.h"
#include "shell/MainHostWindow.h"
#include "shell/MidiLearnPanel.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetTimeline.h"

#include <gtest/gtest.h>

namespace
{
class RemoteControlWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
        driver.dialogs().clear();
    }

    SetTimeline& timeline() { return *setPlayerInstance->timeline; }

    // The generated show in the set player, its second song cued: both neighbours to go to.
    void cueTheShowsSecondSong()
    {
        driver.window().switchView (MainHostWindow::setPlayerView, driver.library().showId);
        driver.pump (100);
        ASSERT_NE (setPlayerInstance, nullptr);
        ASSERT_GE (timeline().getNumElements(), 3);
        // Without an audio device nothing fades out: the song is loaded at once.
        timeline().selectNextSong (true, false);
        ASSERT_EQ (timeline().loadedIndex(), 1);
    }

    static void teachKey (const char* prefix, int key)
    {
        userSettings().setValue (juce::String (prefix) + "Key", key);
        reloadRemoteControlMap();
    }

    WindowDriver driver;
};

// One test only: the suite runs in one process, and the window runs once in a process.
using RemoteControlWindowOnOwnDisplay = RemoteControlWindow;
} // namespace

// A page-turner taught as "previous song" in the Remote Control window, after a click on that
// row, steps the show back, not on.
TEST_F (RemoteControlWindow, AKeyTaughtAsPreviousSongCuesThePreviousSong)
{
    bool taught = false;
    // Inside the window's modal loop; ESC closes it whatever the checks found.
    juce::Timer::callAfterDelay (100,
                                 [&]
                                 {
                                     auto* panel = midiLearnActive;
                                     ASSERT_NE (panel, nullptr);
                                     auto* peer = panel->getPeer();
                                     ASSERT_NE (peer, nullptr);
                                     auto& list = *panel->thingsList;
                                     EXPECT_EQ (list.getThings()[2].label, "Show Library : Previous song");
                                     driver.click (list, list.getRowPosition (2, true).getCentre());
                                     EXPECT_TRUE (list.hasKeyboardFocus (false));
                                     taught = peer->handleKeyPress (juce::KeyPress (juce::KeyPress::pageUpKey));
                                     peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
                                 });
    driver.window().showRemoteControlWindow();
    ASSERT_TRUE (taught);

    cueTheShowsSecondSong();
    driver.pressKey (juce::KeyPress (juce::KeyPress::pageUpKey));
    EXPECT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() != 1; }));
    EXPECT_EQ (timeline().loadedIndex(), 0);
}

// A pedal taught plain "z" leaves Ctrl+Z to Undo. The key is stored as a key learned before its
// modifiers were kept: such a key has none.
TEST_F (RemoteControlWindow, APlainKeyTaughtLeavesTheCtrlKeyOfItsLetterToItsCommand)
{
    userSettings().removeValue ("startKeyModifiers");
    teachKey ("start", 'z');

    const auto folder = SetModel (driver.library().showId).getString ("Folder");
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Edit Show Name");
    SetModel (driver.library().showId).setString ("Folder", folder + " moved");
    database->endUndoableAction();

    driver.pressKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE (driver.pumpUntil ([&] { return SetModel (driver.library().showId).getString ("Folder") == folder; }));
    EXPECT_TRUE (driver.dialogs().shown().empty());
}

// A footswitch that sends keys, with the hand off the mouse: the key that some wait for the
// display's answer has read into the X library's queue, with nothing arriving after it, still
// reaches the remote control. On a display of its own, in a view that draws nothing while it
// waits: any other event from the display would bring the key in with it.
TEST_F (RemoteControlWindowOnOwnDisplay, AKeyFromTheDisplayReachesTheRemoteControlWithNothingAfterIt)
{
    teachKey ("next", juce::KeyPress::F8Key);
    cueTheShowsSecondSong();
    driver.window().switchView (MainHostWindow::lightShowListView, -1);
    // The view draws itself first: the display's answers to that would bring the key in too.
    driver.pump (500);

    sendKeyFromDisplay (driver.window().getPeer()->getNativeHandle(), "F8");
    ASSERT_GT (readProgramsEventsIntoItsQueue(), 0);

    EXPECT_TRUE (driver.pumpUntil ([&] { return timeline().loadedIndex() == 2; }));
}
