// The show engine's tick: which objects fire in which window, with a fake controller that
// records every call and a player whose position the test sets.
#include "FakeLighting.h"
#include "ScriptedDialogs.h"
#include "Waiting.h"

#include "engine/LightingHost.h"
#include "settings/AppState.h"
#include "workspace/show/ShowEngine.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using Lines = std::vector<std::string>;

struct Objects
{
    juce::OwnedArray<TimelineObj> list;

    TimelineCue* cue (double time, double length = 0.0, const juce::String& preset = "Red", double fadeIn = 0.5,
                      double fadeOut = 2.0)
    {
        return static_cast<TimelineCue*> (
            list.add (new TimelineCue (1, 0, "Wash", preset, time, length, fadeIn, fadeOut)));
    }

    TimelineMemo* memo (double time, double length, const juce::String& text, int startChunk = 0, int endChunk = 0)
    {
        return static_cast<TimelineMemo*> (
            list.add (new TimelineMemo (1, 0, text, text, 0, startChunk, endChunk, time, length)));
    }
};

class EngineHarness
{
public:
    EngineHarness() : outputs (lighting), engine (objects.list, window)
    {
        appInitialised = true;
        engine.setPlayer (&player);
        engine.setChunkSender (&outputs);
        engine.addMemoPanel (&outputs);
    }

    ~EngineHarness() { appInitialised = false; }

    // One tick per player position (seconds from the trim start); the firing calls they made.
    Lines play (const std::vector<double>& positions)
    {
        engine.restart();
        lighting.calls.clear();
        for (const double position : positions)
        {
            player.position = position;
            engine.tick();
        }
        return lighting.firing();
    }

    FakeLighting lighting;
    RecordingOutputs outputs;
    StandingPlayer player;
    Objects objects;
    TimelineWindow window;
    ShowEngine engine;
};

const std::string tempo = "setTempo 120";
const std::string red = "triggerPreset Wash Red 0.5";
const std::string blue = "triggerPreset Wash Blue 0.5";
const std::string off = "triggerPreset Wash Off 2";

struct TickCase
{
    const char* name;
    std::function<void (Objects&)> build;
    double trimStart;
    double latency;
    std::vector<double> positions;
    Lines expected;
};

