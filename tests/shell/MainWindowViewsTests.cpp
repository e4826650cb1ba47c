// The main window's panes and view operations, driven through the whole window over the
// generated library.
#include "StandingPlayer.h"
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/LightingHost.h"
#include "engine/PluginWindow.h"
#include "settings/Settings.h"
#include "shell/HorPanel.h"
#include "shell/MainHostWindow.h"
#include "shell/RightPanel.h"
#include "shell/VertPanel.h"
#include "workspace/library/LightShowList.h"
#include "workspace/library/Tips.h"
#include "workspace/show/ShowEngine.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own WindowDriver, which generates the library and starts the program before
// the test body runs, so every test begins with the whole main window open over the same generated
// tracks.
class MainWindowViews : public testing::Test
{
protected:
    void SetUp() override
    {
        // The library is generated before the program starts so that start-up finds tracks; the
        // first test checks that no "Track library is empty" dialog appeared.
        driver.generateLibrary();
        driver.start();
    }

    // The accessors walk the live panel tree on each call, so they always return the panes that
    // exist now, even after the window rebuilds a layout.
    VertPanel& content() { return driver.content(); }
    HorPanel& upper() { return *content().getHorPanel(); }
    RightPanel& views() { return *upper().getRightPanel(); }
    // Read through the global timelineInstance rather than as a child of the content, because the
    // timeline can be moved under another parent, as the hidden-timeline test does.
    Timeline& timeline() { return *timelineInstance; }

    WindowDriver driver;
};

// What a view switch may change: which panes are seen and where they are.
struct PaneState
{
    // Each rectangle is in its parent's coordinates; library holds the bounds of the upper panel's
    // resizer bar, which marks where the library pane ends, not the library pane itself.
    juce::Rectangle<int> upper, timeline, library, right;
    // timelineShown is true only when the timeline is visible and its parent is the content panel,
    // so a timeline moved under another component counts as not shown.
    bool timelineShown, timelineBarShown, libraryBarShown;

    // Every field takes part, so EXPECT_EQ on two states fails if any pane moved, resized, or
    // changed whether it or a bar is seen.
    bool operator== (const PaneState& o) const
    {
        return upper == o.upper && timeline == o.timeline && library == o.library && right == o.right &&
               timelineShown == o.timelineShown && timelineBarShown == o.timelineBarShown &&
               libraryBarShown == o.libraryBarShown;
    }
};

// Reads timelineInstance directly, so it can only be called once the program has started and
// created the timeline.
PaneState paneState (VertPanel& content)
{
    auto& upper = *content.getHorPanel();
    return {upper.getBounds(),
            timelineInstance->getBounds(),
            upper.getResizerBar()->getBounds(),
            upper.getRightPanel()->getBounds(),
            timelineInstance->isVisible() && timelineInstance->getParentComponent() == &content,
            content.getResizerBar()->isVisible(),
            upper.getResizerBar()->isVisible()};
}

// Compared whole against the dialog's message, so a single changed character in the program's tip
// makes the grid-mode test fail.
const juce::String gridModeTipText =
    "Click the 'Grid Mode' button to display your show's contents as a grid of buttons. This mode is perfect for "
    "shows where you prefer to play songs in a random order. Toggle the button off to display an ordered setlist "
    "of songs.";
} // namespace

TEST_F (MainWindowViews, StartsOverTheGeneratedLibraryWithTheLightingControllerRunning)
{
    // The titles are joined into the failure message so that any unexpected dialog shows up by
    // name.
    EXPECT_FALSE (driver.dialogs().titles().contains ("Track library is empty"))
        << driver.dialogs().titles().joinIntoString (", ");
    // The tracks and their click tracks.
    EXPECT_EQ (KeDatabase::getInstance()->searchAudioFiles ({}).size(), 2 * driver.library().tracks.size());
    EXPECT_NE (lightingControlTable, nullptr);

    // The default driver starts with no audio device; the JACK test asks for one by passing
    // WindowDriver::Audio::jack.
    EXPECT_EQ (driver.window().getDeviceManager().getCurrentAudioDevice(), nullptr);
}

