// The main window's commands, menus and keys, driven through the whole window over the
// generated library.
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "datastore/SetModel.h"
#include "engine/PluginWindow.h"
#include "platform/Launcher.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "shell/CommandIds.h"
#include "shell/HorPanel.h"
#include "shell/MainHostWindow.h"
#include "shell/PluginHostApp.h"
#include "shell/PrefPanel.h"
#include "shell/VertPanel.h"
#include "workspace/midieditor/MidiEventsWindow.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

namespace
{
// Installs itself as the process launcher for as long as it lives and records each request instead
// of opening anything. It returns true so the commands take the success path. Its destructor
// leaves no launcher installed; it does not put back one that was there before.
struct RecordingLauncher final : Launcher
{
    RecordingLauncher() { setLauncher (this); }
    ~RecordingLauncher() override { setLauncher (nullptr); }

    bool openUrl (const juce::String& url) override
    {
        urls.add (url);
        return true;
    }
    bool openDocument (const juce::File& document) override
    {
        documents.add (document.getFullPathName());
        return true;
    }

    // Kept in call order. Documents are stored as full path names, so tests compare them against
    // File::getFullPathName.
    juce::StringArray urls, documents;
};

// Notes every command the command manager carries out.
struct InvokedCommands final : juce::ApplicationCommandManagerListener
{
    // Listens on the global commandManager only while in scope. The destructor removes it so that
    // no listener outlives the test body.
    InvokedCommands() { commandManager->addListener (this); }
    ~InvokedCommands() override { commandManager->removeListener (this); }

    // Duplicates are kept in arrival order, so a key that fired a command twice, or fired two
    // commands, fails the single-id comparison in the key test.
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        ids.add (info.commandID);
    }
    // Changes to the command list do not matter here; only invocations are recorded.
    void applicationCommandListChanged() override {}

    juce::Array<juce::CommandID> ids;
};

// Ends each modal window that a command runs (the graph document's file choosers, the
// preferences, the MIDI chunk editor), noting what it was.
struct ModalCloser final : juce::Timer
{
    // Polls every 50 ms. It only fires while the test pumps the message loop, so a modal window is
    // closed on the first tick after it appears.
    ModalCloser() { startTimer (50); }

    void timerCallback() override
    {
        // At most one modal component is ended per tick; a window opened by the one just closed is
        // ended on a later tick.
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr)
            return;

        // Known dialog types get fixed labels. Any other modal window is recorded by its component
        // name, which is where entries such as "Remote Control" and "Closing document..." in the
        // key test come from.
        if (dynamic_cast<juce::FileChooserDialogBox*> (modal) != nullptr)
            seen.add ("file chooser");
        else if (dynamic_cast<PreferencesWindow*> (modal) != nullptr)
            seen.add ("preferences");
        else if (dynamic_cast<MidiEventsWindow*> (modal) != nullptr)
            seen.add ("midi chunk editor");
        else
            seen.add (modal->getName());
        // Result 0 is the value the key test relies on to cancel the save prompt that Open raises.
        modal->exitModalState (0);
    }

    // Appended in the order the windows were closed, so a joined string checks both which windows
    // ran and their order.
    juce::StringArray seen;
};

// Each test gets a freshly generated library and a newly started main window, so ticks and
// settings changed by one test are not seen by the next.
class Commands : public testing::Test
{
protected:
    // The library has to exist before start() so that the window opens over it.
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
    }

    MainHostWindow& window() { return driver.window(); }

    // The items of one menu: names, "|" for a separator, "*" after a ticked one.
    juce::StringArray menuItems (int index)
    {
        // The tick marker is appended to the item text, which is why callers look for both "name"
        // and "name*".
        juce::StringArray items;
        // The menu name is passed empty; the window picks the menu by index alone, and indices
        // outside 0 to 5 give an empty menu.
        const auto menu = window().getMenuForIndex (index, {});
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("|") : item.text + (item.isTicked ? "*" : ""));
        }
        return items;
    }

    // Reads the flags freshly from getCommandInfo each time, so it reflects the current state
    // rather than a menu built earlier.
    bool ticked (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        window().getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    }

    // Loads the first generated track's audio and opens its light show in the song editor. It then
    // waits for the overview thumbnail to load fully, because the editor's objects and play head
    // are only usable after that. The extra 100 ms pump lets the remaining posted work finish.
    void editFirstLightShow()
    {
        const auto& track = driver.library().tracks.front();
        Timeline::loadAudioFile (track.id);
        window().switchView (MainHostWindow::songEditorView, track.lightShowId);
        ASSERT_TRUE (
            driver.pumpUntil ([] { return timelineInstance->waveEditor->overview.getThumbnail().isFullyLoaded(); }));
        driver.pump (100);
    }

    // Owns the main window. It is torn down together with the fixture at the end of each test.
    WindowDriver driver;
};

