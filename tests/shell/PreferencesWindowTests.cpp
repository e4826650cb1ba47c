// The "Preferences" window over the whole main window: opened as the command opens it, looked
// at while its modal loop runs, and closed with its close button.
#include "WindowDriver.h"

#include "settings/Settings.h"
#include "shell/GeneralComponent.h"
#include "shell/MainHostWindow.h"
#include "shell/PrefPanel.h"

#include <gtest/gtest.h>

namespace
{
class PreferencesWindowTest : public testing::Test
{
protected:
    void SetUp() override { driver.start(); }

    // Opens the window and runs each step in turn inside its modal loop, each after the
    // message loop has delivered what the one before set off; the window's close button
    // follows the last.
    void runPreferences (std::vector<std::function<void (PreferencesWindow&, PrefPanel&)>> steps)
    {
        auto remaining = std::make_shared<std::deque<std::function<void (PreferencesWindow&, PrefPanel&)>>> (
            steps.begin(), steps.end());
        auto next = std::make_shared<std::function<void()>>();
        *next = [this, remaining, next]
        {
            auto* window = dynamic_cast<PreferencesWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (window, nullptr) << "the Preferences window is not the modal one";
            auto* panel = dynamic_cast<PrefPanel*> (window->getContentComponent());
            ASSERT_NE (panel, nullptr);

            if (remaining->empty())
            {
                noticesWhileOpen = countNotices();
                window->closeButtonPressed();
                return;
            }

            auto step = remaining->front();
            remaining->pop_front();
            step (*window, *panel);
            juce::Timer::callAfterDelay (50, [next] { (*next)(); });
        };
        juce::Timer::callAfterDelay (50, [next] { (*next)(); });

        driver.window().showPreferences();
    }

    int countNotices()
    {
        int count = 0;
        for (auto& box : driver.dialogs().shown())
            count += box.title == "Lighting controller changed" ? 1 : 0;
        return count;
    }

    WindowDriver driver;
    int noticesWhileOpen = -1;
};
} // namespace

TEST_F (PreferencesWindowTest, OpensWithTheGeneralAndDeviceTabsAndStoresTheDeviceState)
{
    userSettings().removeValue ("audioDeviceState");

    runPreferences ({[&] (PreferencesWindow& window, PrefPanel& panel)
                     {
                         EXPECT_EQ (window.getName(), "Preferences");
                         EXPECT_EQ (window.getBounds().getWidth(), 500);
                         EXPECT_EQ (window.getBounds().getHeight(), 600);
                         EXPECT_EQ (window.getBounds().getCentre(), driver.window().getScreenBounds().getCentre());
                         EXPECT_EQ (panel.getTabNames(), juce::StringArray ({"General", "Audio/MIDI Devices"}));
                         EXPECT_EQ (panel.getCurrentTabIndex(), 0);
                         EXPECT_EQ (panel.getGeneralPage().panel.getSectionNames(),
                                    juce::StringArray ({"Lighting controller", "File System", "Audio behaviour",
                                                        "Colours", "Font Sizes", "MIDI behaviour", "MIDI exporting"}));
                         driver.snapshot (window, "general");
                         panel.setCurrentTabIndex (1);
                     },
                     [&] (PreferencesWindow& window, PrefPanel& panel)
                     {
                         EXPECT_TRUE (panel.getTabContentComponent (1)->isShowing());
                         driver.snapshot (window, "devices");
                     }});

    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (userSettings().containsKey ("audioDeviceState"));
    EXPECT_EQ (countNotices(), 0);
}

TEST_F (PreferencesWindowTest, SwitchingTheLightingControllerIsNoticedOnceTheWindowHasClosed)
{
    ASSERT_EQ (useOrvaneSetting, 1);

    runPreferences ({[] (PreferencesWindow&, PrefPanel& panel) { panel.getGeneralPage().preferences.useLuxan = true; },
                     [] (PreferencesWindow&, PrefPanel& panel)
                     { EXPECT_FALSE ((bool)panel.getGeneralPage().preferences.useActive.getValue()); }});

    EXPECT_EQ (noticesWhileOpen, 0);
    ASSERT_EQ (countNotices(), 1);
    const auto& notice = driver.dialogs().shown().back();
    EXPECT_EQ (notice.message, "Please restart Kestrune Setlist to switch lighting controllers.");
    EXPECT_EQ (notice.icon, Dialogs::Icon::info);
}

TEST_F (PreferencesWindowTest, SwitchingAndBackBeforeClosingNeedsNoRestart)
{
    runPreferences ({[] (PreferencesWindow&, PrefPanel& panel) { panel.getGeneralPage().preferences.useLuxan = true; },
                     [] (PreferencesWindow&, PrefPanel& panel)
                     { panel.getGeneralPage().preferences.useActive = true; }});

    EXPECT_EQ (userSettings().getValue ("useOrvane"), "1");
    EXPECT_EQ (countNotices(), 0);
}
