/*
 * Tests the lighting controller's start-up: which product is loaded from what is installed and
 * from the stored "useOrvane" value, the version and table checks with their dialogs and exit
 * codes, and the graph connections, callbacks, tempo, table listing, log clock and MIDI export
 * once a controller is loaded. The fixture's runStartup turns an exit that ScopedExitCatcher
 * raises as ProcessExited into a return value, so most tests stay in one process. The tests that
 * need real exits run LightingStartup in a child process through EXPECT_EXIT. Globals such as
 * lightingControlTable, lightingProductName, the request flags, playHead and userSettings are
 * shared across tests, so each test resets the ones it reads.
 */
#include "LightingTestSupport.h"

#include "ScriptedDialogs.h"
#include "datastore/SupportContact.h"
#include "engine/LightShowMidiExport.h"
#include "engine/LightingHost.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using Product = LightingProduct;

// Members are built in declaration order and destroyed in reverse. The scripted dialogs answer
// every box, so none is shown for real, and the recording launcher keeps each address the start-up
// opens.
struct LightingStartupTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScriptedDialogs dialogs;
    ScopedExitCatcher exitCatcher;
    RecordingLauncher launcher;

    // The exit code, or -1 when the start-up returned.
    int runStartup (BareGraphHost& host)
    {
        // The value -1 cannot be mistaken for a real exit code: the tests expect only 0 and 1 from
        // ProcessExited.
        try
        {
            LightingStartup (host).run();
            return -1;
        }
        catch (const ProcessExited& exited)
        {
            return exited.code;
        }
    }
};

const juce::String kaTooOld = "Unsupported version of Kestrune Active detected!";
const juce::String luxanTooOld = "Unsupported version of LUXAN detected!";
const juce::String failedOpening = "Failed opening lighting control window";
} // namespace

TEST (PluginVersion, BytesCountOnesTensAndHundreds)
{
    // Each byte is one digit: 0x020104 has the bytes 02, 01 and 04, giving 2*100 + 1*10 + 4 = 214.
    EXPECT_EQ (makePluginVersionNumber (0x020104), 214);
    EXPECT_EQ (makePluginVersionNumber (0x020105), 215);
    EXPECT_EQ (makePluginVersionNumber (0x010703), 173);
    // Only the low three bytes count: 1*100 + 7*10 + 4 = 174, and 0x7f is ignored.
    EXPECT_EQ (makePluginVersionNumber (0x7f010704), 174); // the fourth byte is not read
}

TEST (LightingCallbacks, EachCallbackSetsOnlyItsOwnRequest)
{
    // These flags are process globals, so they are cleared here and nothing set by an earlier test
    // can make the checks pass.
    startStopRequested = false;
    rewindRequested = false;

    onLightingStartStopRequest();
    EXPECT_TRUE (startStopRequested);
    EXPECT_FALSE (rewindRequested);

    // Only startStopRequested needs clearing here, because rewindRequested was just shown to be
    // false.
    startStopRequested = false;
    onLightingRewindRequest();
    EXPECT_FALSE (startStopRequested);
    EXPECT_TRUE (rewindRequested);
}

TEST (MyPlayHeadTest, ReportsTheTempoSetLastAndPositionZero)
{
    MyPlayHead head;
    // With no setBpm call yet, the head reports 120.
    EXPECT_EQ (head.getPosition()->getBpm(), 120.0);

    head.setBpm (97.5f);
    const auto position = head.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (position->getBpm(), 97.5);
    // The position stays at sample zero whatever tempo is set.
    EXPECT_EQ (position->getTimeInSamples(), 0);
}