void PrintTo (const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShowEngineTick : public testing::TestWithParam<TickCase>
{
};

// Cases marked "mended" differ from firing every object in the closed window
// [previous now, max(trim start, now)] and skipping a cue's end once its start fired.
const TickCase tickCases[] = {
    {"MendedFirstWindowIncludesBothEndsLaterWindowsOnlyTheirEnd",
     [] (Objects& o)
     {
         o.cue (0.0, 0.0, "Red");
         o.cue (0.02, 0.0, "Blue");
         o.cue (0.05, 0.0, "Off");
     },
     0.0,
     0.0,
     {0.0, 0.02, 0.04},
     {tempo, red, tempo, blue}},
    {"MendedObjectOnTheBoundaryOfTwoWindowsFiresOnce",
     [] (Objects& o) { o.cue (0.02); },
     0.0,
     0.0,
     {0.0, 0.02, 0.04},
     {tempo, red}},
    {"MendedMemoAtZeroSendsItsChunkOnceWhenPlaybackStarts",
     [] (Objects& o) { o.memo (0.0, 4.0, "Intro", 7); },
     0.0,
     0.0,
     {0.0, 0.0, 0.02, 0.04},
     {"memo Intro", "chunk 7"}},
    {"NothingFiresWhileStoppedAfterTheFirstTick",
     [] (Objects& o) { o.cue (3.0); },
     0.0,
     0.0,
     {5.0, 5.0, 5.0, 5.0},
     {"beginCatchUp", tempo, red, "endCatchUp"}},
    {"MendedBelowTheTrimStartTheTrimmedPartFiresOnce",
     [] (Objects& o)
     {
         o.cue (9.95);
         o.cue (10.005, 0.0, "Blue");
     },
     10.0,
     0.1,
     {0.0, 0.0, 0.05, 0.11, 0.12},
     {"beginCatchUp", tempo, red, "endCatchUp", tempo, blue}},
    {"JumpBackFiresEverythingFromZeroInACatchUp",
     [] (Objects& o)
     {
         o.cue (0.0);
         o.cue (10.0, 0.0, "Blue");
         o.cue (50.0, 0.0, "Off");
     },
     0.0,
     0.0,
     {100.0, 20.0},
     {"beginCatchUp", tempo, red, tempo, blue, tempo, "triggerPreset Wash Off 0.5", "endCatchUp", "beginCatchUp", tempo,
      red, tempo, blue, "endCatchUp"}},
    {"HalfSecondJumpFiresWithoutCatchUp",
     [] (Objects& o) { o.cue (20.3); },
     0.0,
     0.0,
     {20.0, 20.5},
     {"beginCatchUp", "endCatchUp", tempo, red}},
    {"CueWithLengthStartsWithFadeInAndEndsWithOffAndFadeOut",
     [] (Objects& o) { o.cue (10.0, 5.0); },
     0.0,
     0.0,
     {9.99, 10.01, 14.99, 15.01, 15.03},
     {"beginCatchUp", "endCatchUp", tempo, red, "beginCatchUp", "endCatchUp", tempo, off}},
    {"CueShorterThanATickOnlyStartsInANormalTick",
     [] (Objects& o) { o.cue (10.0, 0.01); },
     0.0,
     0.0,
     {9.99, 10.015, 10.03},
     {"beginCatchUp", "endCatchUp", tempo, red}},
    {"MendedCatchUpSwitchesOffCuesThatEndedInIt",
     [] (Objects& o) { o.cue (10.0, 5.0); },
     0.0,
     0.0,
     {20.0},
     {"beginCatchUp", tempo, red, tempo, off, "endCatchUp"}},
    {"MendedCatchUpFiresStartsAndEndsInTheOrderOfTheirTimes",
     [] (Objects& o)
     {
         o.cue (0.0, 20.0, "Red");
         o.cue (5.0, 0.0, "Blue");
     },
     0.0,
     0.0,
     {30.0},
     {"beginCatchUp", tempo, red, tempo, blue, tempo, off, "endCatchUp"}},
    {"CatchUpLeavesARunningCueOn",
     [] (Objects& o) { o.cue (10.0, 15.0); },
     0.0,
     0.0,
     {20.0},
     {"beginCatchUp", tempo, red, "endCatchUp"}},
    {"DisabledCuesNeverFire",
     [] (Objects& o)
     {
         o.cue (1.0)->enabled = false;
         o.cue (2.0, 1.0)->enabled = false;
     },
     0.0,
     0.0,
     {0.0, 0.9, 1.5, 2.4, 3.2, 0.0, 10.0},
     {"beginCatchUp", "endCatchUp"}},
    {"MemoShorterThanATickShowsAndClearsInOneTickWithBothChunksInOrder",
     [] (Objects& o) { o.memo (1.0, 0.01, "Hey", 7, 8); },
     0.0,
     0.0,
     {0.99, 1.02},
     {"beginCatchUp", "endCatchUp", "memo Hey", "chunk 7", "memo ", "chunk 8"}},
    {"MemoShowsAtItsStartAndClearsAtItsEnd",
     [] (Objects& o) { o.memo (1.0, 2.0, "Verse", 7); },
     0.0,
     0.0,
     {0.99, 1.01, 2.0, 2.9, 3.01},
     {"beginCatchUp", "endCatchUp", "memo Verse", "chunk 7", "memo "}},
    {"ObjectsOfOneWindowFireInListOrder",
     [] (Objects& o)
     {
         o.cue (1.01, 0.0, "Blue");
         o.cue (1.0);
         o.memo (1.0, 5.0, "Verse");
     },
     0.0,
     0.0,
     {0.99, 1.02},
     {"beginCatchUp", "endCatchUp", tempo, blue, tempo, red, "memo Verse"}},
};

INSTANTIATE_TEST_SUITE_P (Cases, ShowEngineTick, testing::ValuesIn (tickCases),
                          [] (const testing::TestParamInfo<TickCase>& info) { return std::string (info.param.name); });
} // namespace

