// Keys taught to the remote control, through the whole window without an audio device.
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "datastore/SetModel.h"
#include "settings/Settings.h"
#include "shell/MainHostWindow.h"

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

    static void teachKey (const char* prefix, int key)
    {
        userSettings().setValue (juce::String (prefix) + "Key", key);
        reloadRemoteControlMap();
    }

    WindowDriver driver;
};
} // namespace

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