TEST_F (MainWindowViews, TheLightingControllersWindowOpensBesideTheMainWindowShowingItsShowLastPresetAndLight)
{
    // Skipped unless the environment variable is set, since without the daemon no light output
    // line can appear.
    if (std::getenv ("KE_OLA_PORT") == nullptr)
        GTEST_SKIP() << "needs the OLA daemon that the test command starts";
    ASSERT_NE (lightingEditorWindow, nullptr);
    auto& lighting = *lightingEditorWindow;
    const auto main = driver.window().getScreenBounds();
    // The display is the one holding the main window, so the check holds on whichever screen the
    // window opened.
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (main)->userArea;
    EXPECT_FALSE (lighting.getScreenBounds().intersects (main))
        << lighting.getScreenBounds().toString() << " over " << main.toString();
    EXPECT_TRUE (screen.contains (lighting.getScreenBounds())) << lighting.getScreenBounds().toString();
    EXPECT_FALSE (lighting.isGenericEditor());

    using TextFunction = const char* (*)();
    // The text function is looked up by name and cast to one returning const char*; a null result
    // means the lookup failed, so it is asserted before any call.
    auto editorText = (TextFunction)WindowDriver::standInFunction ("keStandInEditorText");
    ASSERT_NE (editorText, nullptr);
    // Waits until the editor has written its output line before the whole text is compared, since
    // the editor fills its text after it opens.
    EXPECT_TRUE (driver.pumpUntil ([&] { return juce::String (editorText()).contains ("Light output"); }))
        << editorText();
    EXPECT_EQ (juce::String (editorText()), "Kestrune Active (stand-in)\nShow: Club Night\nLast preset: none yet\n"
                                            "Light output: universe 1 through OLA\n"
                                            "Levels 1-12: 0 0 0 0 0 0 0 0 0 0 0 0\n");

    // As a cue fires it, the bars follow the fade: the back light on channel 4 rises to Amber.
    lightingControlTable->triggerPreset ("Front Wash", "Red", 0.0f);
    // The third argument is the fade in seconds, shown in the text as "fade 1.00 s"; the first
    // preset has a zero fade, so its levels appear at once.
    lightingControlTable->triggerPreset ("Back Light", "Amber", 1.0f);
    // Collects each distinct levels string seen while pumping, so the fade's intermediate steps
    // can be counted afterwards.
    juce::StringArray levelsSeen;
    EXPECT_TRUE (driver.pumpUntil (
        [&]
        {
            // fromFirstOccurrenceOf gives an empty string while the prefix is missing, so
            // startsWith fails and pumping goes on.
            const auto levels = juce::String (editorText()).fromFirstOccurrenceOf ("Levels 1-12: ", false, false);
            levelsSeen.addIfNotAlreadyThere (levels.trim());
            // The trailing space makes the fourth value match only exactly 150, not a longer
            // number that begins with 150.
            return levels.startsWith ("255 0 0 150 ");
        }))
        << editorText();
    // After the two triggers, "Last preset" lists only the later one with its fade.
    EXPECT_EQ (juce::String (editorText()), "Kestrune Active (stand-in)\nShow: Club Night\nLast preset:\n"
                                            "  Back Light: Amber\n  fade 1.00 s\n"
                                            "Light output: universe 1 through OLA\n"
                                            "Levels 1-12: 255 0 0 150 0 0 0 0 0 0 0 0\n");
    // Counts the frames caught mid-fade, where channel 4 was strictly between 0 and 150.
    int between = 0;
    for (auto& levels : levelsSeen)
    {
        // Token index 3 is the fourth level, channel 4; for "255 0 0 75 0 ..." it gives 75, which
        // is counted, while an empty entry gives an empty token that reads as 0 and is not
        // counted.
        const int backLight = juce::StringArray::fromTokens (levels, " ", "")[3].getIntValue();
        between += (backLight > 0 && backLight < 150) ? 1 : 0;
    }
    // At least three distinct mid-fade values are required, so a jump straight to 150 fails the
    // test.
    EXPECT_GE (between, 3) << levelsSeen.joinIntoString (" | ");
    // The snapshot covers the union of both windows, so it shows them side by side.
    driver.snapshotOfScreen (main.getUnion (lighting.getScreenBounds()), "lighting-window");
}

// With no daemon where the controller looks for it.
class MainWindowWithoutOla : public MainWindowViews
{
protected:
    void SetUp() override
    {
        // Set with overwrite before the base SetUp, so the value is already in the environment
        // when driver.start() launches the program.
        setenv ("KE_OLA_PORT", "1", 1);
        MainWindowViews::SetUp();
    }
};