// One expected row per command: its short name, its single default key (or none) and the title of
// the menu bar menu that lists it.
struct CommandCase
{
    juce::CommandID id;
    const char* name;
    juce::KeyPress key; // none: no default key
    const char* menu;   // "": in no menu
};

// A default-constructed KeyPress is not valid, which is how a row says the command has no default
// key.
const juce::KeyPress none;
// The character is used as the key code exactly as given, lower case here, so it has to match the
// KeyPress the window registers.
juce::KeyPress ctrl (char c)
{
    return juce::KeyPress (c, juce::ModifierKeys::ctrlModifier, 0);
}
juce::KeyPress shift (char c)
{
    return juce::KeyPress (c, juce::ModifierKeys::shiftModifier, 0);
}
juce::KeyPress bare (char c)
{
    return juce::KeyPress (c, 0, 0);
}

// Listed by id, not by registration order; getAllCommands order is checked separately. Open, Save
// and Cut appear in no menu and are reached by key only.
const CommandCase commandCases[] = {
    {0x30000, "Open...", ctrl ('o'), ""},
    {0x30001, "Save", ctrl ('s'), ""},
    {0x30003, "Import tracks...", ctrl ('i'), "Tracks"},
    {0x30004, "Preferences...", shift ('a'), "File"},
    {0x30005, "About...", none, "Help"},
    {0x30006, "Follow playback", shift ('f'), "View"},
    {0x30007, "Lighting design...", shift ('d'), "View"},
    {0x30008, "Backup shows...", none, "File"},
    {0x30009, "Restore from backup...", none, "File"},
    {0x3000a, "Delete selected tracks...", none, "Tracks"},
    {0x3000b, "Check for updates...", none, "Help"},
    {0x3000c, "New show...", none, "Shows"},
    {0x3000d, "Delete selected show...", none, "Shows"},
    {0x3000e, "Copy show...", none, "Shows"},
    {0x3000f, "Rename selected show...", none, "Shows"},
    {0x30010, "Exit", none, "File"},
    {0x30011, "Read user manual...", none, "Help"},
    {0x30012, "Export lightshow to MIDI file...", none, "File"},
    {0x30013, "MIDI chunk editor...", shift ('m'), "View"},
    {0x30014, "Lyrics quick import...", ctrl ('l'), "Tracks"},
    {0x30015, "Undo", ctrl ('z'), "Edit"},
    {0x30016, "Redo", ctrl ('y'), "Edit"},
    {0x30017, "Cut", ctrl ('x'), ""},
    {0x30018, "Copy", ctrl ('c'), "Edit"},
    {0x30019, "Paste", ctrl ('v'), "Edit"},
    {0x3001a, "Delete selected songs from show...", none, "Shows"},
    {0x3001b, "Select All", ctrl ('a'), "Edit"},
    {0x3001e, "Set start time", bare ('s'), "Edit"},
    {0x3001f, "Set end time", bare ('e'), "Edit"},
    {0x30020, "Auto zoom", shift ('z'), "View"},
    {0x30021, "Library panel...", shift ('l'), "View"},
    {0x30022, "Remote control...", shift ('r'), "View"},
    {0x30023, "Move selected tracks...", none, "Tracks"},
    {0x30026, "Show bank names in cues", shift ('b'), "View"},
    {0x30027, "Reset all tips...", none, "Help"},
};
} // namespace

