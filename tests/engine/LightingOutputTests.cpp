// The bundled lighting controller's light, loaded as the program loads it and read back from a
// universe of OLA's daemon by a client registered to it, as a fixture would see it.
#include "DmxListener.h"
#include "LightingTestSupport.h"
#include "ScriptedDialogs.h"
#include "engine/LightingHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace
{
using Product = LightingProduct;

// A wash on 1-3 and a back light on 4, on a universe of the test's own: the tests of other
// processes send to the same daemon at the same time.
juce::String rigData (unsigned int universe)
{
    return "universe=" + juce::String (universe) +
           "\nshow=Main\nbank=Wash: Off, Red, Blue\nbank=Back: Off, White\n"
           "preset=Wash/Red: 1=255 2=0 3=0\npreset=Wash/Blue: 1=0 2=0 3=200\npreset=Back/White: 4=255\n"
           "show=Other\nbank=Wash: Off, Red\npreset=Wash/Red: 1=9\n";
}

unsigned int ownUniverse()
{
    return 100 + (unsigned int)getpid() % 100000;
}

std::vector<int> firstFour (const DmxFrame& frame)
{
    return {frame.levels[0], frame.levels[1], frame.levels[2], frame.levels[3]};
}

auto looksLike (std::vector<int> levels)
{
    return [levels] (const DmxFrame& frame) { return firstFour (frame) == levels; };
}

std::optional<unsigned short> testDaemonPort()
{
    if (const char* port = std::getenv ("KE_OLA_PORT"))
        return (unsigned short)std::atoi (port);
    return std::nullopt;
}

// A daemon of the test's own, which it stops and starts again, started as the test command
// starts its own.
struct OwnDaemon
{
    unsigned short port = 0;
    int pid = 0;

    bool start (unsigned short wantedPort = 0)
    {
        const juce::String command =
            "bash -c 'source \"" KE_SOURCE_FOLDER "/scripts/common.sh\" && source \"" KE_SOURCE_FOLDER
            "/tests/app/olad.sh\" && start_test_olad " +
            (wantedPort != 0 ? juce::String (wantedPort) : juce::String()) + " >&2 && echo $ola_port $olad_pid'";
        auto* pipe = popen (command.toRawUTF8(), "r");
        if (pipe == nullptr)
            return false;
        unsigned int p = 0;
        const bool read = std::fscanf (pipe, "%u %d", &p, &pid) == 2;
        pclose (pipe);
        port = (unsigned short)p;
        return read;
    }

    // Waits until its port takes no more connections.
    void stop()
    {
        if (pid == 0)
            return;
        kill (pid, SIGTERM);
        for (int i = 0; i < 200 && DmxListener (port, 1).isListening(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (25));
        pid = 0;
    }

    ~OwnDaemon() { stop(); }
};

struct LightingOutputTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScriptedDialogs dialogs;
    ScopedExitCatcher exitCatcher;
    LightingInstall install;
    const unsigned int universe = ownUniverse();
    std::optional<BareGraphHost> host;

    void SetUp() override
    {
        if (!testDaemonPort())
            GTEST_SKIP() << "needs the OLA daemon that the test command starts (KE_OLA_PORT)";
    }

    // Loads the controller as the program does, its light going to the daemon on `port`.
    void loadController (unsigned short port, const juce::String& data)
    {
        const auto testPort = *testDaemonPort();
        setenv ("KE_OLA_PORT", juce::String (port).toRawUTF8(), 1);
        install.install (Product::kestruneActive, data);
        host.emplace();
        LightingStartup (*host).run();
        setenv ("KE_OLA_PORT", juce::String (testPort).toRawUTF8(), 1);
        ASSERT_NE (lightingControlTable, nullptr);
    }
    void loadController (unsigned short port) { loadController (port, rigData (universe)); }
};
} // namespace

TEST_F (LightingOutputTest, AFadeMovesTheLevelsFromWhereTheyStandToThePresetsAndACutJumps)
{
    DmxListener universeSeen (*testDaemonPort(), universe);
    ASSERT_TRUE (universeSeen.isListening());
    loadController (*testDaemonPort());
    auto& table = *lightingControlTable;

    table.triggerPreset ("Wash", "Red", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0}), 5.0));

    universeSeen.clear();
    table.triggerPreset ("Wash", "Blue", 1.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 200, 0}), 5.0));

    // Start, middle and end: channel 1 falls and channel 3 rises, together and step by step.
    const auto frames = universeSeen.frames();
    ASSERT_FALSE (frames.empty());
    EXPECT_GE (frames.front().levels[0], 200) << "the fade starts where Red left it";
    int middle = 0, lastRed = 256, lastBlue = -1;
    for (auto& frame : frames)
    {
        const int red = frame.levels[0], blue = frame.levels[2];
        EXPECT_LE (red, lastRed);
        EXPECT_GE (blue, lastBlue);
        EXPECT_NEAR (red / 255.0 + blue / 200.0, 1.0, 0.02) << red << " " << blue;
        lastRed = red;
        lastBlue = blue;
        middle += (red > 60 && red < 195) ? 1 : 0;
        if (red == 0)
            break;
    }
    EXPECT_GE (middle, 10) << "a fade of a second at 40 frames a second or more passes the middle in many frames";

    // A cut: the next look is the preset's, with nothing between.
    universeSeen.clear();
    table.triggerPreset ("Wash", "Red", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0}), 5.0));
    for (auto& frame : universeSeen.frames())
        EXPECT_TRUE (firstFour (frame) == std::vector<int> ({0, 0, 200, 0}) ||
                     firstFour (frame) == std::vector<int> ({255, 0, 0, 0}));
}