// The product loaded and the stored "useOrvane" for each install and setting.
TEST_F (LightingStartupTest, SelectionFollowsTheInstalledProductsAndTheSetting)
{
    // The fields are: which products are installed, the stored value before the start-up (missing
    // means the key is absent), the value expected afterwards, and the product name expected to
    // load.
    struct Case
    {
        bool ka, luxan;
        std::optional<juce::String> useOrvane, storedAfter;
        const char* loaded;
    };
    const std::optional<juce::String> missing;

    // With both products installed, a missing value or "1" loads Kestrune Active, while "0" or ""
    // loads LUXAN, and the value is left as it was. With Kestrune Active alone, any stored value
    // becomes "1". With LUXAN alone, any value but "0" becomes "".
    const Case cases[] = {
        {true, true, missing, missing, "Kestrune Active"},
        {true, true, "1", "1", "Kestrune Active"},
        {true, true, "0", "0", "LUXAN"},
        {true, true, "", "", "LUXAN"},
        {true, false, missing, missing, "Kestrune Active"},
        {true, false, "0", "1", "Kestrune Active"},
        {true, false, "", "1", "Kestrune Active"},
        {false, true, missing, "", "LUXAN"},
        {false, true, "1", "", "LUXAN"},
        {false, true, "0", "0", "LUXAN"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("KA ") + (c.ka ? "yes" : "no") + ", LUXAN " + (c.luxan ? "yes" : "no") +
                      ", useOrvane " + c.useOrvane.value_or ("(missing)"));

        auto& settings = userSettings();
        settings.removeValue ("useOrvane");
        if (c.useOrvane)
            settings.setValue ("useOrvane", *c.useOrvane);
        // Both globals are reset so that a case cannot pass on a product chosen by the case before
        // it.
        useOrvaneSetting = 1;
        lightingProductName = {};

        LightingInstall install;
        if (c.ka)
            install.install (Product::kestruneActive);
        if (c.luxan)
            install.install (Product::luxan);

        BareGraphHost host;
        ASSERT_EQ (runStartup (host), -1) << dialogs.titles().joinIntoString (" | ");

        EXPECT_EQ (lightingProductName, c.loaded);
        // Node 6 is where the lighting processor sits, and its name must match the product that
        // was chosen.
        ASSERT_NE (host.graph.getNodeForId (juce::AudioProcessorGraph::NodeID (6)), nullptr);
        EXPECT_EQ (host.graph.getNodeForId (juce::AudioProcessorGraph::NodeID (6))->getProcessor()->getName(),
                   c.loaded);
        EXPECT_EQ (settings.containsKey ("useOrvane"), c.storedAfter.has_value());
        if (c.storedAfter)
            EXPECT_EQ (settings.getValue ("useOrvane"), *c.storedAfter);
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

TEST_F (LightingStartupTest, AnUnreadableLuxanFallsBackToKestruneActiveAfterSayingSo)
{
    // The value 0 prefers LUXAN, but LUXAN is installed as a file that is not a plug-in. The
    // start-up falls back to Kestrune Active after exactly one warning.
    userSettings().setValue ("useOrvane", 0);

    LightingInstall install;
    install.install (Product::kestruneActive);
    install.installNonPlugin (Product::luxan);

    BareGraphHost host;
    ASSERT_EQ (runStartup (host), -1);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[0].title, "Could not open the LUXAN window");
    EXPECT_EQ (dialogs.shown()[0].message, "Attempting to load Kestrune Active instead...");
    EXPECT_EQ (lightingProductName, "Kestrune Active");
}

TEST_F (LightingStartupTest, ThePluginsLoadingLinesComeOnce)
{
    // This logger keeps every line written while the start-up runs.
    struct Lines final : juce::Logger
    {
        void logMessage (const juce::String& line) override { written.add (line); }
        juce::StringArray written;
    } lines;
    juce::Logger::setCurrentLogger (&lines);

    LightingInstall install;
    install.install (Product::kestruneActive);
    BareGraphHost host;
    const int code = runStartup (host);
    // The logger is detached before any ASSERT can return, so JUCE is never left pointing at
    // `lines` after it goes out of scope.
    juce::Logger::setCurrentLogger (nullptr);
    ASSERT_EQ (code, -1);

    // Exactly one "Attempting to load VST" line must appear for a single start-up.
    int loads = 0;
    for (auto& line : lines.written)
        loads += line.startsWith ("Attempting to load VST") ? 1 : 0;
    EXPECT_EQ (loads, 1) << lines.written.joinIntoString ("\n");
    EXPECT_TRUE (lines.written.contains ("Creating VST instance: Kestrune Active"));
}

TEST_F (LightingStartupTest, VersionsAndTablesAreCheckedInTheirOrder)
{
    const juce::String download = lightingDownloadPage;
    // Every refusal message ends with this contact sentence, built from the support address.
    const juce::String contact = juce::String (".\n\nContact ") + supportContactAddress + " if help required.";

    struct Case
    {
        Product product;
        const char* data;
        juce::String title, message; // empty: accepted
    };

    // Each product's boundary is checked: one patch level below the minimum is refused with that
    // product's own title, and the minimum itself is accepted. Where the version is too old, that
    // refusal comes before a missing table is noticed. A good version with no table gives
    // failedOpening instead.
    const Case cases[] = {
        {Product::kestruneActive, "version=2.1.4", kaTooOld,
         "Install Kestrune Active 2.1.5 (or better) from " + download + contact},
        {Product::kestruneActive, "version=2.1.5", {}, {}},
        {Product::luxan, "version=1.7.3", luxanTooOld, "Install LUXAN 1.7.4 (or better) from " + download + contact},
        {Product::luxan, "version=1.7.4", {}, {}},
        // An old version is refused before a missing table is noticed.
        {Product::luxan, "version=1.7.3\ntable=none", luxanTooOld,
         "Install LUXAN 1.7.4 (or better) from " + download + contact},
        {Product::luxan, "version=1.8.0\ntable=none", failedOpening,
         "Please install the latest release of Kestrune Active or LUXAN from " + download + contact},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (getLightingProductName (c.product) + " " + c.data);
        dialogs.clear();
        // The table is cleared so that a refused case can be seen leaving it null.
        lightingControlTable = nullptr;
        // The setting picks the case's product: 1 for Kestrune Active, 0 for LUXAN.
        userSettings().setValue ("useOrvane", c.product == Product::kestruneActive ? 1 : 0);

        LightingInstall install;
        // A show and a bank are appended so that every accepted case has a table to load.
        install.install (c.product, juce::String (c.data) + "\nshow=Main\nbank=Wash: Off, Red\n");

        BareGraphHost host;
        const int code = runStartup (host);

        if (c.title.isEmpty())
        {
            EXPECT_EQ (code, -1);
            EXPECT_NE (lightingControlTable, nullptr);
            EXPECT_TRUE (dialogs.shown().empty());
        }
        else
        {
            // A refusal shows one warning, ends with code 0 and leaves no table.
            EXPECT_EQ (code, 0);
            EXPECT_EQ (lightingControlTable, nullptr);
            ASSERT_EQ (dialogs.shown().size(), 1u);
            EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
            EXPECT_EQ (dialogs.shown()[0].title, c.title);
            EXPECT_EQ (dialogs.shown()[0].message, c.message);
        }
    }
}

TEST_F (LightingStartupTest, NothingInstalledOffersTheDownloadPageAndEndsWithCodeOne)
{
    LightingInstall install;

    struct Case
    {
        bool quit;
        bool browserStarts;
    };

    // The cases are: choosing Quit; choosing the download page with a working browser; and
    // choosing the download page when the browser fails to start. answerOkCancel(c.quit) scripts
    // the choice.
    for (const auto c : {Case{true, true}, Case{false, true}, Case{false, false}})
    {
        SCOPED_TRACE (juce::String (c.quit ? "quit" : "visit") + (c.browserStarts ? "" : ", no browser"));
        dialogs.clear();
        launcher.opened.clear();
        launcher.browserStarts = c.browserStarts;
        dialogs.answerOkCancel (c.quit);
        const bool quit = c.quit;

        BareGraphHost host;
        EXPECT_EQ (runStartup (host), 1);

        // Where the browser cannot be started, the user is told where the page is.
        ASSERT_EQ (dialogs.shown().size(), c.browserStarts ? 1u : 2u);
        if (!c.browserStarts)
        {
            EXPECT_EQ (dialogs.shown()[1].title, "Could not open the web browser");
            EXPECT_EQ (dialogs.shown()[1].message,
                       juce::String ("Please open this address in your web browser:\n\n") + lightingDownloadPage);
        }
        // In every case the first box is the "not found" one, and any browser error comes second.
        auto& box = dialogs.shown()[0];
        EXPECT_EQ (box.kind, ScriptedDialogs::Kind::okCancel);
        EXPECT_EQ (box.icon, Dialogs::Icon::warning);
        EXPECT_EQ (box.title, "Lighting control software not found");
        EXPECT_EQ (box.message,
                   "Kestrune Setlist uses Kestrune Active or LUXAN to control your lights.\nClick below to "
                   "download the latest software from our web site, then restart.\n\n(Minimum requirement: "
                   "Kestrune Active 2.1.5 or LUXAN 1.7.4)");
        EXPECT_EQ (box.buttons, juce::StringArray ({"Quit", "Visit download page..."}));
        // The address is recorded whenever the page is chosen, including when the browser then
        // fails to start.
        EXPECT_EQ (launcher.opened, quit ? juce::StringArray() : juce::StringArray (lightingDownloadPage));
    }
}

TEST_F (LightingStartupTest, APluginThatCannotBeCreatedEndsLikeAnUnreadableOne)
{
    LightingInstall install;
    install.install (Product::kestruneActive);

    BareGraphHost host;
    // The host refuses to create the instance. The title is the same as for a missing table, but
    // this message has no download page in it.
    host.failCreation = true;
    EXPECT_EQ (runStartup (host), 0);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, failedOpening);
    EXPECT_EQ (dialogs.shown()[0].message,
               juce::String ("Please install the latest Kestrune Active or LUXAN release.\n\n"
                             "Contact ") +
                   supportContactAddress + " if help required.");
}