TEST_F (MainWindowWithoutOla, TheLightingControllersWindowSaysThatNoLightGoesOutAndStillShowsTheLevels)
{
    ASSERT_NE (lightingEditorWindow, nullptr);
    using TextFunction = const char* (*)();
    auto editorText = (TextFunction)WindowDriver::standInFunction ("keStandInEditorText");
    ASSERT_NE (editorText, nullptr);

    // A zero fade, so the levels reach their final values without intermediate steps.
    lightingControlTable->triggerPreset ("Front Wash", "Blue", 0.0f);
    EXPECT_TRUE (driver.pumpUntil ([&] { return juce::String (editorText()).contains ("0 0 255 0"); })) << editorText();
    EXPECT_EQ (juce::String (editorText()), "Kestrune Active (stand-in)\nShow: Club Night\nLast preset:\n"
                                            "  Front Wash: Blue\n  fade 0.00 s\n"
                                            "No light output: OLA is not running\n"
                                            "Levels 1-12: 0 0 255 0 0 0 0 0 0 0 0 0\n");
}

TEST (MainWindowOnJack, StartsOnTheAudioDeviceItsSettingsName)
{
    if (std::getenv ("KE_JACK_RUNNING") == nullptr)
        GTEST_SKIP() << "needs the JACK dummy server that the test command starts";

    // A plain TEST that builds its own driver asking for JACK audio and does not generate a
    // library, since only the device and the port names are checked.
    WindowDriver driver (WindowDriver::Audio::jack);
    driver.start();
    auto* device = driver.window().getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    // The test command's server is the one the program's run script starts without a sound
    // card: the click track's outputs 3-4 are there beside the backing track's 1-2.
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 4);

    // Patchbays show the program by its own name.
    juce::ChildProcess ports;
    // A failed start means jack_lsp could not be run, so the port check below would mean nothing.
    ASSERT_TRUE (ports.start ("jack_lsp"));
    const auto listed = ports.readAllProcessOutput();
    // The leading newline anchors the client name to the start of a listed line.
    EXPECT_TRUE (listed.contains ("\nKestrune Setlist:")) << listed;
}

TEST_F (MainWindowViews, PanesShareTheWindowInTheirProportionsWithSixPixelBars)
{
    auto area = content().getLocalBounds();
    // A content height over 300 keeps the 6-pixel tolerances small next to the panes.
    ASSERT_GT (area.getHeight(), 300);

    // Top to bottom: the upper panes near 60%, a 6-pixel bar, the timeline in the rest.
    EXPECT_EQ (upper().getY(), 0);
    // Within 6 pixels of 60%: for a content height of 1000, any upper height from 594 to 606
    // passes.
    EXPECT_NEAR (upper().getHeight(), area.getHeight() * 0.6, 6.0);
    EXPECT_EQ (content().getResizerBar()->getBounds(),
               juce::Rectangle<int> (0, upper().getBottom(), area.getWidth(), 6));
    EXPECT_EQ (timeline().getBounds(), area.withTop (upper().getBottom() + 6));

    // Left to right: the library's place near 25%, a 6-pixel bar, the views in the rest.
    auto* bar = upper().getResizerBar();
    // The bar's x is in the upper panel's coordinates, so it is compared with a quarter of that
    // panel's width.
    EXPECT_NEAR (bar->getX(), upper().getWidth() * 0.25, 6.0);
    EXPECT_EQ (bar->getWidth(), 6);
    // The views run from the bar's right edge to the upper panel's right edge, with no gap after
    // the bar.
    EXPECT_EQ (views().getBounds(), upper().getLocalBounds().withLeft (bar->getRight()));

    EXPECT_FALSE (upper().getGraphComponent()->isVisible());
    // The wave editor is inset by 4 pixels on every side of the timeline.
    EXPECT_EQ (timeline().waveEditor->getBounds(), timeline().getLocalBounds().reduced (4));

    driver.snapshot (content(), "start");
}

TEST_F (MainWindowViews, DraggingTheBarsMovesThePaneBorders)
{
    auto* timelineBar = content().getResizerBar();
    const int upperHeight = upper().getHeight();
    // The drag starts 3 pixels into the 6-pixel bar and moves it 40 pixels up, so the upper panes
    // lose exactly 40 pixels and the timeline follows the bar.
    driver.drag (*timelineBar, {100, 3}, {100, 3 - 40});
    EXPECT_EQ (upper().getHeight(), upperHeight - 40);
    EXPECT_EQ (timeline().getY(), upper().getBottom() + 6);

    auto* libraryBar = upper().getResizerBar();
    const int rightX = views().getX();
    // Moving the library bar 30 pixels right pushes the views' left edge by the same 30.
    driver.drag (*libraryBar, {3, 50}, {3 + 30, 50});
    EXPECT_EQ (views().getX(), rightX + 30);
}

