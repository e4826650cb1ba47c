// The bundled lighting controller's light, loaded as the program loads it and read back from a
// universe of OLA's daemon by a client registered to it, as a fixture would see it.
#include "DmxListener.h"
#include "LightingTestSupport.h"
#include "ScriptedDialogs.h"
#include "engine/LightingHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <signal.h>
#include <sys/socket.h>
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

// Seconds on the steady clock, the clock of the frames' arrival times and of the controller.
double steadySeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

sockaddr_in loopback (unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons (port);
    return address;
}

bool takesConnections (unsigned short port)
{
    const int fd = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto address = loopback (port);
    const bool taken = connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof address) == 0;
    close (fd);
    return taken;
}

// A daemon that has hung: its port listens, but its queue of connections is full and nothing
// takes them in, so the system drops every new request and a caller's connect waits.
struct HungPort
{
    int listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    unsigned short port = 0;
    std::vector<int> queued;

    HungPort()
    {
        auto address = loopback (0);
        socklen_t length = sizeof address;
        if (bind (listener, reinterpret_cast<const sockaddr*> (&address), length) != 0 || listen (listener, 0) != 0 ||
            getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            return;
        port = ntohs (address.sin_port);
        // A queue of length 0 holds one; the others are requests the listener never answers.
        for (int i = 0; i < 3; ++i)
        {
            queued.push_back (socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            connect (queued.back(), reinterpret_cast<const sockaddr*> (&address), length);
        }
    }

    ~HungPort()
    {
        for (auto fd : queued)
            close (fd);
        close (listener);
    }

    // Whether a caller other than the queue's own fillers waits for the port to answer (the
    // system's table of connections, in which 02 is a request sent and not answered).
    bool someoneWaits() const
    {
        juce::StringArray fillers;
        for (auto fd : queued)
        {
            sockaddr_in address{};
            socklen_t length = sizeof address;
            getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
            fillers.add (juce::String::formatted ("0100007F:%04X", ntohs (address.sin_port)));
        }
        const auto remote = juce::String::formatted ("0100007F:%04X", port);
        std::ifstream table ("/proc/net/tcp");
        for (std::string line; std::getline (table, line);)
        {
            auto fields = juce::StringArray::fromTokens (juce::String (line), " ", "");
            fields.removeEmptyStrings();
            if (fields.size() > 3 && fields[2] == remote && fields[3] == "02" && !fillers.contains (fields[1]))
                return true;
        }
        return false;
    }
};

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
    juce::File config; // the configuration folder made for it alone

    bool start (unsigned short wantedPort = 0)
    {
        const juce::String command = "bash -c 'source \"" KE_SOURCE_FOLDER
                                     "/scripts/common.sh\" && source \"" KE_SOURCE_FOLDER
                                     "/tests/app/olad.sh\" && start_test_olad " +
                                     (wantedPort != 0 ? juce::String (wantedPort) : juce::String()) +
                                     " >&2 && echo $ola_port $olad_pid $olad_config'";
        auto* pipe = popen (command.toRawUTF8(), "r");
        if (pipe == nullptr)
            return false;
        unsigned int p = 0;
        char folder[4096] = {};
        const bool read = std::fscanf (pipe, "%u %d %4095s", &p, &pid, folder) == 3;
        pclose (pipe);
        port = (unsigned short)p;
        config = juce::File (juce::String (folder));
        return read;
    }

    // Waits until it has ended (its port takes no more connections and the process is gone),
    // then removes its configuration folder, which it writes to as it ends.
    void stop()
    {
        if (pid == 0)
            return;
        kill (pid, SIGTERM);
        EXPECT_TRUE (waitUntil ([this] { return !takesConnections (port) && !isRunning (pid); }));
        pid = 0;
        if (config.isDirectory())
            config.deleteRecursively();
        config = juce::File();
    }

    // Not there or a zombie: it is started by a shell that has ended, and so is not ours to reap.
    static bool isRunning (int processId)
    {
        std::ifstream stat ("/proc/" + std::to_string (processId) + "/stat");
        std::string line;
        if (!std::getline (stat, line))
            return false;
        const auto afterName = line.rfind (')');
        return afterName == std::string::npos || afterName + 2 >= line.size() || line[afterName + 2] != 'Z';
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
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0})));

    // Start, middle and end, against the clock that the frames' arrival times and the
    // controller's fades share: channel 1 falls and channel 3 rises, together and step by step,
    // and no frame shows more of the fade than had passed when it arrived. How many frames a
    // second reach the fixtures is the machine's figure, not the fade's.
    constexpr double fadeSeconds = 2.0;
    universeSeen.clear();
    const double triggered = steadySeconds();
    table.triggerPreset ("Wash", "Blue", (float)fadeSeconds);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 200, 0})));

    const auto frames = universeSeen.frames();
    int between = 0, lastRed = 256, lastBlue = -1;
    for (auto& frame : frames)
    {
        const int red = frame.levels[0], blue = frame.levels[2];
        EXPECT_LE (red, lastRed);
        EXPECT_GE (blue, lastBlue);
        EXPECT_NEAR (red / 255.0 + blue / 200.0, 1.0, 0.02) << red << " " << blue;
        EXPECT_LE (1.0 - red / 255.0, (frame.time - triggered) / fadeSeconds + 0.02)
            << "red at " << red << " " << frame.time - triggered << " s after the trigger: the fade runs ahead of "
            << "its time, or did not start where Red left it";
        lastRed = red;
        lastBlue = blue;
        between += (red > 0 && red < 255) ? 1 : 0;
        if (red == 0)
            break;
    }
    EXPECT_GE (between, 1) << "the fade passes through the levels between, not only its two ends";

    // A cut: the next look is the preset's, with nothing between.
    universeSeen.clear();
    table.triggerPreset ("Wash", "Red", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0})));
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
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 255})));
    table.triggerPreset ("Wash", "Off", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 0, 255})));

    // After a seek: the cues up to the new place, with their fades, in a catch-up.
    universeSeen.clear();
    table.beginCatchUp();
    table.triggerPreset ("Wash", "Red", 3.0f);
    table.triggerPreset ("Back", "Off", 3.0f);
    table.triggerPreset ("Wash", "Blue", 3.0f);
    table.endCatchUp();
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 200, 0})));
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
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0})));
    lightingControlTable->loadShow ("Other");
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 0, 0})));
    lightingControlTable->triggerPreset ("Wash", "Red", 0.0f);
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({9, 0, 0, 0})));

    universeSeen.clear();
    host.reset(); // the program's graph goes, and the controller with it
    ASSERT_TRUE (universeSeen.waitFor (looksLike ({0, 0, 0, 0})));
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
        ASSERT_TRUE (universeSeen.waitFor (looksLike ({255, 0, 0, 0})));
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

TEST_F (LightingOutputTest, AnUnloadDoesNotWaitForADaemonThatTakesNoConnection)
{
    HungPort hung;
    ASSERT_NE (hung.port, 0);
    loadController (hung.port);

    // The output is trying to connect when the controller goes.
    ASSERT_TRUE (waitUntil ([&] { return hung.someoneWaits(); })) << "the output never tried the port";

    const auto before = std::chrono::steady_clock::now();
    host.reset();
    // A connect left to the system's retries takes about two minutes.
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - before).count(), 10.0);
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
    EXPECT_TRUE (universeSeen.waitFor (looksLike ({0, 99, 0, 0})));
}