// The real exits, in a child process each.
TEST (LightingStartupExit, TheProcessEndsWithOneWhenNothingIsInstalledAndZeroOtherwise)
{
    // No ScopedExitCatcher is used here, so the start-up's exits are real. _Exit(99) is reached
    // only if run() returns, and that would fail both expectations.
    const auto runInChild = [] (bool installOldKestruneActive)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ScriptedDialogs dialogs;
        RecordingLauncher launcher;
        LightingInstall install;
        if (installOldKestruneActive)
            install.install (Product::kestruneActive, "version=2.0.0");
        BareGraphHost host;
        LightingStartup (host).run();
        std::_Exit (99);
    };

    // Nothing installed ends with 1. Kestrune Active 2.0.0, below 2.1.5, is refused and ends with
    // 0.
    EXPECT_EXIT (runInChild (false), ::testing::ExitedWithCode (1), "");
    EXPECT_EXIT (runInChild (true), ::testing::ExitedWithCode (0), "");
}

TEST (LightingStartupExit, TheUseOrvaneChoiceIsOnDiskWhenTheProcessEnds)
{
    // The path is taken in the parent so that the file can be read after the child has gone.
    const auto settingsFile = makeSettingsOptions().getDefaultFile();

    // LUXAN alone, Kestrune Active preferred: the empty value is stored, then LUXAN is refused.
    EXPECT_EXIT (
        {
            juce::ScopedJuceInitialiser_GUI juce;
            ScriptedDialogs dialogs;
            LightingInstall install;
            install.install (Product::luxan, "version=1.0.0");
            userSettings().setValue ("useOrvane", 1);
            userSettings().saveIfNeeded();
            BareGraphHost host;
            LightingStartup (host).run();
            std::_Exit (99);
        },
        ::testing::ExitedWithCode (0), "");

    // A fresh PropertiesFile reads from disk, which proves the child saved the empty value before
    // it exited with 0.
    juce::PropertiesFile stored (settingsFile, makeSettingsOptions());
    ASSERT_TRUE (stored.containsKey ("useOrvane"));
    EXPECT_EQ (stored.getValue ("useOrvane"), "");
}

