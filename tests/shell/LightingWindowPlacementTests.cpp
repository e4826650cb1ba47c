// Where the lighting controller's window opens by itself at start-up, beside main windows of a
// common size and of a large one, on a display of its own the size of a laptop's screen
// (1920 x 1080), on which the screen's pixels show what a user sees.
#include "WindowDriver.h"

#include "engine/PluginWindow.h"
#include "settings/Settings.h"
#include "shell/CommandIds.h"
#include "shell/MainHostWindow.h"

#include <gtest/gtest.h>

namespace
{
class LightingWindowAtStartOnOwnDisplay : public testing::Test
{
protected:
    // Starts the program with its main window where a user left it, centred on the screen.
    void startWithMainWindowOf (int width, int height)
    {
        const juce::Rectangle<int> screen (0, 0, 1920, 1080);
        const auto main = screen.withSizeKeepingCentre (width, height);
        userSettings().setValue ("mainWindowPos", juce::String (main.getX()) + " " + juce::String (main.getY()) + " " +
                                                      juce::String (width) + " " + juce::String (height));
        driver.generateLibrary();
        driver.start();

        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr);
        ASSERT_EQ (display->userArea, screen) << "runs on a display of its own of 1920 x 1080";
        ASSERT_EQ (driver.window().getScreenBounds(), main);
    }

    juce::File snapshotOfTheScreen (const juce::String& name)
    {
        return driver.snapshotOfScreen (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea,
                                        name);
    }

    WindowDriver driver;
};
} // namespace

TEST_F (LightingWindowAtStartOnOwnDisplay, OpensBesideAMainWindowThatLeavesItRoom)
{
    startWithMainWindowOf (900, 700);

    ASSERT_NE (lightingEditorWindow, nullptr);
    const auto main = driver.window().getScreenBounds();
    const auto lighting = lightingEditorWindow->getScreenBounds();
    EXPECT_FALSE (lighting.intersects (main)) << lighting.toString() << " over " << main.toString();
    EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.contains (lighting))
        << lighting.toString();
    snapshotOfTheScreen ("beside");
}

TEST_F (LightingWindowAtStartOnOwnDisplay, StaysClosedBesideAMainWindowThatLeavesItNoRoomUntilAskedFor)
{
    startWithMainWindowOf (1600, 1000);

    EXPECT_EQ (lightingEditorWindow, nullptr)
        << "opened over the show at " << lightingEditorWindow->getScreenBounds().toString();
    snapshotOfTheScreen ("closed");

    // "View > Lighting design..." (Shift+D) opens it where the user asks for it.
    ASSERT_TRUE (driver.invokeCommand (CommandIds::lightingDesign));
    ASSERT_NE (lightingEditorWindow, nullptr);
    EXPECT_TRUE (lightingEditorWindow->isShowing());
}