TEST_F (Commands, EachCommandHasItsNameKeyAndMenuAndIsRegisteredInItsOrder)
{
    // Every menu index used in these tests depends on this fixed order of menu titles.
    const auto menuNames = window().getMenuBarNames();
    ASSERT_EQ (menuNames, juce::StringArray ({"File", "Edit", "Tracks", "Shows", "View", "Help"}));

    for (auto& c : commandCases)
    {
        SCOPED_TRACE (c.name);
        juce::ApplicationCommandInfo info (c.id);
        window().getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.categoryName, "General");
        // Every command is enabled in the started window with its generated library, not only the
        // ones a test later invokes.
        EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isDisabled), 0);

        if (c.key.isValid())
        {
            ASSERT_EQ (info.defaultKeypresses.size(), 1);
            EXPECT_EQ (info.defaultKeypresses[0], c.key);
            // Checks the mapping in the command manager itself, not just the key the window
            // declares in the command's info.
            EXPECT_EQ (commandManager->getKeyMappings()->findCommandForKeyPress (c.key), c.id);
        }
        else
        {
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
        }

        // Every menu is scanned and a later match overwrites an earlier one, so an empty result
        // means the name was found in no menu.
        juce::String foundIn;
        for (int m = 0; m < menuNames.size(); ++m)
            if (menuItems (m).contains (c.name) || menuItems (m).contains (juce::String (c.name) + "*"))
                foundIn = menuNames[m];
        EXPECT_EQ (foundIn, c.menu);
    }

    juce::Array<juce::CommandID> order;
    // Registration order matters because the first command registered with a key owns it in the
    // key mappings.
    window().getAllCommands (order);
    const juce::Array<juce::CommandID> expected = {
        0x30000, 0x30001, 0x30015, 0x30016, 0x3001b, 0x30017, 0x30018, 0x30019, 0x3001e, 0x3001f, 0x30003, 0x30014,
        0x30010, 0x30006, 0x30007, 0x30013, 0x30004, 0x30008, 0x30009, 0x30012, 0x30005, 0x30011, 0x3000b, 0x3000a,
        0x30023, 0x3000c, 0x3001a, 0x3000d, 0x3000e, 0x3000f, 0x30020, 0x30026, 0x30021, 0x30022, 0x30027};
    EXPECT_EQ (order, expected);
    // 35 is the number of rows in commandCases. The ids 0x30002, 0x3001c, 0x3001d, 0x30024 and
    // 0x30025 are not registered.
    EXPECT_EQ (commandManager->getNumCommands(), 35);

    // Registered first, "Cut" owns Ctrl+X; "Exit" is reached from its menu only.
    EXPECT_EQ (commandManager->getKeyMappings()->findCommandForKeyPress (ctrl ('x')), CommandIds::cut);
}

TEST_F (Commands, MenusHoldTheirItemsAndSeparatorsAndNeverOpenSaveOrCut)
{
    // Set before the menu is built so the View menu shows "Show bank names in cues" ticked.
    showBankNamesSetting = true;
    EXPECT_EQ (menuItems (0), juce::StringArray ({"Preferences...", "|", "Backup shows...", "Restore from backup...",
                                                  "|", "Export lightshow to MIDI file...", "|", "Exit"}));
    EXPECT_EQ (menuItems (1), juce::StringArray ({"Undo", "Redo", "|", "Select All", "Copy", "Paste", "Set start time",
                                                  "Set end time"}));
    EXPECT_EQ (menuItems (2), juce::StringArray ({"Import tracks...", "Lyrics quick import...", "|",
                                                  "Move selected tracks...", "Delete selected tracks..."}));
    EXPECT_EQ (menuItems (3), juce::StringArray ({"New show...", "Rename selected show...", "Copy show...", "|",
                                                  "Delete selected songs from show...", "Delete selected show..."}));
    // Compared as joined strings because one element depends on the follow-playback state at
    // start-up, which is read here rather than assumed. "Library panel..." is ticked because the
    // panel is shown at start.
    EXPECT_EQ (
        menuItems (4).joinIntoString (","),
        // The timer's first tick opened the lighting controller's window.
        juce::StringArray ({"Library panel...*", "Lighting design...*", "MIDI chunk editor...", "Remote control...",
                            "|", Timeline::isFollowPlayback() ? "Follow playback*" : "Follow playback", "Auto zoom",
                            "Show bank names in cues*"})
            .joinIntoString (","));
    EXPECT_EQ (menuItems (5),
               juce::StringArray ({"Check for updates...", "Read user manual...", "Reset all tips...", "About..."}));
    // Indices past the last menu, and negative ones, give an empty menu rather than failing.
    EXPECT_TRUE (menuItems (6).isEmpty());
    EXPECT_TRUE (menuItems (-1).isEmpty());

    // The ticks are read each time a menu is built.
    window().toggleLibraryPanel();
    EXPECT_EQ (menuItems (4)[0], "Library panel...");
}