TEST_P (ShowEngineTick, FiresTheObjectsOfEachWindow)
{
    const auto& c = GetParam();
    EngineHarness h;
    c.build (h.objects);
    h.window.trimStart = c.trimStart;
    h.player.latency = c.latency;
    EXPECT_EQ (h.play (c.positions), c.expected);
}

TEST (ShowEngine, CountInShowsWithoutTheEnabledTestAndClearsAtItsEnd)
{
    EngineHarness h;
    h.objects.list.add (new TimelineCountIn (7.0, 0.5, "1    \n\nGo"))->enabled = false;
    EXPECT_EQ (h.play ({6.99, 7.01, 7.51}), (Lines{"beginCatchUp", "endCatchUp", "memo 1    \n\nGo"}));

    h.objects.list.getFirst()->enabled = true;
    EXPECT_EQ (h.play ({6.99, 7.01, 7.51}), (Lines{"beginCatchUp", "endCatchUp", "memo 1    \n\nGo", "memo "}));
}

TEST (ShowEngine, NothingFiresBeforeStartUpHasFinishedOrWithoutAController)
{
    EngineHarness h;
    h.objects.cue (1.0);
    h.objects.memo (1.0, 1.0, "Verse", 7);

    appInitialised = false;
    EXPECT_EQ (h.play ({0.0, 1.5}), Lines{});

    appInitialised = true;
    auto* table = lightingControlTable;
    lightingControlTable = nullptr;
    EXPECT_EQ (h.play ({0.0, 1.5}), Lines{});
    lightingControlTable = table;
}

TEST (ShowEngine, ScrubbingFiresNothingAndATickWithoutMovementStopsBothPlayers)
{
    EngineHarness h;
    h.objects.cue (1.0);
    h.engine.restart();

    h.engine.tick (true, 1.5);
    h.engine.tick (true, 2.0);
    EXPECT_EQ (h.player.stops, 0);
    h.engine.tick (true, 2.0);
    EXPECT_EQ (h.player.stops, 1);
    EXPECT_EQ (h.lighting.firing(), Lines{});
}

TEST (ShowEngine, ObjectsMovedWithoutARebuildFireAtTheirNewTime)
{
    EngineHarness h;
    auto* cue = h.objects.cue (5.0);
    h.engine.restart();
    h.player.position = 0.0;
    h.engine.tick();

    cue->time = 0.5;
    h.engine.objectsChanged();
    h.player.position = 0.51;
    h.engine.tick();
    EXPECT_EQ (h.lighting.firing(), (Lines{tempo, red}));
}

TEST (ShowEngine, EachTriggerGetsTheTempoSetLast)
{
    EngineHarness h;
    h.objects.cue (1.0);
    h.engine.setTempo (96.5f);
    EXPECT_EQ (h.play ({0.99, 1.01}), (Lines{"beginCatchUp", "endCatchUp", "setTempo 96.5", red}));
}

TEST (ShowEngine, TickInsideAChunkSendWaitsForTheTickThatSendsIt)
{
    // A seam that ticks again while a tick sends.
    struct NestingSender final : public ShowEngine::ChunkSender
    {
        std::shared_ptr<const ShowEngine::Chunk> readChunk (int chunkId) override
        {
            return harness->outputs.readChunk (chunkId);
        }
        void sendChunk (const ShowEngine::Chunk& chunk, double atMs) override
        {
            harness->outputs.sendChunk (chunk, atMs);
            harness->player.position = harness->player.position + 0.5;
            harness->engine.tick();
        }
        EngineHarness* harness = nullptr;
    };

    EngineHarness h;
    NestingSender sender;
    sender.harness = &h;
    h.engine.setChunkSender (&sender);
    h.objects.memo (0.5, 4.0, "Verse", 7);
    h.objects.memo (0.6, 4.0, "Chorus", 8);
    h.objects.cue (0.9);

    EXPECT_EQ (h.play ({0.0, 0.7, 1.0}), (Lines{"memo Verse", "chunk 7", "memo Chorus", "chunk 8", tempo, red}));
}