TEST_F (MainWindowViews, LoadedLightShowIsDrawnOnTheTimeline)
{
    const auto& track = driver.library().tracks.front();
    Timeline::loadAudioFile (track.id);
    Timeline::loadLightShow (track.lightShowId, true);
    auto& editor = *timeline().waveEditor;
    // Waits for the thumbnail to finish loading so the snapshots show the whole waveform.
    ASSERT_TRUE (driver.pumpUntil ([&] { return editor.overview.getThumbnail().isFullyLoaded(); }));

    // Eight cues, four memos and six count-in beats.
    EXPECT_EQ (editor.objects.size(), 18);

    driver.snapshot (content(), "light-show");
    driver.snapshot (timeline(), "timeline");
}

TEST_F (MainWindowViews, TheLightShowListsMemoPanelShowsMemosAndCountInsAsTheyFire)
{
    // The backing track stands at chosen positions: there is no audio device here.
    StandingPlayer player;
    auto& engine = timeline().waveEditor->engine;
    // The engine keeps a pointer to this local player, so it is cleared at the end of the test
    // before the player is destroyed.
    engine.setPlayer (&player);

    LightShowList::showTrack (driver.library().tracks.front().id);
    // Pumps so the list can build its memo panel before it is read.
    driver.pump (200);
    auto& memo = *lightShowListInstance->memoPanel->memoLabel;

    // The verse at 6 s counts in four beats at 120 bpm, and lasts 4 s.
    const std::pair<double, juce::String> steps[] = {
        {4.2, "4    3    2    1    \n\nVerse one: keep it quiet"},
        {5.1, "2    1    \n\nVerse one: keep it quiet"},
        {6.1, "Verse one: keep it quiet"},
        {10.1, ""},
    };
    // At 120 bpm a beat lasts 0.5 s, so the four count-in beats start at 4.0, 4.5, 5.0 and 5.5 s;
    // 4.2 falls in the first and shows all four, 5.1 falls in the third and shows "2 1", 6.1 shows
    // the memo alone, and 10.1 is past the verse's end at 10 s.
    for (const auto& [seconds, expected] : steps)
    {
        player.position = seconds;
        // The panel follows the player on a timer.
        EXPECT_TRUE (driver.pumpUntil ([&] { return memo.getText() == expected; }))
            << seconds << ": " << memo.getText();
        // The exact comparison holds because seconds is copied from the same literal.
        if (seconds == 6.1)
            driver.snapshot (content(), "memo");
    }
    engine.setPlayer (nullptr);
}

TEST_F (MainWindowViews, SetPlayerWithNoShowLoadedChangesNothing)
{
    const auto before = paneState (content());
    // Dialogs are cleared first, so any dialog the switch raises is counted.
    driver.dialogs().clear();

    driver.window().switchView (MainHostWindow::setPlayerView, -1);

    EXPECT_EQ (paneState (content()), before);
    EXPECT_TRUE (driver.dialogs().shown().empty()) << driver.dialogs().titles().joinIntoString (", ");
}

TEST_F (MainWindowViews, HiddenTimelineGivesTheViewsTheWholeHeightAndComesBackInItsPlace)
{
    const auto before = paneState (content());

    content().setTimelineVisible (false);
    EXPECT_EQ (upper().getBounds(), content().getLocalBounds());
    EXPECT_FALSE (timeline().isVisible());
    EXPECT_FALSE (content().getResizerBar()->isVisible());
    driver.snapshot (content(), "timeline-hidden");

    // The set player borrows the timeline while it is seen; showing it again takes it back.
    juce::Component borrower;
    borrower.addAndMakeVisible (timeline());
    Timeline::setSetPlayerMode (true);

    content().setTimelineVisible (true);
    // The whole state must match, including the timeline's parent being the content panel again.
    EXPECT_EQ (paneState (content()), before);
    EXPECT_FALSE (timeline().waveEditor->isSetPlayerMode());
}