TEST_F (LightingStartupTest, TheConnectionsAreMadeAndTheGraphPlaysAgain)
{
    LightingInstall install;
    install.install (Product::kestruneActive);

    BareGraphHost host;
    ASSERT_EQ (runStartup (host), -1);

    // Every listed connection exists. The size check below then rules out any extra ones.
    for (auto& c : LightingStartup::getLightingConnections())
        EXPECT_TRUE (host.hasConnection (c))
            << c.sourceNode << ":" << c.sourceChannel << " -> " << c.destNode << ":" << c.destChannel;
    EXPECT_EQ (host.graph.getConnections().size(), LightingStartup::getLightingConnections().size());
    // The graph is detached once and attached once around the changes.
    EXPECT_EQ (host.detachCalls, 1);
    EXPECT_EQ (host.attachCalls, 1);
    EXPECT_TRUE (install.readLog().contains ("registerHostCallbacks set"));
}

TEST_F (LightingStartupTest, TheClickIsConnectedOnceTheDeviceHasFourOutputs)
{
    LightingInstall install;
    install.install (Product::kestruneActive);

    // With only two outputs, the click's connections to channels 2 and 3 of node 3 cannot be made
    // yet and are held back.
    BareGraphHost host (2);
    LightingStartup startup (host);
    startup.run();

    // The two pending connections are {5,0,3,2} and {5,1,3,3}.
    EXPECT_EQ (startup.getNumPendingConnections(), 2);
    EXPECT_FALSE (host.hasConnection ({5, 0, 3, 2}));

    // Only after the device reports four outputs does connectPending make them and empty the list.
    host.prepare (4);
    startup.connectPending();

    EXPECT_EQ (startup.getNumPendingConnections(), 0);
    EXPECT_TRUE (host.hasConnection ({5, 0, 3, 2}));
    EXPECT_TRUE (host.hasConnection ({5, 1, 3, 3}));
}