namespace
{
// A song that plays in real time from `startMs`, read by the show's clock. It keeps each reading
// (when and where), so that what fired can be set against the ticks that saw the song.
class RunningPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override
    {
        const double readMs = juce::Time::getMillisecondCounterHiRes();
        const double position = std::max (0.0, (readMs - startMs) / 1000.0);
        const std::lock_guard<std::mutex> sl (lock);
        readings.push_back ({readMs, position});
        lastPosition = position;
        return position;
    }
    double getOutputLatency() override { return 0.0; }
    bool isPlaying() override { return true; }
    void stopBoth() override {}

    // Where the song stood at the last reading before `ms` and at the one before that.
    std::pair<double, double> positionsBefore (double ms)
    {
        const std::lock_guard<std::mutex> sl (lock);
        std::pair<double, double> seen{-1.0, -1.0};
        for (const auto& [readMs, position] : readings)
            if (readMs <= ms)
                seen = {seen.second, position};
        return seen;
    }

    // When the last reading and the one before it were taken (the clock's ticks).
    std::pair<double, double> lastTwoReadings()
    {
        const std::lock_guard<std::mutex> sl (lock);
        const auto n = readings.size();
        return {n > 1 ? readings[n - 2].first : 0.0, n > 0 ? readings[n - 1].first : 0.0};
    }

    std::atomic<double> startMs{juce::Time::getMillisecondCounterHiRes()};
    std::atomic<double> lastPosition{0.0};

private:
    std::mutex lock;
    std::vector<std::pair<double, double>> readings;
};

// Records each chunk sent with the time it is due, from whichever thread sends it, and the
// player's last two readings then: a chunk sent ahead is due at the song time it was read for,
// and the clock read the millisecond counter somewhere between those two readings.
class TimedChunks final : public ShowEngine::ChunkSender
{
public:
    struct Sent
    {
        int id;
        double atMs, previousReadMs, readMs;
    };

    explicit TimedChunks (RunningPlayer& p) : player (p) {}

    std::shared_ptr<const ShowEngine::Chunk> readChunk (int chunkId) override
    {
        auto chunk = std::make_shared<ShowEngine::Chunk>();
        chunk->id = chunkId;
        return chunk;
    }
    void sendChunk (const ShowEngine::Chunk& chunk, double atMs) override
    {
        const auto [previousReadMs, readMs] = player.lastTwoReadings();
        const std::lock_guard<std::mutex> sl (lock);
        sent.push_back (
            {chunk.id, atMs > 0.0 ? atMs : juce::Time::getMillisecondCounterHiRes(), previousReadMs, readMs});
    }
    void clearPendingChunks() override
    {
        const std::lock_guard<std::mutex> sl (lock);
        ++clears;
    }

    RunningPlayer& player;
    std::mutex lock;
    std::vector<Sent> sent;
    int clears = 0;
};

// A chunk is timed for `dueMs` when it is due then, but for the moments the clock itself was
// held up between reading the counter and the song: on a loaded machine that gap grows, and
// the bound with it, where a wall-clock tolerance would break.
void expectTimedFor (const TimedChunks::Sent& sent, double dueMs, double earliestCounterReadMs)
{
    const double roundingMs = 0.01;
    EXPECT_LE (sent.atMs, dueMs + roundingMs) << "chunk " << sent.id << " timed late";
    EXPECT_GE (sent.atMs, dueMs - (sent.readMs - earliestCounterReadMs) - roundingMs)
        << "chunk " << sent.id << " timed early";
}
} // namespace