TEST_F (MainWindowViews, HiddenLibraryPanelGivesTheViewsTheWholeWidthAndComesBackInItsPlace)
{
    const auto before = paneState (content());

    driver.window().toggleLibraryPanel();
    EXPECT_EQ (views().getBounds(), upper().getLocalBounds());
    EXPECT_FALSE (upper().getResizerBar()->isVisible());
    driver.snapshot (content(), "library-hidden");

    driver.window().toggleLibraryPanel();
    EXPECT_EQ (paneState (content()), before);
}

TEST_F (MainWindowViews, RefreshAllEmptiesTheTimelineAndBothPlayersAndLeavesThemNotLooping)
{
    const auto& track = driver.library().tracks.front();
    Timeline::loadAudioFile (track.id);
    Timeline::loadLightShow (track.lightShowId, true);
    const auto path = AudioFileModel (track.id).getFullPath();
    // Both players load the same track file, so refreshAll has something to clear in each.
    for (auto* player : {mainFilePlayer, clickFilePlayer})
    {
        player->preloadFile (path, 0.0, 0.0);
        player->selectFile (path, true, 0.0, 0.0);
    }
    const auto before = paneState (content());

    driver.window().refreshAll (false);

    // -1 is what getCurrentLightShowId returns once no light show is loaded.
    EXPECT_EQ (Timeline::getCurrentLightShowId(), -1);
    EXPECT_TRUE (timeline().waveEditor->objects.isEmpty());
    for (auto* player : {mainFilePlayer, clickFilePlayer})
    {
        EXPECT_FALSE (player->hasCurrentTransport());
        EXPECT_TRUE (player->getPath().isEmpty());
        EXPECT_FALSE (player->isLooping());
        EXPECT_EQ (player->getState(), 6); // loop toggled, for the listeners
    }
    // Emptying the players and timeline must leave every pane where it was.
    EXPECT_EQ (paneState (content()), before);
}

TEST_F (MainWindowViews, GridModeTipAppearsOncePerRunEvenWhenAnsweredOk)
{
    driver.dialogs().clear();

    showGridModeTipOncePerRun();
    // The second call shows nothing; since the settings key stays absent, the once-per-run rule is
    // not kept in the settings.
    showGridModeTipOncePerRun();

    ASSERT_EQ (driver.dialogs().shown().size(), 1u);
    auto& box = driver.dialogs().shown().front();
    EXPECT_EQ (box.kind, ScriptedDialogs::Kind::okCancel);
    EXPECT_EQ (box.icon, Dialogs::Icon::info);
    EXPECT_EQ (box.title, "Kestrune Setlist Tip");
    EXPECT_EQ (box.message, gridModeTipText);
    EXPECT_EQ (box.buttons, juce::StringArray ({"OK", "Don't show tip again"}));
    // Answering OK stores nothing, so the tip can come back on a later run.
    EXPECT_FALSE (userSettings().containsKey ("gridmodeTip"));
}

TEST_F (MainWindowViews, TipAnsweredOtherThanOkIsStoredUnderItsKeyAndSavedAtOnce)
{
    struct Case
    {
        const char* key;
        // The stored key gains "Tip" only when the given key lacks it: "tempo" is stored as
        // "tempoTip", while "selLightShowTip" is stored unchanged.
        const char* storedKey;
    };

    for (auto c : {Case{"tempo", "tempoTip"}, Case{"selLightShowTip", "selLightShowTip"}})
    {
        driver.dialogs().clear();
        // Answering false picks the second button, "Don't show tip again".
        driver.dialogs().answerOkCancel (false);
        showTip (c.key, "A tip");
        EXPECT_EQ (driver.dialogs().shown().size(), 1u) << c.key;

        // A new PropertiesFile built from the same options reads the file afresh, proving the key
        // was saved to disk and not only held in memory.
        juce::PropertiesFile onDisk (makeSettingsOptions());
        EXPECT_EQ (onDisk.getValue (c.storedKey), "1") << c.key;

        // The stored key suppresses the tip, so the count of shown dialogs stays at one.
        showTip (c.key, "A tip");
        EXPECT_EQ (driver.dialogs().shown().size(), 1u) << c.key;
    }
}