TEST_F (LightingOutputTest, BanksLayerOffDarkensItsOwnChannelsAndACatchUpLandsOnTheLastLook)
{
    DmxListener universeSeen (*testDaemonPort(), universe);
    ASSERT_TRUE (universeSeen.isListening());
    loadController (*testDaemonPort());
    auto& table = *lightingControlTable;

    table.triggerPreset ("Wash", "Red", 0.0f);
    table.triggerPreset ("Back", "White", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 255}), 5.0));
    table.triggerPreset ("Wash", "Off", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 0, 255}), 5.0));

    // After a seek: the cues up to the new place, with their fades, in a catch-up.
    universeSeen.clear();
    table.beginCatchUp();
    table.triggerPreset ("Wash", "Red", 3.0f);
    table.triggerPreset ("Back", "Off", 3.0f);
    table.triggerPreset ("Wash", "Blue", 3.0f);
    table.endCatchUp();
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 200, 0}), 5.0));
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - ended).count(), 1.5)
        << "no three-second fade is replayed";
    for (auto& frame : universeSeen.frames())
        EXPECT_TRUE (firstFour (frame) == std::vector<int> ({0, 0, 0, 255}) ||
                     firstFour (frame) == std::vector<int> ({0, 0, 200, 0}))
            << firstFour (frame)[0] << " " << firstFour (frame)[2] << " " << firstFour (frame)[3];
}

TEST_F (LightingOutputTest, ChangingTheShowAndUnloadingTheControllerBlackOut)
{
    DmxListener universeSeen (*testDaemonPort(), universe);
    ASSERT_TRUE (universeSeen.isListening());
    loadController (*testDaemonPort());

    lightingControlTable->triggerPreset ("Wash", "Red", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0}), 5.0));
    lightingControlTable->loadShow ("Other");
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 0, 0}), 5.0));
    lightingControlTable->triggerPreset ("Wash", "Red", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({9, 0, 0, 0}), 5.0));

    universeSeen.clear();
    host.reset(); // the program's graph goes, and the controller with it
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 0, 0}), 5.0));
    std::this_thread::sleep_for (std::chrono::milliseconds (1200));
    EXPECT_TRUE (looksLike ({0, 0, 0, 0}) (universeSeen.frames().back())) << "nothing is sent after the blackout";
}

TEST_F (LightingOutputTest, WhenTheDaemonStopsTriggersGoOnAndItsReturnGetsTheCurrentLookAtOnce)
{
    OwnDaemon daemon;
    ASSERT_TRUE (daemon.start());
    loadController (daemon.port);
    auto& table = *lightingControlTable;
    {
        DmxListener universeSeen (daemon.port, universe);
        ASSERT_TRUE (universeSeen.isListening());
        table.triggerPreset ("Wash", "Red", 0.0f);
        ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0}), 5.0));
    }

    daemon.stop();
    // The show goes on without it: a trigger does not wait on the daemon.
    for (int i = 0; i < 3; ++i)
    {
        const auto before = std::chrono::steady_clock::now();
        table.triggerPreset ("Back", "White", 0.0f);
        table.triggerPreset ("Wash", "Blue", 0.0f);
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - before).count(), 0.2);
        std::this_thread::sleep_for (std::chrono::milliseconds (600));
    }

    ASSERT_TRUE (daemon.start (daemon.port));
    DmxListener universeSeen (daemon.port, universe);
    ASSERT_TRUE (universeSeen.isListening());
    // Tried again within a second, and the look sent at once without any new trigger.
    EXPECT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 200, 255}), 3.0));
}

TEST_F (LightingOutputTest, TheDataFilesMalformedLinesAreLoggedWithTheirNumbersAndTheRestIsKept)
{
    loadController (*testDaemonPort(), "universe=" + juce::String (universe) +
                                           "\nshow=Main\nbank=Wash: Off, Red\n"
                                           "preset=Wash/Red 1=255\n"
                                           "preset=Wash/Red: 1=255 600=3\n"
                                           "preset=Wash/Green: 2=255\n"
                                           "preset=Spots/Red: 2=255\n"
                                           "universe=seven\n"
                                           "preset=Wash/Red: 2=99\n");

    // The data file's first line is the log's, so the bad ones are lines 5 to 9. The host may
    // load the plug-in file again after its scan, and each load tells them.
    EXPECT_TRUE (install.readLog().contains ("Line 5 skipped: expected <bank>/<preset>: <channel>=<level> ...\n"
                                             "Line 6 skipped: channel 600 is not between 1 and 512\n"
                                             "Line 7 skipped: no preset 'Green' in bank 'Wash'\n"
                                             "Line 8 skipped: no bank 'Spots' in show 'Main'\n"
                                             "Line 9 skipped: universe 'seven' is not a number from 0 to 4294967295\n"
                                             "registerHostCallbacks set\n"))
        << install.readLog();
    EXPECT_EQ (getLightingPresetNames (*lightingControlTable, "Wash"), juce::StringArray ({"Off", "Red"}));

    // The good lines hold: the universe, and Red on channel 2.
    DmxListener universeSeen (*testDaemonPort(), universe);
    ASSERT_TRUE (universeSeen.isListening());
    lightingControlTable->triggerPreset ("Wash", "Red", 0.0f);
    EXPECT_TRUE (universeSeen.waitFor (looksLike ({0, 99, 0, 0}), 5.0));
}