TEST (ShowEngine, TheClockFiresCuesAndChunksOnTimeInOrderAndOnceWhileTheMessageThreadIsBlocked)
{
    const juce::ScopedJuceInitialiser_GUI messageThread;
    EngineHarness h;
    RunningPlayer player;
    TimedChunks chunks (player);
    h.engine.setPlayer (&player);
    h.engine.setChunkSender (&chunks);
    const std::vector<std::pair<double, juce::String>> cues{{0.1, "Red"}, {0.2, "Blue"}, {0.3, "Red"}, {0.4, "Blue"}};
    for (const auto& [time, preset] : cues)
        h.objects.cue (time, 0.0, preset);
    h.objects.memo (0.25, 0.1, "Verse", 7, 8);
    h.engine.restart();

    player.startMs = juce::Time::getMillisecondCounterHiRes();
    h.engine.startClock();
    // The message thread stalls, as under an import: no message, no timer, until the clock has
    // ticked past the last object.
    ASSERT_TRUE (waitUntil ([&] { return player.lastPosition.load() >= 0.5; }));
    h.engine.stopClock();

    // On time as the clock saw the song: each cue fired in the first tick that read the song at
    // or past it, whenever the machine let that tick run.
    std::vector<std::string> triggers;
    for (size_t i = 0; i < h.lighting.calls.size(); ++i)
    {
        if (h.lighting.calls[i].rfind ("triggerPreset", 0) != 0)
            continue;
        const auto k = triggers.size();
        triggers.push_back (h.lighting.calls[i]);
        ASSERT_LT (k, cues.size()) << "a cue fired twice";
        const auto [previous, firing] = player.positionsBefore (h.lighting.stamps[i]);
        EXPECT_GE (firing, cues[k].first) << "cue " << k << " fired early";
        EXPECT_LT (previous, cues[k].first) << "cue " << k << " fired late";
    }
    EXPECT_EQ (triggers, (Lines{red, blue, red, blue}));

    // Each chunk went out once, timed for its memo's start and end.
    ASSERT_EQ (chunks.sent.size(), 2u);
    EXPECT_EQ (chunks.sent[0].id, 7);
    EXPECT_EQ (chunks.sent[1].id, 8);
    for (size_t i = 0; i < 2; ++i)
        expectTimedFor (chunks.sent[i], player.startMs + (i == 0 ? 250.0 : 350.0),
                        std::max (player.startMs.load(), chunks.sent[i].previousReadMs));

    // The memo's texts reach the panel once the message thread runs again, in their order.
    h.lighting.calls.clear();
    EXPECT_TRUE (pumpUntil ([&] { return h.lighting.firing().size() >= 2; }));
    EXPECT_EQ (h.lighting.firing(), (Lines{"memo Verse", "memo "}));
    h.engine.setChunkSender (nullptr);
}

TEST (ShowEngine, ChunksSentAheadAreTakenBackWhenTheSongStopsOrJumps)
{
    EngineHarness h;
    RunningPlayer player;
    TimedChunks chunks (player);
    h.engine.setPlayer (&player);
    h.engine.setChunkSender (&chunks);
    h.objects.memo (1.05, 0.5, "Verse", 7);
    h.engine.restart();

    // Playing on: the chunk goes ahead, stamped with its time, once.
    const double tickedFromMs = juce::Time::getMillisecondCounterHiRes();
    player.startMs = tickedFromMs - 980.0;
    h.engine.tick();
    h.engine.tick();
    ASSERT_EQ (chunks.sent.size(), 1u);
    expectTimedFor (chunks.sent[0], player.startMs + 1050.0, tickedFromMs);
    EXPECT_EQ (chunks.clears, 0);

    // A jump back to the start: what is not out yet is dropped.
    player.startMs = juce::Time::getMillisecondCounterHiRes();
    h.engine.tick();
    EXPECT_EQ (chunks.clears, 1);
    EXPECT_EQ (chunks.sent.size(), 1u);
    h.engine.setChunkSender (nullptr);
}

TEST (ShowEngine, AMemoOfAMegabyteReachesThePanelsAsItsBeginning)
{
    juce::StringArray lines;
    for (int i = 0; i < 100000; ++i)
        lines.add ("Line " + juce::String (i));
    const auto manyLines = lines.joinIntoString ("\n");
    const auto firstLines = lines.joinIntoString ("\n", 0, ShowEngine::shownMemoLines);
    const auto oneLongLine = juce::String::repeatedString ("la ", 350000);

    EngineHarness h;
    h.objects.memo (1.0, 1.0, manyLines);
    h.objects.memo (3.0, 1.0, oneLongLine);
    // The panels drop what comes before the marker: it is what follows it that is cut.
    h.objects.memo (5.0, 1.0, oneLongLine + "[LEFT]" + manyLines);
    h.objects.memo (7.0, 1.0, "[LEFT]Verse\nas it was");

    // Steps of less than a second: no catch-up.
    EXPECT_EQ (h.play ({0.0, 1.0, 1.9, 2.8, 3.0, 3.9, 4.8, 5.0, 5.9, 6.8, 7.0, 7.9, 8.8}),
               (Lines{"memo " + firstLines.toStdString(), "memo ",
                      "memo " + oneLongLine.substring (0, ShowEngine::shownMemoCharacters).toStdString(), "memo ",
                      "memo [LEFT]" + firstLines.toStdString(), "memo ", "memo [LEFT]Verse\nas it was", "memo "}));
}