TEST_F (MainWindowViews, ResetAllTipsAnsweredNoKeepsEveryTipKey)
{
    auto& settings = userSettings();
    for (auto* key : {"newIn19Tip", "gridmodeTip", "retiredFeatureTip"})
        settings.setValue (key, 1);
    driver.dialogs().clear();
    driver.dialogs().answerOkCancel (false);

    driver.window().resetAllTips();

    ASSERT_EQ (driver.dialogs().shown().size(), 1u);
    auto& question = driver.dialogs().shown().front();
    EXPECT_EQ (question.icon, Dialogs::Icon::question);
    // The question carries an empty title, which is why the titles list below starts with "".
    EXPECT_EQ (question.title, "");
    EXPECT_EQ (question.message, "This will re-enable all the 'Tip' windows displayed by the application.\n"
                                 "Do you want to continue?");
    EXPECT_EQ (question.buttons, juce::StringArray ({"Yes", "No"}));
    for (auto* key : {"newIn19Tip", "gridmodeTip", "retiredFeatureTip"})
        EXPECT_EQ (settings.getIntValue (key), 1) << key;
}

TEST_F (MainWindowViews, ResetAllTipsAnsweredYesRemovesEveryKeyEndingInTipAndSavesAtOnce)
{
    auto& settings = userSettings();
    // "tooltip" and "TipCount" contain "tip" but do not end in "Tip" with that case, so they must
    // survive the reset.
    for (auto* key : {"newIn19Tip", "gridmodeTip", "retiredFeatureTip", "tooltip", "TipCount"})
        settings.setValue (key, 1);
    driver.dialogs().clear();
    driver.dialogs().answerOkCancel (true);

    driver.window().resetAllTips();

    EXPECT_EQ (driver.dialogs().titles(), juce::StringArray ({"", "Success"}));
    EXPECT_EQ (driver.dialogs().shown().back().message, "All tips have been re-enabled");

    // Read afresh from disk to show that the removals were saved at once.
    juce::PropertiesFile onDisk (makeSettingsOptions());
    for (auto* key : {"newIn19Tip", "gridmodeTip", "retiredFeatureTip"})
    {
        EXPECT_FALSE (settings.containsKey (key)) << key;
        EXPECT_FALSE (onDisk.containsKey (key)) << key;
    }
    // Keys are compared with case, and only at their end.
    for (auto* key : {"tooltip", "TipCount", "mediaFolder"})
        EXPECT_TRUE (onDisk.containsKey (key)) << key;
}

TEST_F (MainWindowViews, LightingDesignOpensTheControllersWindowAndClosingItClosesEveryPluginWindow)
{
    auto& graph = upper().getGraphComponent()->getGraph();
    // The timer's first tick opened it once by itself.
    ASSERT_NE (lightingEditorWindow, nullptr);
    // The first toggle closes the window that opened by itself, and the second opens it again.
    driver.window().toggleLightingEditorWindow();
    ASSERT_EQ (lightingEditorWindow, nullptr);

    driver.window().toggleLightingEditorWindow();
    ASSERT_NE (lightingEditorWindow, nullptr);
    // The reopened window edits the graph's lighting plug-in node.
    EXPECT_EQ (lightingEditorWindow->getNode(), graph.getLightingPluginNode().get());
    driver.snapshot (*lightingEditorWindow, "lighting-design");

    // Another plug-in window: the main player's.
    ASSERT_NE (PluginWindow::getWindowFor (graph.getGraph().getNodeForId (juce::AudioProcessorGraph::NodeID (4))),
               nullptr);
    // The two windows are the lighting controller's and the main player's.
    ASSERT_EQ (activePluginWindows.size(), 2);

    // Closing the lighting window this way must also close the player's window.
    driver.window().toggleLightingEditorWindow();
    EXPECT_EQ (lightingEditorWindow, nullptr);
    EXPECT_TRUE (activePluginWindows.isEmpty());
}

TEST_F (MainWindowViews, KeysReachTheWindowThroughItsPeer)
{
    struct Recorder : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            keys.add (key);
            // Returning true consumes each key, so the window takes no other action on these
            // presses.
            return true;
        }
        juce::Array<juce::KeyPress> keys;
    } recorder;

    // The window keeps only a pointer to the listener, so it is removed again before the local
    // recorder goes out of scope.
    driver.window().addKeyListener (&recorder);
    driver.pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    // Cmd+Z: the key code and the text character are both 'z', with the command modifier held.
    driver.pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z'));
    driver.window().removeKeyListener (&recorder);

    ASSERT_EQ (recorder.keys.size(), 2);
    EXPECT_EQ (recorder.keys[0], juce::KeyPress (juce::KeyPress::spaceKey));
    // Only the modifier is checked, since that is what must survive the trip through the peer.
    EXPECT_TRUE (recorder.keys[1].getModifiers().isCommandDown());
}