TEST_F (Commands, EveryMenuOpensFromTheMenuBar)
{
    // The window's menu bar has to be a MenuBarComponent for showMenu to be driven directly.
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (window().getMenuBarComponent());
    ASSERT_NE (bar, nullptr);
    driver.snapshot (window(), "menu-bar");

    // The menu's own window on the desktop, while one is open.
    auto openMenuWindow = []() -> juce::Component*
    {
        // The popup window's class is internal to the library, so it is found among the desktop
        // components by the type name the compiler reports.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); juce::String (typeid (*c).name()).contains ("MenuWindow"))
                return c;
        return nullptr;
    };

    const auto names = window().getMenuBarNames();
    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        bar->showMenu (i);
        // The test waits until the popup is actually showing on the desktop before it measures it.
        ASSERT_TRUE (driver.pumpUntil ([&] { return openMenuWindow() != nullptr && openMenuWindow()->isShowing(); }));
        // A SafePointer, so the checks below see null if the popup is deleted while messages are
        // pumped.
        juce::Component::SafePointer<juce::Component> popup (openMenuWindow());
        ASSERT_NE (popup, nullptr);
        // Every item of the menu is a row of its window.
        const int rows = window().getMenuForIndex (i, names[i]).getNumItems();
        // 12 pixels per item is only a lower bound. getNumItems counts separators as well as named
        // items.
        EXPECT_GT (popup->getHeight(), rows * 12);
        driver.snapshot (*popup, "menu-" + names[i]);

        // Waiting until the popup has gone keeps the next showMenu from finding this menu's
        // window.
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (driver.pumpUntil ([&] { return openMenuWindow() == nullptr; }));
    }
}

TEST_F (Commands, AnUnknownCommandIsNotPerformedAndCutChangesNothing)
{
    // The track count from an empty search is used only as a before-and-after measure.
    const auto tracksBefore = KeDatabase::getInstance()->searchAudioFiles ({}).size();
    driver.dialogs().clear();

    // 0x30002 and 0x30028 lie in the command id range but are not registered, so perform refuses
    // them.
    EXPECT_FALSE (window().perform (juce::ApplicationCommandTarget::InvocationInfo (0x30002)));
    EXPECT_FALSE (window().perform (juce::ApplicationCommandTarget::InvocationInfo (0x30028)));
    // Cut is accepted, yet it shows no box, deletes no track, does not quit and keeps the content
    // panel.
    EXPECT_TRUE (window().perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIds::cut)));

    EXPECT_TRUE (driver.dialogs().shown().empty()) << driver.dialogs().titles().joinIntoString (", ");
    EXPECT_EQ (KeDatabase::getInstance()->searchAudioFiles ({}).size(), tracksBefore);
    EXPECT_FALSE (appQuitting.load());
    EXPECT_NE (window().getContentPanel(), nullptr);
}

