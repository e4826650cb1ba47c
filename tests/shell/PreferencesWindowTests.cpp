// The "Preferences" window over the whole main window: opened as the command opens it, looked
// at while its modal loop runs, and closed with its close button.
#include "FakeMidiPorts.h"
#include "TestFiles.h"
#include "WindowDriver.h"

#include "settings/Settings.h"
#include "shell/GeneralComponent.h"
#include "shell/MainHostWindow.h"
#include "shell/PrefPanel.h"
#include "shell/PreferenceRows.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The search is depth-first: a child is tried, then its descendants, before the next sibling. The
// first match is returned, or null when none matches.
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

// Counts the look and feel's rebuilds, which reach every component on the desktop.
struct LookChangeCounter : juce::Component
{
    // This is counted on every look-and-feel change that reaches this component.
    void lookAndFeelChanged() override { ++changes; }
    int changes = 0;
};

// Every row of the General page of this kind, by its label.
template <typename RowType> RowType* findRow (juce::Component& page, const juce::String& name)
{
    // A row must match both the type and the name. A component of the right type with another name
    // is passed over, but its children are still searched.
    for (auto* child : page.getChildren())
    {
        if (auto* row = dynamic_cast<RowType*> (child); row != nullptr && row->getName() == name)
            return row;
        if (auto* found = findRow<RowType> (*child, name))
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
        // The steps are moved into a shared deque so that every copy of the scheduled lambda pops
        // from the same queue.
        auto remaining = std::make_shared<std::deque<std::function<void (PreferencesWindow&, PrefPanel&)>>> (
            steps.begin(), steps.end());
        auto next = std::make_shared<std::function<void()>>();
        // waits counts the 50 ms retries while another window is modal. After 400 of them (about
        // 20 s), the ASSERT below reports the failure.
        auto waits = std::make_shared<int> (0);
        // The step knows itself only weakly, or it would hold itself forever: the timer that is
        // to run it next keeps it alive.
        const std::weak_ptr<std::function<void()>> self = next;
        *next = [this, remaining, self, waits]
        {
            // A strong reference is taken only when a retry is scheduled, and the timer's lambda
            // holds it until it runs.
            const auto runAgainLater = [next = self.lock()]
            { juce::Timer::callAfterDelay (50, [next] { (*next)(); }); };

            // Another modal window (the copy's progress window) may be on top for a while.
            auto* window = dynamic_cast<PreferencesWindow*> (juce::Component::getCurrentlyModalComponent());
            if (window == nullptr && ++*waits < 400)
            {
                runAgainLater();
                return;
            }
            ASSERT_NE (window, nullptr) << "the Preferences window is not the modal one";
            auto* panel = dynamic_cast<PrefPanel*> (window->getContentComponent());
            ASSERT_NE (panel, nullptr);

            // After the last step, the notices shown so far are recorded, then the close button
            // ends the modal loop and lets showPreferences return.
            if (remaining->empty())
            {
                noticesWhileOpen = countNotices();
                window->closeButtonPressed();
                return;
            }

            // The step is popped before it runs. If its ASSERT fails and returns early, the next
            // timer moves on to the following step instead of repeating it.
            auto step = remaining->front();
            remaining->pop_front();
            step (*window, *panel);
            runAgainLater();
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
    // This stays at -1 unless the window reached its close button through runPreferences.
    int noticesWhileOpen = -1;
};

// Over the generated library, with one more track in the media folder itself.
class PreferencesOverLibraryTest : public PreferencesWindowTest
{
protected:
    void SetUp() override
    {
        // The library gets one more track beside the generated ones, with its overview file, and
        // one text file that is not a track. Only the track gets a database row, before the window
        // starts.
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
    // The key is removed first, so containsKey after the close shows the window stored the device
    // state.
    userSettings().removeValue ("audioDeviceState");

    runPreferences ({[&] (PreferencesWindow& window, PrefPanel& panel)
                     {
                         EXPECT_EQ (window.getName(), "Preferences");
                         EXPECT_EQ (window.getBounds().getWidth(), 500);
                         EXPECT_EQ (window.getBounds().getHeight(), 600);
                         // The window is centred on the main window's screen bounds.
                         EXPECT_EQ (window.getBounds().getCentre(), driver.window().getScreenBounds().getCentre());
                         EXPECT_EQ (panel.getTabNames(), juce::StringArray ({"General", "Audio/MIDI Devices"}));
                         EXPECT_EQ (panel.getCurrentTabIndex(), 0);
                         EXPECT_EQ (panel.getGeneralPage().panel.getSectionNames(),
                                    juce::StringArray ({"Lighting controller", "File System", "Audio behaviour",
                                                        "Colours", "Font Sizes", "MIDI behaviour", "MIDI exporting"}));
                         driver.snapshot (window, "general");
                         // The tab is switched here and checked in the next step, after the
                         // message loop has shown its content.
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
    // The test starts with useOrvaneSetting at 1. Ticking LUXAN unticks Active on the same page,
    // and the restart notice appears only after the window has closed.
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
    // Switching to LUXAN and back to Active before closing leaves "useOrvane" at "1", and no
    // restart notice is shown.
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
                         // A click on the folder label is what opens the chooser.
                         driver.click (*label, label->getLocalBounds().getCentre());
                     }});

    juce::StringArray titles;
    // Only the chooser and the question are counted: message boxes are left out.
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
    // The copy question is answered 1, so the library is copied. The progress window this opens is
    // why runPreferences waits while another window is modal.
    driver.dialogs().answerYesNoCancel (1);

    runPreferences ({[&] (PreferencesWindow&, PrefPanel& panel)
                     { panel.getGeneralPage().preferences.mediaFolder = newFolder.getFullPathName(); }});

    juce::StringArray expected;
    // Every file under the old folder is expected in the new one, except notes.txt. Requiring more
    // than four files keeps an empty library from passing.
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
    // The stored media folder path ends with "/".
    EXPECT_EQ (mediaFolderPath, newFolder.getFullPathName() + "/");
    EXPECT_FALSE (driver.dialogs().titles().contains ("Media library copy failed"));
}

TEST_F (PreferencesWindowTest, OpeningAndClosingWithoutATouchStoresNothingAndKeepsTheLook)
{
    // Values the page shows as text, so that each number row has something to rewrite.
    auto& settings = userSettings();
    // These values give the number rows text to show, so a row that rewrote its value while merely
    // shown would change the settings.
    settings.setValue ("smallFontSz", 13);
    settings.setValue ("fadeTime", 1.5);
    const auto before = settings.getAllProperties();

    // The counter sits in the main window, so any look-and-feel change made while the Preferences
    // window is open reaches it.
    LookChangeCounter counter;
    driver.window().addChildComponent (counter);

    juce::StringPairArray whileOpen;
    int lookChangesWhileOpen = -1;
    // The first step does nothing, so one round of the message loop passes before the settings and
    // the counter are read.
    runPreferences ({[] (PreferencesWindow&, PrefPanel&) {},
                     [&] (PreferencesWindow&, PrefPanel&)
                     {
                         whileOpen = settings.getAllProperties();
                         lookChangesWhileOpen = counter.changes;
                     }});
    driver.window().removeChildComponent (&counter);

    EXPECT_EQ (lookChangesWhileOpen, 0);
    // Values are compared key by key, then the key lists as a whole, so an added key fails too.
    for (auto& key : before.getAllKeys())
        EXPECT_EQ (whileOpen[key], before[key]) << key;
    EXPECT_EQ (whileOpen.getAllKeys().joinIntoString (", "), before.getAllKeys().joinIntoString (", "));
}

TEST_F (PreferencesWindowTest, AClickOnATickRowTogglesItAndStoresIt)
{
    struct Case
    {
        const char* row;
        bool tickedAfter;
        const char* key;
        const char* stored; // the setting after the click
        int* processValue;
        int processValueAfter;
    };
    // In this order: the lighting rows act as a pair, so the second click switches back.
    const Case cases[] = {
        {"Use LUXAN", true, "useOrvane", "", &useOrvaneSetting, 0},
        {"Use Kestrune Active", true, "useOrvane", "1", &useOrvaneSetting, 1},
        {"Two clicks required to stop audio", false, "dcRequiredToStop", "0", &dcRequiredToStopSetting, 0},
        {"Play immediately on Next/Prev", true, "setPlayImmediate", "1", &setPlayImmediateSetting, 1},
    };
    // The expected stored and process values in the cases assume these starting values.
    ASSERT_EQ (useOrvaneSetting, 1);
    ASSERT_EQ (dcRequiredToStopSetting, 1);
    ASSERT_EQ (setPlayImmediateSetting, 0);

    std::vector<std::function<void (PreferencesWindow&, PrefPanel&)>> steps;
    for (auto& c : cases)
    {
        // Each step holds c by reference. That works because cases outlives the steps:
        // runPreferences returns only after the window has closed.
        steps.push_back (
            [this, &c] (PreferencesWindow&, PrefPanel& panel)
            {
                auto& page = panel.getGeneralPage();
                auto* row = findRow<MyBooleanPropertyComponent> (page, c.row);
                ASSERT_NE (row, nullptr) << c.row;

                // Scrolled into view, so that the click lands on the row's own button.
                auto& viewport = page.panel.getViewport();
                auto* content = viewport.getViewedComponent();
                // The viewport is scrolled so the row's top is at the viewport's top before the
                // click.
                viewport.setViewPosition (0, content->getLocalPoint (row, juce::Point<int>()).y);
                driver.click (row->button, row->button.getLocalBounds().getCentre());
            });
        steps.push_back (
            [this, &c] (PreferencesWindow& window, PrefPanel& panel)
            {
                auto* row = findRow<MyBooleanPropertyComponent> (panel.getGeneralPage(), c.row);
                EXPECT_EQ (row->getState(), c.tickedAfter) << c.row;
                EXPECT_EQ (userSettings().getValue (c.key, "unset"), c.stored) << c.row;
                EXPECT_EQ (*c.processValue, c.processValueAfter) << c.row;
                driver.snapshot (window, juce::String (c.key) + "-" + juce::String (c.processValueAfter));
            });
    }
    // After the second lighting click, "Use LUXAN" must be unticked again.
    steps.push_back (
        [] (PreferencesWindow&, PrefPanel& panel)
        { EXPECT_FALSE (findRow<MyBooleanPropertyComponent> (panel.getGeneralPage(), "Use LUXAN")->getState()); });

    runPreferences (steps);
    EXPECT_EQ (countNotices(), 0) << "the lighting choice ended where it started";
}

// The remote control hears a MIDI input exactly while the device settings have it switched on.
TEST (PreferencesMidiInputs, AnInputSwitchedOffStopsDrivingTheRemoteAndSwitchedOnDrivesItAgain)
{
    // The fake ports hold one input, "Footswitch", and are made before the window, which opens its
    // inputs on start.
    FakeMidiPorts ports{{}, {"Footswitch"}}; // before the window, which opens its inputs
    WindowDriver driver;
    // start is assigned to note 36 on channel 1, so each injected note-on reaches the start
    // action.
    userSettings().setValue ("startCh", 1);
    userSettings().setValue ("startNote", 36);
    driver.start();

    // Without an audio device a start is refused with a box: each press that reaches the
    // remote shows one more.
    auto refusals = [&driver]
    {
        int count = 0;
        for (auto& box : driver.dialogs().shown())
            count += box.title == "Audio preferences not set up" ? 1 : 0;
        return count;
    };
    auto press = [&ports]
    {
        // The note is injected from a thread of its own, as MIDI input arrives, and joined before
        // the message loop is pumped.
        std::thread midi ([&ports]
                          { ports.inject ("Footswitch", juce::MidiMessage::noteOn (1, 36, (juce::uint8)100)); });
        midi.join();
    };
    // What the device settings do when an input is ticked or unticked there.
    auto switchInput = [&] (bool on)
    {
        // The device settings' tick is mimicked by the disabled list plus a change message from
        // the device manager. Pumping delivers that message.
        ports.disabledInputs = on ? juce::StringArray() : juce::StringArray ("Footswitch");
        driver.window().getDeviceManager().sendChangeMessage();
        pumpPostedMessages();
    };

    press();
    ASSERT_TRUE (driver.pumpUntil ([&] { return refusals() > 0; }));
    const int heard = refusals();

    switchInput (false);
    press();
    // This is a fixed wait, since the expectation is that nothing arrives.
    driver.pump (300);
    EXPECT_EQ (refusals(), heard) << "a switched-off input still reached the remote";

    switchInput (true);
    press();
    EXPECT_TRUE (driver.pumpUntil ([&] { return refusals() > heard; }));
}
