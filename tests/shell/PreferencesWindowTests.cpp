// The "Preferences" window over the whole main window: opened as the command opens it, looked
// at while its modal loop runs, and closed with its close button.
#include "TestFiles.h"
#include "WindowDriver.h"

#include "settings/Settings.h"
#include "shell/GeneralComponent.h"
#include "shell/MainHostWindow.h"
#include "shell/PrefPanel.h"
#include "shell/PreferenceRows.h"

#include <gtest/gtest.h>

namespace
{
template <typename ComponentType> ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child))
            return found;
        if (auto* found = findChild<ComponentType> (*child))
            return found;
    }
    return nullptr;
}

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
        auto waits = std::make_shared<int> (0);
        *next = [this, remaining, next, waits]
        {
            // Another modal window (the copy's progress window) may be on top for a while.
            auto* window = dynamic_cast<PreferencesWindow*> (juce::Component::getCurrentlyModalComponent());
            if (window == nullptr && ++*waits < 400)
            {
                juce::Timer::callAfterDelay (50, [next] { (*next)(); });
                return;
            }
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

// Over the generated library, with one more track in the media folder itself.
class PreferencesOverLibraryTest : public PreferencesWindowTest
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        driver.mediaFolder().getChildFile ("Loose.wav").replaceWithText ("loose track");
        driver.mediaFolder().getChildFile ("Loose.wav.luxan").replaceWithText ("its overview");
        driver.mediaFolder().getChildFile ("notes.txt").replaceWithText ("no track");
        runSql (driver.libraryFile(), "INSERT INTO AudioFiles (Name, Path) VALUES ('Loose', '/Loose.wav')");
        driver.start();
    }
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

TEST_F (PreferencesWindowTest, ChoosingTheMediaFolderAgainAsksAndCancelKeepsEverything)
{
    const auto folderInUse = mediaFolderPath;
    ASSERT_TRUE (folderInUse.endsWith ("/"));

    // The chooser gives the folder in use, without its trailing "/".
    driver.dialogs().answerChooser ({juce::File (folderInUse)});
    driver.dialogs().answerYesNoCancel (0);

    runPreferences ({[&] (PreferencesWindow&, PrefPanel& panel)
                     {
                         auto* row = findChild<FolderPropertyComponent> (panel.getGeneralPage());
                         ASSERT_NE (row, nullptr);
                         auto* label = findChild<FolderLabel> (*row);
                         ASSERT_NE (label, nullptr);
                         driver.click (*label, label->getLocalBounds().getCentre());
                     }});

    juce::StringArray titles;
    for (auto& box : driver.dialogs().shown())
        if (box.kind != ScriptedDialogs::Kind::message)
            titles.add (box.title);
    EXPECT_EQ (titles, juce::StringArray ({"Choose media folder", "Copy your media library to the new location?"}));
    EXPECT_EQ (mediaFolderPath, folderInUse);
    EXPECT_EQ (juce::File (userSettings().getValue ("mediaFolder")), juce::File (folderInUse));
}

TEST_F (PreferencesOverLibraryTest, CopyingTheLibraryToANewFolderBringsEveryTrackAndStoresTheFolder)
{
    const auto oldFolder = driver.mediaFolder();
    const auto newFolder = oldFolder.getSiblingFile ("Moved Media");
    driver.dialogs().answerYesNoCancel (1);

    runPreferences ({[&] (PreferencesWindow&, PrefPanel& panel)
                     { panel.getGeneralPage().preferences.mediaFolder = newFolder.getFullPathName(); }});

    juce::StringArray expected;
    for (auto& file : oldFolder.findChildFiles (juce::File::findFiles, true))
        if (file.getFileName() != "notes.txt")
            expected.add (file.getRelativePathFrom (oldFolder));
    ASSERT_GT (expected.size(), 4);
    EXPECT_TRUE (expected.contains ("Loose.wav.luxan"));

    for (auto& name : expected)
    {
        juce::MemoryBlock original, copied;
        oldFolder.getChildFile (name).loadFileAsData (original);
        newFolder.getChildFile (name).loadFileAsData (copied);
        EXPECT_EQ (copied, original) << name;
    }
    EXPECT_FALSE (newFolder.getChildFile ("notes.txt").exists());
    EXPECT_EQ (mediaFolderPath, newFolder.getFullPathName() + "/");
    EXPECT_FALSE (driver.dialogs().titles().contains ("Media library copy failed"));
}