TEST_F (Commands, TogglesShowTheirCurrentStateAndTwiceRestoreTheSetting)
{
    auto& settings = userSettings();
    // The starting values are read instead of assumed, so the test holds whichever way the
    // generated settings start.
    const bool bankNames = showBankNamesSetting;
    const bool autoZoom = settings.getBoolValue ("autoZoom", false);

    ASSERT_TRUE (driver.invokeCommand (CommandIds::showBankNames));
    EXPECT_EQ (ticked (CommandIds::showBankNames), !bankNames);
    // The default passed is the opposite of the expected value, so a key that was never written
    // fails the check.
    EXPECT_EQ (settings.getBoolValue ("showBankNames", bankNames), !bankNames);
    ASSERT_TRUE (driver.invokeCommand (CommandIds::showBankNames));
    EXPECT_EQ (ticked (CommandIds::showBankNames), bankNames);
    EXPECT_EQ (settings.getBoolValue ("showBankNames", !bankNames), bankNames);

    ASSERT_TRUE (driver.invokeCommand (CommandIds::autoZoom));
    EXPECT_EQ (ticked (CommandIds::autoZoom), !autoZoom);
    // Besides the stored setting, the process-wide value SetPlayer reads is flipped as well.
    EXPECT_EQ (SetPlayer::getAutoZoom(), !autoZoom);
    ASSERT_TRUE (driver.invokeCommand (CommandIds::autoZoom));
    // Two invocations leave the stored value where it started.
    EXPECT_EQ (settings.getBoolValue ("autoZoom", !autoZoom), autoZoom);

    // The library panel is shown at start, so its toggle begins ticked.
    EXPECT_TRUE (ticked (CommandIds::libraryPanel));
    ASSERT_TRUE (driver.invokeCommand (CommandIds::libraryPanel));
    EXPECT_FALSE (ticked (CommandIds::libraryPanel));
    EXPECT_FALSE (window().getContentPanel()->getHorPanel()->isLibraryPanelShown());

    EXPECT_EQ (ticked (CommandIds::followPlayback), Timeline::isFollowPlayback());
    const bool follow = Timeline::isFollowPlayback();
    ASSERT_TRUE (driver.invokeCommand (CommandIds::followPlayback));
    EXPECT_EQ (ticked (CommandIds::followPlayback), !follow);
}

TEST_F (Commands, AboutBoxCheckForUpdatesAndTheManualGoWhereTheyShould)
{
    // Installed before any command runs, so check-for-updates and the manual are recorded instead
    // of being opened.
    RecordingLauncher launcher;
    driver.dialogs().clear();

    ASSERT_TRUE (driver.invokeCommand (CommandIds::about));
    ASSERT_EQ (driver.dialogs().shown().size(), 1u);
    const auto about = driver.dialogs().shown().back();
    EXPECT_EQ (about.title, "Kestrune Setlist V1.9.5");
    EXPECT_EQ (about.message, "Copyright (c) Kestrune. All rights reserved.");
    EXPECT_EQ (about.icon, Dialogs::Icon::none);

    ASSERT_TRUE (driver.invokeCommand (CommandIds::checkForUpdates));
    // Exactly one URL is opened, and it is the window's download page constant.
    EXPECT_EQ (launcher.urls, juce::StringArray (MainHostWindow::downloadPageUrl));
    EXPECT_TRUE (juce::String (MainHostWindow::downloadPageUrl).startsWith ("https://"));

    // No manual beside the program: the box, and nothing launched.
    ASSERT_TRUE (driver.invokeCommand (CommandIds::readUserManual));
    EXPECT_TRUE (launcher.documents.isEmpty());
    EXPECT_EQ (driver.dialogs().shown().back().title, "Manual not found!");
    EXPECT_EQ (driver.dialogs().shown().back().message,
               "Failed to open the user manual.\nPlease reinstall Kestrune Setlist");

    // An empty file at that relative path beside the executable is enough; only its existence is
    // checked.
    const auto manual = driver.executableFolder().getChildFile ("Documentation/Kestrune.pdf");
    ASSERT_TRUE (manual.create().wasOk());
    // Cleared so the second manual attempt is seen to show no box at all.
    driver.dialogs().clear();
    ASSERT_TRUE (driver.invokeCommand (CommandIds::readUserManual));
    EXPECT_EQ (launcher.documents, juce::StringArray (manual.getFullPathName()));
    EXPECT_TRUE (driver.dialogs().shown().empty());
}