TEST_F (LightingStartupTest, TheControllerSeesTheTempoSetThroughThePlayHeadWhileItPlays)
{
    LightingInstall install;
    install.install (Product::kestruneActive);

    BareGraphHost host;
    ASSERT_EQ (runStartup (host), -1);

    // The buffer has four channels of 512 samples, and four blocks are run at each tempo.
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;

    playHead.setBpm (133.0f);
    for (int block = 0; block < 4; ++block)
        host.graph.processBlock (buffer, midi);

    playHead.setBpm (90.5f);
    for (int block = 0; block < 4; ++block)
        host.graph.processBlock (buffer, midi);

    const auto log = install.readLog();
    // The last line at 133 must be followed directly by the line at 90.5, in that order.
    EXPECT_TRUE (log.contains ("processTempo 133.000\nprocessTempo 90.500\n")) << log;
}

TEST_F (LightingStartupTest, TheControllersCallbacksFromItsOwnThreadSetTheRequests)
{
    LightingInstall install;
    const auto plugin = install.install (Product::kestruneActive);

    BareGraphHost host;
    ASSERT_EQ (runStartup (host), -1);

    // The module JUCE loaded: opening the same file again gives the same one.
    auto* module = dlopen (plugin.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD returns null unless the module is already loaded, so a non-null handle proves
    // this is the file JUCE opened.
    ASSERT_NE (module, nullptr);
    auto fireStartStop = (void (*)())dlsym (module, "keStandInFireStartStop");
    auto fireRewind = (void (*)())dlsym (module, "keStandInFireRewind");
    ASSERT_NE (fireStartStop, nullptr);
    ASSERT_NE (fireRewind, nullptr);

    startStopRequested = false;
    rewindRequested = false;

    fireStartStop();
    EXPECT_TRUE (startStopRequested);
    EXPECT_FALSE (rewindRequested);

    fireRewind();
    EXPECT_TRUE (rewindRequested);
    // This releases only the reference added by the dlopen above.
    dlclose (module);
}

TEST_F (LightingStartupTest, TheTableListsTheControllersShowsBanksAndPresets)
{
    LightingInstall install;
    install.install (Product::kestruneActive, "show=Club\nbank=Front: Off, Red, Blue\nbank=Back: White\n"
                                              "show=Theatre\nbank=House: Off, Full\n");

    BareGraphHost host;
    ASSERT_EQ (runStartup (host), -1);
    auto& table = *lightingControlTable;

    // Shows are indexed from 0, so index 1 is "Theatre", while the current show after loading is
    // the first one, "Club".
    EXPECT_EQ (table.getNumShows(), 2);
    EXPECT_EQ (copyLightingText (table.getShowName (1)), "Theatre");
    EXPECT_EQ (copyLightingText (table.getCurrentShowName()), "Club");
    EXPECT_EQ (getLightingBankNames (table), juce::StringArray ({"Front", "Back"}));
    EXPECT_EQ (getLightingPresetNames (table, "Front"), juce::StringArray ({"Off", "Red", "Blue"}));
    EXPECT_EQ (getLightingPresetNames (table, "Back"), juce::StringArray ({"Off", "White"})); // "Off" always there

    table.loadShow ("Theatre");
    EXPECT_EQ (getLightingBankNames (table), juce::StringArray ({"House"}));

    table.setTempo (128.0f);
    table.beginCatchUp();
    table.triggerPreset ("House", "Full", 1.5f);
    table.endCatchUp();

    // After loadShow come the calls that getLightingBankNames makes, then the tempo and the
    // catch-up in the order they were made.
    EXPECT_TRUE (install.readLog().endsWith ("loadShow 'Theatre'\ngetNumBanks -> 1\ngetBankName 0\nsetTempo 128.000\n"
                                             "beginCatchUp\ntriggerPreset 'House' 'Full' 1.500\nendCatchUp\n"))
        << install.readLog();
}

// A benchmark sets the controller's log against the sound heard: each line carries the time
// of its call on the program's own clock.
TEST_F (LightingStartupTest, WithTheClockSwitchEachLogLineStartsWithTheTimeOfItsCall)
{
    // The variable is set before run() because the controller reads it as it loads. It is removed
    // at once so that other tests get logs without stamps.
    setenv ("KE_STANDIN_LOG_CLOCK", "1", 1);
    LightingInstall install;
    install.install (Product::kestruneActive);
    BareGraphHost host;
    const int exitCode = runStartup (host); // the controller reads the switch as it loads
    unsetenv ("KE_STANDIN_LOG_CLOCK");
    ASSERT_EQ (exitCode, -1);

    // The trigger is bracketed by the same high-resolution millisecond counter that the stamps are
    // expected to use.
    const double before = juce::Time::getMillisecondCounterHiRes();
    lightingControlTable->triggerPreset ("Wash", "Red", 0.5f);
    const double after = juce::Time::getMillisecondCounterHiRes();

    const auto lines = juce::StringArray::fromLines (install.readLog().trimEnd());
    ASSERT_GT (lines.size(), 1);
    for (auto& line : lines)
    {
        const auto stamp = line.upToFirstOccurrenceOf (" ", false, false);
        // The stamp is in milliseconds with exactly three decimals, that is, to the microsecond.
        EXPECT_TRUE (stamp.containsOnly ("0123456789.") && stamp.fromFirstOccurrenceOf (".", false, false).length() == 3)
            << line;
    }
    EXPECT_TRUE (lines[0].endsWith (" registerHostCallbacks set")) << lines[0];

    const auto& last = lines[lines.size() - 1];
    EXPECT_EQ (last.fromFirstOccurrenceOf (" ", false, false), "triggerPreset 'Wash' 'Red' 0.500");
    // Printed to the microsecond, which the program's clock truncates.
    const double stamp = last.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    EXPECT_GE (stamp, before);
    // The 0.001 margin is one microsecond, allowing for the truncation of the printed stamp.
    EXPECT_LE (stamp, after + 0.001);
}

TEST_F (LightingStartupTest, TheExportNumbersNotesByTheControllersOwnLists)
{
    LightingInstall install;
    install.install (Product::kestruneActive, "show=Main\nbank=Wash: Off, Red\nbank=Back: Off, Amber, White\n");

    BareGraphHost host;
    ASSERT_EQ (runStartup (host), -1);

    ControlTablePresetSource source (lightingControlTable);
    // One cue at time 0 calls Back/White at 120 bpm, with no other options.
    auto result = buildLightShowMidiFile ({{0.0f, 0.0f, "Back", "White"}}, 120.0f, source, {});
    ASSERT_FALSE (result.problem.has_value());

    auto* track = result.file.getTrack (0);
    ASSERT_NE (track, nullptr);
    ASSERT_GE (track->getNumEvents(), 3);
    // Note numbers follow the controller's list order: Back is bank 1 after Wash at 0, and White
    // is preset 2 after Off and Amber.
    EXPECT_EQ (track->getEventPointer (1)->message.getNoteNumber(), 1); // "Back"
    EXPECT_EQ (track->getEventPointer (2)->message.getNoteNumber(), 2); // "White"
}