namespace
{
// A player the test moves tick by tick, playing or standing.
class SteppedPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return position; }
    double getOutputLatency() override { return 0.0; }
    bool isPlaying() override { return playing; }
    void stopBoth() override {}

    double position = 0.0;
    bool playing = false;
};

struct Step
{
    double position;
    bool playing;
    int heldMs = 0; // how long the clock was held up before this tick
};
} // namespace

// The player rewinds a song that played to its end and stands there: that is no jump back, and
// nothing fires until the song plays again, when its opening fires as played.
TEST (ShowEngine, TheEndOfASongFiresNothingAndItsOpeningFiresAgainOnlyWhenItPlays)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps; // after a first tick at 9.5 s, playing; the song ends at 10 s
        Lines expected;          // what those steps fire
    };
    const Lines opening{tempo, "triggerPreset Wash Red 2", "memo Intro", "chunk 7"};
    const Case cases[] = {
        {"RewoundRightAfterTheLastPlayedTick", {{9.97, true}, {0.0, false}, {0.0, false}}, {}},
        {"RewoundAfterTheClockSawItStandAtItsEnd", {{9.97, true}, {10.0, false}, {0.0, false}}, {}},
        {"RewoundWhileTheClockWasHeldUp", {{9.6, true}, {0.0, false, 500}}, {}},
        {"PlayedAgainFromTheStart", {{9.97, true}, {0.0, false}, {0.01, true}}, opening},
        {"StoppedAndRewoundBeforeItsEndIsAJumpBack", {{9.6, true}, {0.0, false}}, opening},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeLighting lighting;
        RecordingOutputs outputs (lighting);
        SteppedPlayer player;
        Objects objects;
        TimelineWindow window;
        window.fileLength = 10.0;
        ShowEngine engine (objects.list, window);
        appInitialised = true;
        const juce::ScopeGuard notInitialised{[] { appInitialised = false; }};
        engine.setPlayer (&player);
        engine.setChunkSender (&outputs);
        engine.addMemoPanel (&outputs);
        objects.cue (0.0, 0.0, "Red", 2.0);
        objects.memo (0.0, 1.0, "Intro", 7);
        engine.restart();

        player.position = 9.5;
        player.playing = true;
        engine.tick();
        lighting.calls.clear();
        for (const auto& step : c.steps)
        {
            if (step.heldMs > 0)
                juce::Thread::sleep (step.heldMs);
            player.position = step.position;
            player.playing = step.playing;
            engine.tick();
        }
        EXPECT_EQ (lighting.firing(), c.expected);
    }
}

namespace
{
// A player that says when the clock still reads it after the test handed it back: each call
// looks at the hand-back as it begins and as it ends, and a call that stands for a slow read
// takes a while between the two.
class HandedBackPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return use (false), 1.0; }
    double getOutputLatency() override { return use (false), 0.0; }
    bool isPlaying() override { return use (true), true; }
    void stopBoth() override {}

    std::atomic<bool> handedBack{false};
    std::atomic<int> calls{0}, usedAfterHandedBack{0};

private:
    void use (bool slow)
    {
        ++calls;
        const bool before = handedBack.load();
        if (slow)
            juce::Thread::sleep (1);
        if (before || handedBack.load())
            ++usedAfterHandedBack;
    }
};
} // namespace