TEST_F (Commands, ChosenPluginTypeIsFoundOnlyForItsMenuIds)
{
    juce::PopupMenu menu;
    window().addPluginsToMenu (menu);
    // n is the number of plugin items; ids 1 to n stand for those items in menu order.
    const int n = menu.getNumItems();
    ASSERT_GT (n, 0);

    // A second, separate id range starts at this value.
    constexpr int base = 0x324503f4;
    // Id 0 and id n + 1 map to no type, so the first range is exactly 1 to n.
    EXPECT_EQ (window().getChosenType (0), nullptr);
    ASSERT_NE (window().getChosenType (1), nullptr);
    ASSERT_NE (window().getChosenType (n), nullptr);
    // Advanced n times, so getItem is the last plugin item; its text must equal the name of the
    // type chosen for id n.
    juce::PopupMenu::MenuItemIterator it (menu);
    for (int i = 0; i < n; ++i)
        it.next();
    EXPECT_EQ (window().getChosenType (n)->name, it.getItem().text);
    EXPECT_EQ (window().getChosenType (n + 1), nullptr);
    EXPECT_EQ (window().getChosenType (base - 1), nullptr);

    int known = 0;
    // Counts the consecutive ids from base that resolve to a type, stopping at the first one that
    // does not.
    while (window().getChosenType (base + known) != nullptr)
        ++known;
    EXPECT_EQ (window().getChosenType (base + known), nullptr);
    // The smallest int also resolves to nothing instead of wrapping around into either range.
    EXPECT_EQ (window().getChosenType (std::numeric_limits<int>::min()), nullptr);
}

TEST_F (Commands, EveryKeyReachesItsCommandThroughTheWindowsPeer)
{
    editFirstLightShow();
    auto& editor = *timelineInstance->waveEditor;
    auto& dialogs = driver.dialogs();
    // Declared after the editor reference and so destroyed first: the listener is removed and the
    // timer stopped before the fixture tears down the window.
    InvokedCommands invoked;
    ModalCloser modals;

    // Each press starts from an empty record, and the single-element array requires exactly that
    // one command and no other.
    auto press = [&] (juce::KeyPress key, juce::CommandID expected)
    {
        SCOPED_TRACE (key.getTextDescription().toStdString());
        invoked.ids.clear();
        driver.pressKey (key);
        // A key's command is invoked by a message the key press posts.
        pumpPostedMessages();
        EXPECT_EQ (invoked.ids, juce::Array<juce::CommandID> (expected));
    };

    // Edit: select all, copy, paste at the play head as one undo step, undo and redo it.
    const int objectsBefore = editor.objects.size();
    press (ctrl ('a'), CommandIds::selectAll);
    EXPECT_EQ (editor.selection.size(), objectsBefore);
    press (ctrl ('c'), CommandIds::copy);
    EXPECT_FALSE (window().copiedCues.empty());
    // The paste lands at this play head position.
    editor.playPosition = 1.0;
    press (ctrl ('v'), CommandIds::paste);
    const int pasted = editor.objects.size();
    EXPECT_GT (pasted, objectsBefore);
    // A single undo removes the whole paste, which shows it was recorded as one step.
    press (ctrl ('z'), CommandIds::undo);
    EXPECT_EQ (editor.objects.size(), objectsBefore);
    press (ctrl ('y'), CommandIds::redo);
    EXPECT_EQ (editor.objects.size(), pasted);

    dialogs.clear();
    // Cut is also a no-op when invoked by its key: no objects change and no box appears.
    press (ctrl ('x'), CommandIds::cut);
    EXPECT_EQ (editor.objects.size(), pasted);
    EXPECT_TRUE (dialogs.shown().empty());

    // The trims at the play head.
    editor.playPosition = 2.0;
    press (bare ('s'), CommandIds::setStartTime);
    EXPECT_DOUBLE_EQ (editor.window.trimStart, 2.0);
    editor.playPosition = 1.0;
    press (bare ('e'), CommandIds::setEndTime);
    // trimEnd is measured back from the end of the file. The end is taken 1.0 s after the 2.0 s
    // trim start, at track time 3.0, so trimEnd is fileLength - 3.0.
    EXPECT_NEAR (editor.window.trimEnd, editor.window.fileLength - 3.0, 1e-4);

    // Every alert is answered with 0 from here on, so the lyrics prompt closes at once while its
    // title is still recorded.
    dialogs.answerAlert ([] (Dialogs::AlertRequest&) { return 0; });
    press (ctrl ('l'), CommandIds::lyricsQuickImport);
    EXPECT_EQ (dialogs.shown().back().title, "Import lyrics:");

    press (ctrl ('i'), CommandIds::importTracks);
    // The import chooser goes through the scripted dialogs, not through a modal window, so
    // ModalCloser does not record it.
    EXPECT_EQ (dialogs.shown().back().title, "Choose an audio file...");

    // The View menu's toggles and windows.
    const bool follow = Timeline::isFollowPlayback();
    press (shift ('f'), CommandIds::followPlayback);
    EXPECT_EQ (Timeline::isFollowPlayback(), !follow);

    // The timer's first tick opened the controller's window: the key closes it, then opens it.
    press (shift ('d'), CommandIds::lightingDesign);
    EXPECT_EQ (lightingEditorWindow, nullptr);
    press (shift ('d'), CommandIds::lightingDesign);
    EXPECT_NE (lightingEditorWindow, nullptr);
    // The controller's window took the keyboard focus; the user comes back to the main window.
    window().toFront (true);
    driver.pump (50);

    const bool bankNames = showBankNamesSetting;
    press (shift ('b'), CommandIds::showBankNames);
    EXPECT_EQ (showBankNamesSetting, !bankNames);

    const bool autoZoom = userSettings().getBoolValue ("autoZoom", false);
    press (shift ('z'), CommandIds::autoZoom);
    EXPECT_EQ (userSettings().getBoolValue ("autoZoom", false), !autoZoom);

    // The remote control opens a modal window that the closer records by its component name; it is
    // the first entry in seen.
    press (shift ('r'), CommandIds::remoteControl);

    press (shift ('l'), CommandIds::libraryPanel);
    // The panel was shown before this press, so the key hides it.
    EXPECT_FALSE (window().getContentPanel()->getHorPanel()->isLibraryPanelShown());

    // The modal windows, each ended by the closer once it runs. The graph document has changed
    // since start-up, so Open first asks whether to save it, and ending that box cancels.
    press (shift ('m'), CommandIds::midiChunkEditor);
    press (shift ('a'), CommandIds::preferences);
    press (ctrl ('o'), CommandIds::open);
    press (ctrl ('s'), CommandIds::save);
    // Open's save question is ended with result 0, which cancels, so Open shows no chooser; the
    // file chooser in the list comes from Save.
    EXPECT_EQ (modals.seen.joinIntoString (", "),
               "Remote Control, midi chunk editor, preferences, Closing document..., file chooser");

    driver.snapshot (window(), "after-keys");
}

TEST_F (Commands, ExitEndsAsTheCloseButtonDoesAndLaterCommandsDoNothing)
{
    // Exit sets the quitting flag and removes the content panel, just as closing the window does.
    ASSERT_TRUE (driver.invokeCommand (CommandIds::exitProgram));
    EXPECT_TRUE (appQuitting.load());
    EXPECT_EQ (window().getContentPanel(), nullptr);

    // The menu bar may still ask for ticks, and a queued command may still arrive.
    driver.dialogs().clear();
    for (auto id : {CommandIds::followPlayback, CommandIds::libraryPanel, CommandIds::autoZoom})
        EXPECT_FALSE (ticked (id));
    // The command is still accepted, so a queued invocation is not treated as unknown, but it
    // shows nothing.
    EXPECT_TRUE (window().perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIds::about)));
    EXPECT_TRUE (driver.dialogs().shown().empty());
}