TEST (ShowEngine, TheClockNeverReadsAPlayerOnceSetPlayerHasHandedItBack)
{
    EngineHarness h;
    h.objects.cue (0.5);
    h.engine.restart();
    std::vector<std::unique_ptr<HandedBackPlayer>> players;
    players.push_back (std::make_unique<HandedBackPlayer>());
    h.engine.setPlayer (players.back().get());
    h.engine.startClock();

    for (int i = 0; i < 100; ++i)
    {
        auto* previous = players.back().get();
        players.push_back (std::make_unique<HandedBackPlayer>());
        h.engine.setPlayer (players.back().get());
        previous->handedBack = true;
        // The clock has ticked with the new one: the next swap finds it anywhere in its round.
        while (players.back()->calls.load() < 3)
            std::this_thread::yield();
    }
    h.engine.stopClock();
    h.engine.setPlayer (&h.player);

    int used = 0;
    for (auto& player : players)
        used += player->usedAfterHandedBack.load();
    EXPECT_EQ (used, 0);
}

namespace
{
// A controller of two shows that applies each call to whichever is current when it comes, as
// a real one does: a catch-up begun on one show and ended on the other leaves the first held.
class TwoShowController
{
public:
    TwoShowController()
    {
        current = 0;
        switchesInACatchUp = 0;
        catchingUp[0] = catchingUp[1] = false;
        table.registerHostCallbacks = [] (LightingHostCallbacks*) {};
        table.setTempo = [] (float) {};
        table.getNumShows = [] { return 2; };
        table.getCurrentShowName = [] { return names[current.load()]; };
        table.getShowName = [] (int i) { return names[i & 1]; };
        table.loadShow = [] (const char* name)
        {
            if (catchingUp[0] || catchingUp[1])
                ++switchesInACatchUp;
            current = std::strcmp (name, names[1]) == 0 ? 1 : 0;
            return 1;
        };
        table.triggerPreset = [] (const char*, const char*, float) {};
        table.beginCatchUp = []
        {
            catchingUp[current.load()] = true;
            // A catch-up takes the controller a moment.
            juce::Thread::sleep (1);
        };
        table.endCatchUp = [] { catchingUp[current.load()] = false; };
        previous = lightingControlTable;
        lightingControlTable = &table;
    }

    ~TwoShowController() { lightingControlTable = previous; }

    static constexpr const char* names[2] = {"Club", "Theatre"};
    static inline std::atomic<int> current{0}, switchesInACatchUp{0};
    static inline std::atomic<bool> catchingUp[2]{};

private:
    LightingControlTable table{};
    LightingControlTable* previous = nullptr;
};

// Every tick a catch-up: the song jumps between 2 s and 4 s.
class JumpingPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return (jumps++ % 2 == 0) ? 2.0 : 4.0; }
    double getOutputLatency() override { return 0.0; }
    bool isPlaying() override { return true; }
    void stopBoth() override {}

    std::atomic<int> jumps{0};
};
} // namespace

// The window switches the controller's show while the clock catches up: a catch-up ends on the
// show it began on, so no show is left holding its look.
TEST (ShowEngine, AShowSwitchNeverComesInsideTheClocksCatchUp)
{
    ScriptedDialogs dialogs;
    TwoShowController controller;
    Objects objects;
    TimelineWindow window;
    ShowEngine engine (objects.list, window);
    appInitialised = true;
    const juce::ScopeGuard notInitialised{[] { appInitialised = false; }};
    JumpingPlayer player;
    engine.setPlayer (&player);
    objects.cue (1.0);
    objects.cue (3.0, 0.0, "Blue");
    engine.restart();

    engine.startClock();
    for (int i = 0; i < 60; ++i)
    {
        ASSERT_TRUE (ShowEngine::switchLightingShow (TwoShowController::names[(i + 1) % 2]));
        // One catch-up at least before the next switch.
        const int jumps = player.jumps.load();
        while (player.jumps.load() < jumps + 2)
            std::this_thread::yield();
    }
    engine.stopClock();
    engine.setPlayer (nullptr);

    EXPECT_EQ (TwoShowController::switchesInACatchUp.load(), 0);
    EXPECT_FALSE (TwoShowController::catchingUp[0].load());
    EXPECT_FALSE (TwoShowController::catchingUp[1].load());
}
