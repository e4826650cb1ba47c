/*
 * Exercises FilePlayerProcessor by calling processBlock by hand at 44.1 kHz in 512-frame blocks
 * and checking the samples, states and counters it produces. Files are written on the fly at
 * levels that survive the 16-bit round trip exactly, and expected outputs are shifted by the
 * limiter's 66-frame delay. render and playBlocks wait for the player's read-ahead before each
 * block, since they run faster than real time; pump and pumpUntil run the message loop so the
 * player's timer can stop, switch songs and broadcast states, which StateRecorder captures.
 * AudioThread renders on a thread of its own under the callback lock for the races, and
 * ScopedAllocationCounter and ScopedLockCounter check blocks, loop passes and song switches.
 */
#include "AllocationCounter.h"
#include "EngineFixtures.h"
#include "LockCounter.h"
#include "ScriptedDialogs.h"
#include "Waiting.h"
#include "engine/FilePlayerProcessor.h"
#include "settings/AudioFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
// The first 66 output frames after a start or restart are silent, and a sample fed in at frame t
// comes out at t + 66.
constexpr int limiterDelay = 66; // frames at 44100 Hz

// Waits until the player's read-ahead holds the block it renders next.
void awaitBlock (const FilePlayerProcessor& p)
{
    // When waitUntil returns false the expectation fails, but the caller still renders the block.
    EXPECT_TRUE (waitUntil ([&] { return readAheadHolds (p, blockSize); })) << "the read-ahead fell behind";
}

// Reads getState() when the callback runs, not when the change was sent, so seen holds the state
// as the message thread finds it; changes merged into one callback may show up once.
struct StateRecorder final : juce::ChangeListener
{
    explicit StateRecorder (FilePlayerProcessor& p) : player (p) { player.addChangeListener (this); }
    // Unregistering in the destructor keeps the player from calling a destroyed recorder.
    ~StateRecorder() override { player.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { seen.push_back (player.getState()); }

    FilePlayerProcessor& player;
    std::vector<int> seen;
};

class FilePlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registers into the shared audioFormatManager before the player opens any file; the gated
        // test clears it again at its end.
        registerAudioFormats (audioFormatManager);
        player.prepareToPlay (rate, blockSize);
    }

    // The static both-player calls reach players through these pointers; resetting them keeps a
    // later test from reaching this test's destroyed players.
    void TearDown() override
    {
        mainFilePlayer = nullptr;
        clickFilePlayer = nullptr;
    }

    // Runs the message loop for ms milliseconds so the player's timer and pending change messages
    // get handled.
    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // The read-ahead thread fills the transport's buffer after a selection or a move: waits
    // until it holds the first blocks a test renders.
    static void settle (const FilePlayerProcessor& p)
    {
        // Sixteen blocks, 8192 frames, cover the blocks most tests render right after.
        EXPECT_TRUE (waitUntil ([&] { return readAheadHolds (p, 16 * blockSize); })) << "the read-ahead never filled";
    }
    void settle() { settle (player); }

    juce::AudioBuffer<float> render (FilePlayerProcessor& p, int numBlocks = 1)
    {
        // One output of numBlocks × 512 frames, e.g. 1024 for two blocks, filled block by block.
        juce::AudioBuffer<float> out (2, numBlocks * blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < numBlocks; ++b)
        {
            // Keeps this faster-than-real-time reader behind the read-ahead thread.
            awaitBlock (p);
            // Cleared each time so the player writes into silence rather than into the previous
            // block.
            block.clear();
            p.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }
        return out;
    }

    juce::File loadConstant (FilePlayerProcessor& p, const juce::String& name, double seconds, bool loop = false)
    {
        auto file = writeConstantWav (testFolder().getChildFile (name), rate, seconds);
        // Preloading comes first because selectFile finds only sources preloaded with the same
        // path and trims.
        p.preloadFile (file.getFullPathName(), 0.0, 0.0);
        EXPECT_TRUE (p.selectFile (file.getFullPathName(), loop, 0.0, 0.0));
        return file;
    }

    // Declared before the player so the message manager outlives it, members being destroyed in
    // reverse order.
    juce::ScopedJuceInitialiser_GUI gui;
    FilePlayerProcessor player;
};

// Sample i of the indexed fixture: a level that names its index, exact through 16 bits (the
// writer scales by 32767 and the reader by 32768, which agree below 0.5).
float indexLevel (juce::int64 i)
{
    // i = 0 gives 1/32768, i = 15999 gives 16000/32768 ≈ 0.488, and i = 16000 wraps back to
    // 1/32768, so neighbouring samples always differ and a sample off by one shows.
    return (float)(i % 16000 + 1) / 32768.0f;
}

// One-second files named stem0.wav, stem1.wav, ..., file i at the level step x (i + 1), with
// no trims.
std::pair<juce::StringArray, juce::Array<double>> writeLevelFiles (const juce::String& stem, int count, float step)
{
    // For count 20 and step 0.01 the levels run 0.01, 0.02 … 0.20; the second array holds a zero
    // trim per file, used for start and end alike.
    std::pair<juce::StringArray, juce::Array<double>> files;
    for (int i = 0; i < count; ++i)
    {
        files.first.add (writeConstantWav (testFolder().getChildFile (stem + juce::String (i) + ".wav"), rate, 1.0,
                                           step * (float)(i + 1))
                             .getFullPathName());
        files.second.add (0.0);
    }
    return files;
}

// Stands in for the graph on the audio thread: blocks back to back, or with a pause after each.
class AudioThread
{
public:
    // The thread is the last member, so running and blocks are set before run() starts reading
    // them.
    AudioThread (FilePlayerProcessor& p, int pauseMicroseconds)
        : player (p), pause (pauseMicroseconds), thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        // Clearing the flag and joining before any member goes keeps run() from touching the
        // player after the test lets it go.
        running = false;
        thread.join();
    }

    int blocksRendered() const { return blocks; }

    void waitForBlocks (int count) const
    {
        // Counts from the blocks rendered so far, e.g. 3 more than now; there is no time limit.
        const int target = blocks + count;
        while (blocks < target)
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        while (running)
        {
            {
                // The lock is held for the block only, so message-thread calls that take the same
                // lock get in between blocks.
                const juce::ScopedLock sl (player.getCallbackLock());
                player.processBlock (block, midi);
            }
            ++blocks;
            // With a pause the thread renders at a device-like pace; without, back to back.
            if (pause > 0)
                std::this_thread::sleep_for (std::chrono::microseconds (pause));
        }
    }

    FilePlayerProcessor& player;
    const int pause;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread thread;
};
} // namespace

TEST_F (FilePlayerTest, SourceKeyJoinsPathAndTrimsWithFiveDecimals)
{
    // Trims print with five decimals after the path, so 1.5 becomes "1.50000" and 0.125 "0.12500".
    EXPECT_EQ (FilePlayerProcessor::makeSourceKey ("/m/a.wav", 0.0, 0.0), "/m/a.wav.0.00000.0.00000");
    EXPECT_EQ (FilePlayerProcessor::makeSourceKey ("/m/a.wav", 1.5, 0.125), "/m/a.wav.1.50000.0.12500");
}

TEST_F (FilePlayerTest, StartFromZeroPlaysAtFullGainAfterTheLimiterDelay)
{
    loadConstant (player, "dc.wav", 3.0);
    settle();

    player.startWithFade (1.5);

    // From position zero the fade is skipped: gain is 1 at once even with a 1.5 s fade asked for.
    EXPECT_EQ (player.getFadeGain(), 1.0f);
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateStarted);
    auto out = render (player, 2);
    for (int i = 0; i < 2 * blockSize; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), i < limiterDelay ? 0.0f : 0.5f) << i;
}

TEST_F (FilePlayerTest, StartFromLaterPositionRampsFromSilenceOverTheFadeTime)
{
    loadConstant (player, "dc.wav", 12.0);
    player.setPosition (10.0);
    settle();

    player.startWithFade (1.5);
    ASSERT_EQ (player.getFadeGain(), 0.0f);

    // Gain added per block: 512 / (44100 × 1.5) ≈ 0.00774, so full gain comes after 129.2 blocks.
    const auto step = (float)(blockSize * (1.0 / (rate * 1.5)));
    const int numBlocks = 140; // 1.5 s is 129.2 blocks
    auto out = render (player, numBlocks);

    // Sized limiterDelay frames longer so the shifted writes of the last block stay in range; only
    // the first numBlocks × 512 are compared.
    std::vector<float> expected ((size_t)numBlocks * blockSize + limiterDelay, 0.0f);
    float gain = 0.0f;
    for (int b = 0; b < numBlocks; ++b)
    {
        // Within a block the gain moves linearly from its value at the block's start to its value
        // at the end, stopping at 1.
        const float start = gain;
        gain = std::min (1.0f, gain + step);
        for (int k = 0; k < blockSize; ++k)
            expected[(size_t)(b * blockSize + k + limiterDelay)] =
                0.5f * (start + (float)k * (gain - start) / blockSize);
    }

    EXPECT_EQ (player.getFadeGain(), 1.0f);
    for (int i = 0; i < numBlocks * blockSize; ++i)
        ASSERT_NEAR (out.getSample (1, i), expected[(size_t)i], 1e-5) << i;
    // Halfway through the fade, 33075 frames in, the gain is about 0.5 and the 0.5 file reads
    // about 0.25.
    EXPECT_NEAR (out.getSample (0, (int)(0.75 * rate) + limiterDelay), 0.25f, 0.002f);
}

TEST_F (FilePlayerTest, FadeOutGoesSilentAndStopsWithStateTwoOnTheNextTick)
{
    loadConstant (player, "dc.wav", 3.0);
    settle();
    player.startWithFade (0.0);
    render (player, 4);
    StateRecorder recorder (player);

    player.stopWithFade (0.05); // 0.232 of full gain per block
    render (player, 5);
    // Five blocks of 0.232 take the gain from 1 past 0, where it stays.
    EXPECT_EQ (player.getFadeGain(), 0.0f);
    EXPECT_TRUE (player.isPlaying()) << "the transport runs on until the timer stops it";
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateStarted);

    auto silent = render (player, 2);
    // The first limiterDelay frames still come out of the limiter from the block before, so
    // silence is checked from there on.
    for (int i = limiterDelay; i < 2 * blockSize; ++i)
        ASSERT_EQ (silent.getSample (0, i), 0.0f) << i;

    // 150 ms covers the timer's tick, which stops the transport and broadcasts the stop.
    pump (150);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateStopped);
    ASSERT_FALSE (recorder.seen.empty());
    EXPECT_EQ (recorder.seen.front(), FilePlayerProcessor::stateStopped);
}

// A fade-out can only end while its transport plays. Another track selected in the middle of
// it (a double click in the library, a new show) must not carry it over: the next start would
// fade out by itself and stop.
TEST_F (FilePlayerTest, AFadeOutCutShortBySelectingAnotherTrackLeavesTheNextStartAtFullGain)
{
    loadConstant (player, "first.wav", 3.0);
    settle();
    player.startWithFade (0.0);
    render (player, 4);
    player.stopWithFade (1.5);
    render (player, 4);
    // The fade-out is under way, not finished, when the next track is selected.
    ASSERT_LT (player.getFadeGain(), 1.0f);

    loadConstant (player, "second.wav", 3.0);
    settle();
    pump (150);
    player.startWithFade (1.5);
    // 2 s is 88200 frames, 172 whole blocks, far past where a 1.5 s fade carried over would have
    // ended.
    const int blocksOfTwoSeconds = (int)(2.0 * rate / blockSize);
    auto out = render (player, blocksOfTwoSeconds);
    pump (150);

    EXPECT_FLOAT_EQ (out.getSample (0, out.getNumSamples() - 1), 0.5f);
    EXPECT_TRUE (player.isPlaying());
}

// New trims reload the song in place: a fade-out under way goes on to its stop.
TEST_F (FilePlayerTest, AReloadDuringAFadeOutStillEndsInAStop)
{
    loadConstant (player, "three.wav", 3.0);
    settle();
    player.startWithFade (0.0);
    render (player, 4);
    player.stopWithFade (0.05);
    render (player, 2);

    // New trims of 0.1 s at each end while the fade-out runs.
    player.reload (0.1, 0.1);
    settle();
    render (player, 5);

    // The fade has reached silence on the audio thread; the timer completes the stop.
    EXPECT_EQ (player.getFadeGain(), 0.0f);
    // pumpUntil keeps running the message loop until the state reads stopped or it gives up.
    EXPECT_TRUE (pumpUntil ([&] { return player.getState() == FilePlayerProcessor::stateStopped; }))
        << "still playing after its wait";
    EXPECT_FALSE (player.isPlaying());
}

TEST_F (FilePlayerTest, RestartEmptiesTheLimiterOnTheAudioThreadSoPlaybackStartsWithItsDelay)
{
    loadConstant (player, "dc.wav", 3.0);
    settle();
    player.startWithFade (0.0);
    render (player, 4);

    // Both requests come from the message thread; the next block takes them up.
    player.stopWithFade (0.0);
    player.startWithFade (0.0);
    auto out = render (player);

    // The limiter starts empty again, so its first 66 frames are silent instead of carrying the
    // last block before the stop.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), i < limiterDelay ? 0.0f : 0.5f) << i;
}

TEST_F (FilePlayerTest, StopWithoutFadeOrWhileNotPlayingStopsAtOnce)
{
    loadConstant (player, "dc.wav", 3.0);

    // Nothing is playing, so the 1.5 s fade is not waited for.
    player.stopWithFade (1.5);
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateStopped);

    player.startWithFade (0.0);
    ASSERT_TRUE (player.isPlaying());
    // A zero fade stops the transport within the call.
    player.stopWithFade (0.0);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateStopped);
}

TEST_F (FilePlayerTest, EndWithoutLoopReportsThreeWithThePositionBackAtZero)
{
    loadConstant (player, "short.wav", 0.2, false);
    settle();
    StateRecorder recorder (player);
    player.startWithFade (0.0);

    // 0.2 s is 8820 frames; 25 blocks, 12800 frames, run well past the end.
    render (player, 25); // 0.2 s is 17.2 blocks
    EXPECT_FALSE (player.isPlaying());
    pump (150);

    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateEndReached);
    EXPECT_EQ (recorder.seen.back(), FilePlayerProcessor::stateEndReached);
    // The position is back at the section's start once the end is reported.
    EXPECT_EQ (player.getPosition(), 0.0);
}

TEST_F (FilePlayerTest, EndWithLoopRestartsFromZeroAtFullGainAndReportsEight)
{
    loadConstant (player, "short.wav", 0.2, true);
    settle();
    // A second settle: moving the position refills the read-ahead from the new place.
    player.setPosition (0.1);
    settle();
    player.startWithFade (1.0);
    StateRecorder recorder (player);

    int blocks = 0;
    // A position under 0.05 s after starting at 0.1 s means the pass wrapped to the start; 30
    // blocks bound the wait.
    while (player.getPosition() >= 0.05 && blocks < 30)
    {
        render (player);
        ++blocks;
    }
    ASSERT_LT (blocks, 30) << "never restarted";

    EXPECT_TRUE (player.isPlaying());
    // The 1.0 s fade-in from 0.1 s would take 86 blocks, yet after the wrap, about 9 blocks in,
    // gain is full: a loop restart drops the fade.
    EXPECT_EQ (player.getFadeGain(), 1.0f);
    pump (150);
    ASSERT_FALSE (recorder.seen.empty());
    EXPECT_EQ (recorder.seen.front(), FilePlayerProcessor::stateRestartedByLooping);
}

TEST_F (FilePlayerTest, StopRightAfterALoopPassEndsInStateTwo)
{
    loadConstant (player, "loop.wav", 0.02, true); // 882 frames
    settle();
    player.startWithFade (0.0);
    StateRecorder recorder (player);

    render (player, 3);
    // Three blocks are 1536 frames; one 882-frame pass leaves the position at 654 frames, about
    // 0.0148 s.
    ASSERT_NEAR (player.getPosition(), (3 * blockSize - 882) / rate, 0.5 / rate) << "one pass went by";
    player.stopWithFade (0.0);
    pump (150);

    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateStopped);
    ASSERT_FALSE (recorder.seen.empty());
    // The last state the listener sees is the stop, not a restart noted during the pass.
    EXPECT_EQ (recorder.seen.back(), FilePlayerProcessor::stateStopped);
}

struct PaceCase
{
    const char* name;
    // Microseconds AudioThread sleeps after each block; 0 renders back to back.
    int pauseMicroseconds;
};

class FilePlayerStopRace : public FilePlayerTest, public testing::WithParamInterface<PaceCase>
{
};

TEST_P (FilePlayerStopRace, EveryStopOfALoopingTrackStaysAStop)
{
    loadConstant (player, "loop.wav", 0.02, true); // a pass every two blocks
    settle();
    StateRecorder recorder (player);
    AudioThread audio (player, GetParam().pauseMicroseconds);

    int undone = 0;
    for (int round = 0; round < 300; ++round)
    {
        player.startWithFade (0.0);
        // Waits 1 to 4 blocks by round, so the stop lands at different points of the two-block
        // pass.
        audio.waitForBlocks (1 + round % 4);
        if (round % 25 == 0)
            pump (70); // the timer hands on what the audio thread noted while it loops

        player.stopWithFade (0.0);
        audio.waitForBlocks (3);
        // Any of the three showing play after three blocks counts as a stop the audio thread
        // undid.
        if (player.isPlaying() || player.getCurrentTransport()->isPlaying() ||
            player.getState() != FilePlayerProcessor::stateStopped)
            ++undone;
    }
    pump (150);

    EXPECT_EQ (undone, 0);
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateStopped);
    ASSERT_FALSE (recorder.seen.empty());
    EXPECT_EQ (recorder.seen.back(), FilePlayerProcessor::stateStopped);
}

// The names become the instance suffixes, e.g. ".../Paced".
INSTANTIATE_TEST_SUITE_P (Pace, FilePlayerStopRace,
                          testing::Values (PaceCase{"BackToBack", 0}, PaceCase{"Paced", 1000}),
                          [] (const testing::TestParamInfo<PaceCase>& info) { return info.param.name; });

struct PassCase
{
    const char* name;
    double trimStart, trimEnd;
    // Frames, truncated: for trims 0.125 and 0.25 of the 0.75 s file, 0.125 × 44100 = 5512.5 gives
    // 5512 and 0.375 × 44100 = 16537.5 gives 16537.
    juce::int64 firstSample, length; // of the trimmed section in the file
    double startAt;
    // startAt in frames within the section, e.g. 0.25 s is 11025.
    juce::int64 startSample; // in the section
    bool loop;
};

class FilePlayerPasses : public FilePlayerTest, public testing::WithParamInterface<PassCase>
{
};

TEST_P (FilePlayerPasses, PlaysTheTrimmedSectionSampleForSampleFromWhereItWasPut)
{
    const auto c = GetParam();
    // 33075 frames, 0.75 s, each sample's level naming its index.
    auto file = writeWav (testFolder().getChildFile ("indexed.wav"), 2, rate, 33075,
                          [] (int, juce::int64 i) { return indexLevel (i); });
    player.preloadFile (file.getFullPathName(), c.trimStart, c.trimEnd);
    ASSERT_TRUE (player.selectFile (file.getFullPathName(), c.loop, c.trimStart, c.trimEnd));
    player.setPosition (c.startAt);
    settle();
    player.startWithFade (0.0);

    const int numBlocks = 140;
    auto out = render (player, numBlocks);

    // What goes into the limiter; it comes out unchanged, limiterDelay frames later.
    std::vector<float> in ((size_t)(numBlocks * blockSize), 0.0f);
    for (juce::int64 t = 0; t < (juce::int64)in.size(); ++t)
    {
        // For looping sections the index wraps by the section length; otherwise frames past its
        // end stay 0.
        const auto p = c.startSample + t;
        if (c.loop || p < c.length)
            in[(size_t)t] = indexLevel (c.firstSample + p % c.length);
    }

    // Once the end has gone through the limiter, blocks are silent.
    const int lastAudibleFrame =
        c.loop ? numBlocks * blockSize : (int)((c.length - c.startSample) / blockSize + 1) * blockSize;

    // lastAudibleFrame counts whole blocks through the one the end falls in: for 16537 − 11025 =
    // 5512 frames, 5512 / 512 + 1 = 11 blocks, 5632 frames.
    for (int j = 0; j < numBlocks * blockSize; ++j)
    {
        const float expected = j < limiterDelay || j >= lastAudibleFrame ? 0.0f : in[(size_t)(j - limiterDelay)];
        ASSERT_EQ (out.getSample (0, j), expected) << j;
        ASSERT_EQ (out.getSample (1, j), expected) << j;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Sections, FilePlayerPasses,
    testing::Values (PassCase{"WholeFileLooping", 0.0, 0.0, 0, 33075, 0.0, 0, true},
                     PassCase{"TrimmedLooping", 0.125, 0.25, 5512, 16537, 0.0, 0, true},
                     PassCase{"TrimmedFromAPlaceToItsEnd", 0.125, 0.25, 5512, 16537, 0.25, 11025, false},
                     PassCase{"TrimmedLoopingFromAPlace", 0.125, 0.0, 5512, 27562, 0.5, 22050, true}),
    [] (const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

struct TrimCase
{
    double trimStart, trimEnd, expectedEnd;
};

class FilePlayerTrims : public FilePlayerTest, public testing::WithParamInterface<TrimCase>
{
};

TEST_P (FilePlayerTrims, EndIsTheFileLengthLessBothTrims)
{
    const auto c = GetParam();
    auto file = writeConstantWav (testFolder().getChildFile ("three.wav"), rate, 3.0);

    player.preloadFile (file.getFullPathName(), c.trimStart, c.trimEnd);

    EXPECT_TRUE (player.selectFile (file.getFullPathName(), false, c.trimStart, c.trimEnd));
    EXPECT_NEAR (player.getEndSeconds(), c.expectedEnd, 1e-6);
}

// Trims that add up to the file's length, or a start trim beyond it, leave an end of 0.
INSTANTIATE_TEST_SUITE_P (Trims, FilePlayerTrims,
                          testing::Values (TrimCase{0.0, 0.0, 3.0}, TrimCase{0.5, 1.0, 1.5}, TrimCase{2.0, 2.0, 0.0},
                                           TrimCase{5.0, 0.0, 0.0}),
                          [] (const testing::TestParamInfo<TrimCase>& info)
                          {
                              // Names come from tenths of a second, e.g. 0.5 and 1.0 give
                              // "Start5End10".
                              return "Start" + std::to_string ((int)(info.param.trimStart * 10)) + "End" +
                                     std::to_string ((int)(info.param.trimEnd * 10));
                          });

TEST_F (FilePlayerTest, LoopingSourceWithNothingLeftAfterItsTrimsDoesNotRestartEveryBlock)
{
    auto file = writeConstantWav (testFolder().getChildFile ("three.wav"), rate, 3.0);
    // 2 s off each end of a 3 s file leaves nothing to play.
    player.preloadFile (file.getFullPathName(), 2.0, 2.0);
    ASSERT_TRUE (player.selectFile (file.getFullPathName(), true, 2.0, 2.0));
    ASSERT_EQ (player.getEndSeconds(), 0.0);
    settle();

    StateRecorder recorder (player);
    player.startWithFade (0.0);
    for (int block = 0; block < 6; ++block)
    {
        render (player);
        pump (80); // past a 66-ms tick, which broadcasts a restart
    }

    // At most one restart is broadcast over six ticks, not one per block.
    EXPECT_LE (std::count (recorder.seen.begin(), recorder.seen.end(), FilePlayerProcessor::stateRestartedByLooping),
               1);
}

TEST_F (FilePlayerTest, OtherTrimsThanPreloadedAreNotFoundAndPlayNothing)
{
    auto file = writeConstantWav (testFolder().getChildFile ("three.wav"), rate, 3.0);
    player.preloadFile (file.getFullPathName(), 0.5, 0.0);

    // The key differs in its start trim, so no source is found.
    EXPECT_FALSE (player.selectFile (file.getFullPathName(), false, 0.0, 0.0));
    EXPECT_FALSE (player.hasCurrentTransport());
    EXPECT_EQ (player.getEndSeconds(), 0.0);

    player.startWithFade (0.0);
    auto out = render (player, 2);
    // With no transport, the rendered blocks are silent.
    EXPECT_EQ (out.getMagnitude (0, 2 * blockSize), 0.0f);
}

TEST_F (FilePlayerTest, EmptyPathDetachesAndEmptyPreloadKeepsSources)
{
    auto a = writeConstantWav (testFolder().getChildFile ("a.wav"), rate, 1.0);
    auto b = writeConstantWav (testFolder().getChildFile ("b.wav"), rate, 1.0);
    // The second a.wav and the empty path add no source: two are held.
    player.preloadFiles ({a.getFullPathName(), b.getFullPathName(), a.getFullPathName(), ""}, {0.0, 0.0, 0.0, 0.0},
                         {0.0, 0.0, 0.0, 0.0});
    player.finishOpening();
    EXPECT_EQ (player.getNumPreloadedSources(), 2);

    // An empty list leaves the held sources in place.
    player.preloadFiles ({}, {}, {});
    EXPECT_EQ (player.getNumPreloadedSources(), 2);
    EXPECT_TRUE (player.selectFile (b.getFullPathName(), false, 0.0, 0.0));

    // The empty path selects nothing and still returns true, dropping the current transport.
    EXPECT_TRUE (player.selectFile ({}, false, 0.0, 0.0));
    EXPECT_FALSE (player.hasCurrentTransport());

    // A single preload replaces the held sources: b is no longer found.
    player.preloadFile (a.getFullPathName(), 0.0, 0.0);
    EXPECT_EQ (player.getNumPreloadedSources(), 1);
    EXPECT_FALSE (player.selectFile (b.getFullPathName(), false, 0.0, 0.0));
}

TEST_F (FilePlayerTest, SetPositionClampsToTheTrimmedRangeAndReportsFour)
{
    player.setPosition (5.0);
    // 0 is the state before anything was reported.
    EXPECT_EQ (player.getState(), 0) << "no transport, no effect";

    loadConstant (player, "three.wav", 3.0);

    // Clamped to the start: -3.0 gives 0.0.
    player.setPosition (-3.0);
    EXPECT_EQ (player.getPosition(), 0.0);
    EXPECT_EQ (player.getState(), FilePlayerProcessor::statePositionSet);

    // Clamped to the end, here 3.0 s with no trims.
    player.setPosition (1e9);
    EXPECT_NEAR (player.getPosition(), player.getEndSeconds(), 1.0 / rate);
    EXPECT_NEAR (player.getPosition(), 3.0, 1.0 / rate);
}

TEST_F (FilePlayerTest, ReloadWithNewTrimsKeepsPositionPlayStateAndLoopFlags)
{
    auto file = loadConstant (player, "three.wav", 3.0, true);
    // The flag given at select was true; the toggle switches looping off without changing it.
    player.toggleLoop();
    player.setPosition (1.0);
    player.startWithFade (0.0);

    // 0.5 s off each end of the 3 s file leaves an end of 2.0 s.
    player.reload (0.5, 0.5);

    EXPECT_TRUE (player.isPlaying());
    EXPECT_NEAR (player.getPosition(), 1.0, 1.0 / rate);
    EXPECT_NEAR (player.getEndSeconds(), 2.0, 1e-6);
    EXPECT_TRUE (player.getLoopAtSelect());
    EXPECT_FALSE (player.isLooping());
    EXPECT_EQ (player.getNumPreloadedSources(), 1);
    // The reload changed the source's key, so the untrimmed key is no longer held.
    EXPECT_FALSE (player.selectFile (file.getFullPathName(), true, 0.0, 0.0)) << "the old trims were dropped";
}

TEST_F (FilePlayerTest, VolumeInDecibelsScalesTheMainPlayerOnly)
{
    FilePlayerProcessor click;
    click.prepareToPlay (rate, blockSize);
    // setVolumeDb reaches the players through these shared pointers.
    mainFilePlayer = &player;
    clickFilePlayer = &click;
    loadConstant (player, "dc.wav", 3.0);
    settle();

    FilePlayerProcessor::setVolumeDb (-6.0f);

    // -6 dB is 10^(-6/20) ≈ 0.501187.
    EXPECT_NEAR (player.getVolumeGain(), 0.501187, 1e-6);
    EXPECT_EQ (click.getVolumeGain(), 1.0f);
    player.startWithFade (0.0);
    auto out = render (player, 2);
    // Frame 900 is past the limiter delay: 0.5 × 0.501187.
    EXPECT_NEAR (out.getSample (0, 900), 0.5 * 0.501187, 1e-5);

    // Whoever hands it a volume, none beyond the knob's -60 to +20 dB reaches the outputs.
    struct Case
    {
        float decibels, gain;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Out of range the gain is clamped: +20 dB and above, infinity included, give 10; -60 dB and
    // minus infinity give 0.001; NaN gives 1, as 0 dB.
    for (const auto& c : {Case{20.0f, 10.0f}, Case{1e30f, 10.0f}, Case{inf, 10.0f}, Case{-60.0f, 0.001f},
                          Case{-inf, 0.001f}, Case{std::numeric_limits<float>::quiet_NaN(), 1.0f}})
    {
        FilePlayerProcessor::setVolumeDb (c.decibels);
        // The tolerance scales with the gain, so 0.001 is checked as tightly as 10.
        EXPECT_NEAR (player.getVolumeGain(), c.gain, c.gain * 1e-6) << c.decibels;
    }
}

TEST_F (FilePlayerTest, SetPositionOfBothRestartsAnEndedClickWhileTheMainPlays)
{
    FilePlayerProcessor click;
    click.prepareToPlay (rate, blockSize);
    mainFilePlayer = &player;
    clickFilePlayer = &click;
    loadConstant (player, "dc.wav", 3.0);
    // 0.05 s is 2205 frames; the 8 blocks rendered below, 4096 frames, end it.
    loadConstant (click, "click.wav", 0.05);
    settle();
    settle (click);
    FilePlayerProcessor::startBoth (0.0);
    render (click, 8);
    ASSERT_FALSE (click.isPlaying());

    // Only the click had ended; setting both positions restarts it at full gain and moves the main
    // to the same place.
    FilePlayerProcessor::setPositionOfBoth (0.01);

    EXPECT_TRUE (click.isPlaying());
    EXPECT_EQ (click.getFadeGain(), 1.0f);
    EXPECT_NEAR (player.getPosition(), 0.01, 1.0 / rate);
    EXPECT_EQ (click.getState(), FilePlayerProcessor::stateStarted);
}

TEST_F (FilePlayerTest, MainPlayerCountsAsPlayingOnlyWhenSelectedForLooping)
{
    FilePlayerProcessor click;
    mainFilePlayer = &player;
    clickFilePlayer = &click;
    loadConstant (player, "dc.wav", 3.0, false);
    loadConstant (click, "click.wav", 3.0, false);
    StateRecorder mainRecorder (player), clickRecorder (click);

    player.startWithFade (0.0);
    EXPECT_TRUE (player.isPlaying());
    // Playing without loop at select does not count as the main playing.
    EXPECT_FALSE (FilePlayerProcessor::isMainPlaying());

    // Selected again with loop true, it counts.
    loadConstant (player, "dc.wav", 3.0, true);
    player.startWithFade (0.0);
    EXPECT_TRUE (FilePlayerProcessor::isMainPlaying());
    EXPECT_EQ (FilePlayerProcessor::getMainState(), FilePlayerProcessor::stateStarted);

    // Both players flip: the main stops looping and the click, selected without loop, starts.
    FilePlayerProcessor::toggleLoopOfBoth();
    EXPECT_FALSE (FilePlayerProcessor::isMainLooping());
    EXPECT_TRUE (click.isLooping());
    EXPECT_TRUE (player.getLoopAtSelect()) << "a toggle leaves the flag given to the selection";
    // 30 ms lets the change messages arrive.
    pump (30);
    EXPECT_EQ (mainRecorder.seen.back(), FilePlayerProcessor::stateLoopToggled);
    EXPECT_EQ (clickRecorder.seen.back(), FilePlayerProcessor::stateLoopToggled);
}

TEST_F (FilePlayerTest, PlayingTicksAlternateFiveAndSeven)
{
    loadConstant (player, "dc.wav", 3.0);
    player.startWithFade (0.0);
    StateRecorder recorder (player);

    pump (500);

    ASSERT_GE (recorder.seen.size(), 4u);
    // Neighbouring reports sum to 12, so they alternate whichever of the two comes first.
    for (size_t i = 1; i < recorder.seen.size(); ++i)
        EXPECT_EQ (recorder.seen[i] + recorder.seen[i - 1], 12) << i;
}

TEST_F (FilePlayerTest, ProcessBlockAllocatesNothingWhilePlayingFadingAndLooping)
{
    // A 0.5 s loop started at 0.45 s wraps within the first blocks.
    loadConstant (player, "loop.wav", 0.5, true);
    player.setPosition (0.45);
    settle();
    player.startWithFade (0.0);
    player.stopWithFade (5.0); // a fade-out ramps every block and runs across the passes
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // This block takes up the start and the fade outside the count.
    player.processBlock (block, midi);

    size_t allocations = 0;
    int passes = 0;
    double lastPosition = player.getPosition();
    // 200 blocks are 102400 frames, 2.32 s: about five wraps of the 0.5 s loop, and under half of
    // the 5 s fade, so gain stays above 0.
    for (int b = 0; b < 200; ++b)
    {
        awaitBlock (player);
        {
            ScopedAllocationCounter counter;
            player.processBlock (block, midi);
            allocations += counter.count();
        }
        // A position lower than the last marks a wrap.
        if (player.getPosition() < lastPosition)
            ++passes;
        lastPosition = player.getPosition();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GE (passes, 3);
    EXPECT_GT (player.getFadeGain(), 0.0f);
}

TEST_F (FilePlayerTest, ALoopPassTakesNoLockBeyondThoseOfEveryBlock)
{
    if (!ScopedLockCounter::isAvailable())
        GTEST_SKIP() << "locks are not counted under ThreadSanitizer";

    loadConstant (player, "loop.wav", 0.05, true); // 2205 frames: the pass ends in the fifth block
    settle();
    player.startWithFade (0.0);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    std::vector<size_t> locks;
    for (int b = 0; b < 6; ++b)
    {
        ScopedLockCounter counter;
        player.processBlock (block, midi);
        locks.push_back (counter.count());
    }

    // Six blocks are 3072 frames; one 2205-frame pass leaves 867 frames, about 0.0197 s.
    ASSERT_NEAR (player.getPosition(), (6 * blockSize - 2205) / rate, 0.5 / rate) << "one pass went by";
    for (size_t b = 1; b < locks.size(); ++b)
        EXPECT_EQ (locks[b], locks[0]) << "block " << b;
}

TEST_F (FilePlayerTest, TheTransportResamplesOnlyWhileTheFileRateDiffersFromTheDevices)
{
    loadConstant (player, "dc.wav", 3.0);
    settle();
    player.startWithFade (0.0);
    auto* transport = player.getCurrentTransport();

    render (player, 1);
    // At matching rates the transport reads exactly one block ahead: 512.
    EXPECT_EQ (transport->getNextReadPosition(), blockSize) << "no resampling stage reading ahead";

    // The device rate now differs from the file's 44100.
    player.prepareToPlay (48000.0, blockSize);
    settle();
    EXPECT_TRUE (player.isPlaying());
    EXPECT_NEAR (player.getPosition(), blockSize / rate, 1.0 / rate) << "kept its place";
    render (player, 10);
    // At 48000 each block moves the song on by 512/48000 s, within 8 frames.
    EXPECT_NEAR (player.getPosition(), blockSize / rate + 10 * blockSize / 48000.0, 8.0 / rate);

    player.prepareToPlay (rate, blockSize);
    settle();
    const auto before = transport->getNextReadPosition();
    render (player, 1);
    // Back at the file's rate, reads advance by exactly a block again.
    EXPECT_EQ (transport->getNextReadPosition(), before + blockSize);
}

TEST_F (FilePlayerTest, EveryFileOfAShowPreloadedAtOnceIsReadyToPlayItsOwnAudio)
{
    // More files than the preparing threads, each with its own level: a transport left
    // unprepared, prepared twice or paired with another file's source plays the wrong level or
    // nothing, with no time given for its buffer to fill after the preload. (Each switch waits
    // for the last transport's stop, about a second with no audio thread: few files.)
    constexpr int files = 20;
    const auto [paths, trims] = writeLevelFiles ("song", files, 0.01f);
    player.preloadFiles (paths, trims, trims);

    // Selected at once, the last first: each is taken from the opening thread however far it got.
    for (int i = files; --i >= 0;)
    {
        ASSERT_TRUE (player.selectFile (paths[i], false, 0.0, 0.0));
        player.startWithFade (0.0);
        const auto out = render (player, 8);
        // The eighth block, past the delay and any fill, reads file i's level, e.g. 0.20 for the
        // last.
        EXPECT_NEAR (out.getMagnitude (0, 7 * blockSize, blockSize), 0.01f * (float)(i + 1), 1e-3f) << paths[i];
        player.stopWithFade (0.0);
    }

    player.finishOpening();
    EXPECT_EQ (player.getNumPreloadedSources(), files);
    // Each file opened once, none twice despite being selected before finishOpening.
    EXPECT_EQ (player.getFilesOpened(), files);
}

TEST_F (FilePlayerTest, PreloadedTransportsPlayAtTheRightSpeedAfterARateChange)
{
    auto a = writeConstantWav (testFolder().getChildFile ("a.wav"), rate, 3.0);
    auto b = writeConstantWav (testFolder().getChildFile ("b.wav"), rate, 3.0);
    player.preloadFiles ({a.getFullPathName(), b.getFullPathName()}, {0.0, 0.0}, {0.0, 0.0});
    // Selected at 44100, before the rate change.
    player.selectFile (a.getFullPathName(), false, 0.0, 0.0);

    player.prepareToPlay (48000.0, blockSize);
    player.selectFile (b.getFullPathName(), false, 0.0, 0.0);
    settle();
    player.startWithFade (0.0);
    render (player, 94);

    // 94 blocks at 48000 are about 1.0027 s of the song; at the old rate it would have run about
    // 0.09 s further.
    EXPECT_NEAR (player.getPosition(), 94.0 * blockSize / 48000.0, 0.003);
}

TEST_F (FilePlayerTest, ReplacingSourcesWhileTheAudioThreadRunsIsSafe)
{
    auto a = writeConstantWav (testFolder().getChildFile ("a.wav"), rate, 2.0);
    auto b = writeConstantWav (testFolder().getChildFile ("b.wav"), rate, 2.0);
    // Renders every 200 µs on its own thread while the loop below swaps sources.
    AudioThread audio (player, 200);

    for (int round = 0; round < 15; ++round)
    {
        player.preloadFiles ({a.getFullPathName(), b.getFullPathName()}, {0.0, 0.0}, {0.0, 0.0});
        player.selectFile (round % 2 == 0 ? a.getFullPathName() : b.getFullPathName(), true, 0.0, 0.0);
        player.startWithFade (0.0);
        juce::Thread::sleep (5);
        player.reload (0.1, 0.1);
        juce::Thread::sleep (5);
        // Every third round drops all sources while the audio thread keeps rendering.
        if (round % 3 == 0)
            player.releaseAllSources();
    }

    // The run has to get through without crashing, with audio going on.
    EXPECT_GT (audio.blocksRendered(), 0);
}

TEST_F (FilePlayerTest, WithoutAnAudioDeviceStartAndSelectSaySoAndDoNothing)
{
    auto file = writeConstantWav (testFolder().getChildFile ("dc.wav"), rate, 1.0);
    player.preloadFile (file.getFullPathName(), 0.0, 0.0);
    // A device manager with no device opened.
    juce::AudioDeviceManager noDevice;
    FilePlayerProcessor::setDeviceManager (&noDevice);
    ScriptedDialogs dialogs;

    const bool selected = player.selectFile (file.getFullPathName(), true, 0.0, 0.0);
    player.startWithFade (0.0);
    // Reset before the checks, so a failed assert cannot leave it set for later tests.
    FilePlayerProcessor::setDeviceManager (nullptr);

    EXPECT_FALSE (selected);
    EXPECT_FALSE (player.hasCurrentTransport());
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getState(), 0);
    ASSERT_EQ (dialogs.shown().size(), 2u);
    for (auto& box : dialogs.shown())
    {
        EXPECT_EQ (box.kind, ScriptedDialogs::Kind::message);
        EXPECT_EQ (box.icon, Dialogs::Icon::info);
        EXPECT_EQ (box.title, "Audio preferences not set up");
        EXPECT_EQ (box.message, "Please select an audio output device in the File > Preferences window.");
    }
}

namespace
{
// Blocks of a song and a follower played back to back, with what each block allocated.
struct BackToBack
{
    juce::AudioBuffer<float> out;
    size_t allocations = 0;
};

BackToBack playBlocks (std::initializer_list<FilePlayerProcessor*> order, FilePlayerProcessor& heard, int numBlocks)
{
    // The output holds numBlocks blocks of the heard player only.
    BackToBack result{juce::AudioBuffer<float> (2, numBlocks * blockSize)};
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        // Waits for every player's read-ahead first, so none waits in the middle of a round.
        for (auto* p : order)
            awaitBlock (*p);
        // Renders in the order given, as a graph might place the nodes.
        for (auto* p : order)
        {
            block.clear();
            {
                ScopedAllocationCounter counter;
                p->processBlock (block, midi);
                result.allocations += counter.count();
            }
            if (p == &heard)
                for (int c = 0; c < 2; ++c)
                    result.out.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }
    }
    return result;
}

// What the limiter lets out, limiterDelay frames after it went in: the song's frames, then the
// follower's from its first.
float expectedBackToBack (int frame, juce::int64 songFrames, const std::function<float (juce::int64)>& song,
                          const std::function<float (juce::int64)>& next)
{
    if (frame < limiterDelay)
        return 0.0f;
    const juce::int64 t = frame - limiterDelay;
    // With 5000 song frames, frame 5065 gives song(4999) and frame 5066 next(0).
    return t < songFrames ? song (t) : next (t - songFrames);
}
} // namespace

TEST_F (FilePlayerTest, AnArmedFollowerPlaysFromTheSampleAfterTheSongsLastAndThenBecomesTheCurrentSong)
{
    const juce::int64 songFrames = 5000; // ends inside the tenth block
    const auto song = [] (juce::int64 i) { return indexLevel (i); };
    // Negated and offset by 7, so follower samples cannot pass for the song's.
    const auto next = [] (juce::int64 i) { return -indexLevel (i + 7); };
    auto first = writeWav (testFolder().getChildFile ("first.wav"), 2, rate, songFrames,
                           [&] (int, juce::int64 i) { return song (i); });
    auto second = writeWav (testFolder().getChildFile ("second.wav"), 2, rate, 20000,
                            [&] (int, juce::int64 i) { return next (i); });

    StateRecorder states (player);
    player.preloadFile (first.getFullPathName(), 0.0, 0.0);
    ASSERT_TRUE (player.selectFile (first.getFullPathName(), false, 0.0, 0.0));
    // Armed before the start, so at the song's end the follower takes over within the same block.
    ASSERT_TRUE (player.armFollower (second.getFullPathName(), false, 0.0, 0.0));
    settle();
    player.startWithFade (0.0);

    const int numBlocks = 30;
    const auto played = playBlocks ({&player}, player, numBlocks);
    for (int j = 0; j < numBlocks * blockSize; ++j)
    {
        const float expected = expectedBackToBack (j, songFrames, song, next);
        ASSERT_EQ (played.out.getSample (0, j), expected) << j;
        ASSERT_EQ (played.out.getSample (1, j), expected) << j;
    }
    EXPECT_EQ (played.allocations, 0u);

    // The message thread catches up: the follower is the song that plays, and no end was seen.
    pump (200);
    EXPECT_EQ (player.getPath(), second.getFullPathName());
    EXPECT_FALSE (player.hasFollower());
    EXPECT_TRUE (player.isPlaying());
    // 30 blocks are 15360 frames; 10360 of them the follower's, about 0.2349 s.
    EXPECT_NEAR (player.getPosition(), (double)(numBlocks * blockSize - songFrames) / rate, 0.5 / rate);
    EXPECT_EQ (player.getFollowersAdopted(), 1);
    // The follower's takeover is not reported as an end.
    EXPECT_EQ (std::find (states.seen.begin(), states.seen.end(), FilePlayerProcessor::stateEndReached),
               states.seen.end());
}

TEST_F (FilePlayerTest, AClickPlayerSwitchesToItsFollowerWhereItsLeaderDoesWhateverItsOwnLength)
{
    const juce::int64 songFrames = 5000;
    const auto click = [] (juce::int64 i) { return indexLevel (i + 100); };
    const auto nextClick = [] (juce::int64 i) { return -indexLevel (i + 3); };
    // 5000 frames at 0.5, shorter than the click's 12000, so the click must switch before its own
    // end.
    auto song = writeConstantWav (testFolder().getChildFile ("song.wav"), rate, songFrames / rate);
    auto nextSong = writeConstantWav (testFolder().getChildFile ("next song.wav"), rate, 1.0, 0.25f);
    auto longClick = writeWav (testFolder().getChildFile ("long click.wav"), 2, rate, 12000,
                               [&] (int, juce::int64 i) { return click (i); });
    auto followingClick = writeWav (testFolder().getChildFile ("next click.wav"), 2, rate, 20000,
                                    [&] (int, juce::int64 i) { return nextClick (i); });

    // The graph plays the nodes in an order of its own: the click switches on its leader's sample
    // whether it is rendered after its leader in the same callback or before it.
    for (const bool clickFirst : {false, true})
    {
        FilePlayerProcessor mainPlayer, clickPlayer;
        mainPlayer.prepareToPlay (rate, blockSize);
        clickPlayer.prepareToPlay (rate, blockSize);
        // The click takes its switch point from the main player.
        clickPlayer.setLeader (&mainPlayer);
        mainPlayer.preloadFile (song.getFullPathName(), 0.0, 0.0);
        ASSERT_TRUE (mainPlayer.selectFile (song.getFullPathName(), false, 0.0, 0.0));
        clickPlayer.preloadFile (longClick.getFullPathName(), 0.0, 0.0);
        ASSERT_TRUE (clickPlayer.selectFile (longClick.getFullPathName(), false, 0.0, 0.0));
        ASSERT_TRUE (mainPlayer.armFollower (nextSong.getFullPathName(), false, 0.0, 0.0));
        ASSERT_TRUE (clickPlayer.armFollower (followingClick.getFullPathName(), false, 0.0, 0.0));
        settle (mainPlayer);
        settle (clickPlayer);
        mainPlayer.startWithFade (0.0);
        clickPlayer.startWithFade (0.0);

        const int numBlocks = 30;
        // The click is heard either way, and the expected output is the same for both orders.
        const auto played = clickFirst ? playBlocks ({&clickPlayer, &mainPlayer}, clickPlayer, numBlocks)
                                       : playBlocks ({&mainPlayer, &clickPlayer}, clickPlayer, numBlocks);
        for (int j = 0; j < numBlocks * blockSize; ++j)
            ASSERT_EQ (played.out.getSample (0, j), expectedBackToBack (j, songFrames, click, nextClick))
                << j << (clickFirst ? " with the click played first" : "");
        pump (200);
        // Once the message loop runs, the click's path is its follower's.
        EXPECT_EQ (clickPlayer.getPath(), followingClick.getFullPathName());
    }
}

TEST_F (FilePlayerTest, APreloadOpensOnlyTheFilesThatAreNewOrChangedAndKeptSourcesPlayFromTheirStart)
{
    const auto folder = testFolder();
    const auto a = writeConstantWav (folder.getChildFile ("a.wav"), rate, 1.0, 0.5f).getFullPathName();
    const auto b = writeConstantWav (folder.getChildFile ("b.wav"), rate, 1.0).getFullPathName();
    const auto c = writeConstantWav (folder.getChildFile ("c.wav"), rate, 1.0).getFullPathName();
    // Starts the path from its beginning and reads the first audible frame, just past the limiter
    // delay.
    const auto levelAfterStart = [this] (const juce::String& path)
    {
        EXPECT_TRUE (player.selectFile (path, false, 0.0, 0.0)) << path;
        settle();
        player.startWithFade (0.0);
        const auto out = render (player, 2);
        player.stopWithFade (0.0);
        return out.getSample (0, limiterDelay);
    };

    player.preloadFiles ({a, b}, {0.0, 0.0}, {0.0, 0.0});
    player.finishOpening();
    // One open per new file.
    EXPECT_EQ (player.getFilesOpened(), 2);
    EXPECT_EQ (levelAfterStart (a), 0.5f);

    // a was played part of the way: kept, it plays from its start again.
    player.preloadFiles ({a, c}, {0.0, 0.0}, {0.0, 0.0});
    player.finishOpening();
    // Only c is new: 3 opens in all, and b is dropped.
    EXPECT_EQ (player.getFilesOpened(), 3);
    EXPECT_EQ (player.getNumPreloadedSources(), 2);
    EXPECT_FALSE (player.selectFile (b, false, 0.0, 0.0));
    EXPECT_EQ (levelAfterStart (a), 0.5f);

    // Other trims are another source; a file written again is opened again.
    player.preloadFiles ({a, c}, {0.0, 0.25}, {0.0, 0.0});
    player.finishOpening();
    // c with its new trim is a new source, so it is opened.
    EXPECT_EQ (player.getFilesOpened(), 4);
    writeConstantWav (juce::File (a), rate, 1.0, 0.25f);
    // Pushed 5 s ahead, the rewritten file's modification time differs from its earlier one even
    // if both writes fall in the same second.
    juce::File (a).setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    player.preloadFiles ({a, c}, {0.0, 0.25}, {0.0, 0.0});
    player.finishOpening();
    EXPECT_EQ (player.getFilesOpened(), 5);
    // The reopened a plays its new level.
    EXPECT_EQ (levelAfterStart (a), 0.25f);
}

// The show read again while its song plays (a library edit): the song plays on sample for
// sample, and the song armed to follow it still comes in on the sample after its last, whether
// the new list still holds the two or not; only the file new to the list is opened.
TEST_F (FilePlayerTest, APreloadWhileASongPlaysLeavesItAndItsFollowerPlayingSampleForSample)
{
    // Block 24 spans frames 11776 to 12287.
    const juce::int64 songFrames = 12000; // ends inside the 24th block
    const auto song = [] (juce::int64 i) { return indexLevel (i); };
    const auto next = [] (juce::int64 i) { return -indexLevel (i + 7); };
    const auto first = writeWav (testFolder().getChildFile ("first.wav"), 2, rate, songFrames,
                                 [&] (int, juce::int64 i) { return song (i); })
                           .getFullPathName();
    const auto second = writeWav (testFolder().getChildFile ("second.wav"), 2, rate, 20000,
                                  [&] (int, juce::int64 i) { return next (i); })
                            .getFullPathName();
    const auto added = writeConstantWav (testFolder().getChildFile ("added.wav"), rate, 1.0, 0.25f).getFullPathName();

    // A song no longer listed is let go once it neither plays nor is armed: held after the
    // preload, after the switch and after the next selection.
    struct Case
    {
        const char* name;
        juce::StringArray list;
        std::array<int, 3> held;
    };
    // In the second case three are held after the preload (first, second, added), two once the
    // switch lets first go, one once selecting added lets second go.
    const Case cases[] = {
        {"the show still holds both", {first, added, second}, {3, 3, 3}},
        {"both gone from the show", {added}, {3, 2, 1}},
    };
    for (const auto& [name, list, held] : cases)
    {
        SCOPED_TRACE (name);
        FilePlayerProcessor p;
        p.prepareToPlay (rate, blockSize);
        p.preloadFiles ({first, second}, {0.0, 0.0}, {0.0, 0.0});
        ASSERT_TRUE (p.selectFile (first, false, 0.0, 0.0));
        ASSERT_TRUE (p.armFollower (second, false, 0.0, 0.0));
        settle (p);
        p.startWithFade (0.0);

        const int blocksBefore = 8, blocksAfter = 22;
        const auto before = playBlocks ({&p}, p, blocksBefore);
        const int opened = p.getFilesOpened();
        juce::Array<double> trims;
        // One zero trim per listed path.
        trims.insertMultiple (0, 0.0, list.size());
        p.preloadFiles (list, trims, trims);
        p.finishOpening();
        EXPECT_EQ (p.getNumSourcesHeld(), held[0]);
        const auto after = playBlocks ({&p}, p, blocksAfter);

        // The two halves are checked as one 30-block run.
        for (int j = 0; j < (blocksBefore + blocksAfter) * blockSize; ++j)
        {
            const bool early = j < blocksBefore * blockSize;
            const auto& out = early ? before.out : after.out;
            const int at = early ? j : j - blocksBefore * blockSize;
            ASSERT_EQ (out.getSample (0, at), expectedBackToBack (j, songFrames, song, next)) << j;
        }
        EXPECT_EQ (after.allocations, 0u);
        // Only added is opened by the preload; first and second are kept.
        EXPECT_EQ (p.getFilesOpened(), opened + 1);

        pump (200);
        EXPECT_EQ (p.getPath(), second);
        EXPECT_EQ (p.getFollowersAdopted(), 1);
        EXPECT_EQ (p.getNumSourcesHeld(), held[1]);
        EXPECT_TRUE (p.selectFile (added, false, 0.0, 0.0));
        EXPECT_EQ (p.getNumSourcesHeld(), held[2]);
    }
}

// A show's new files are opened on the player's own thread: the caller's thread creates no
// reader, and the message loop installs each file so that it plays.
TEST_F (FilePlayerTest, APreloadOpensNewFilesOffTheCallingThreadAndTheMessageLoopInstallsThem)
{
    // The check below on the opening thread needs this test to run on the message thread.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    constexpr int files = 4;
    // Levels 0.125, 0.25, 0.375 and 0.5.
    const auto [paths, trims] = writeLevelFiles ("new", files, 0.125f);

    player.preloadFiles (paths, trims, trims);
    // Waiting here runs the message loop while the player's thread opens the files.
    ASSERT_TRUE (pumpUntil ([&] { return !player.isOpening(); }));

    EXPECT_EQ (player.getNumPreloadedSources(), files);
    EXPECT_EQ (player.getFilesOpened(), files);
    EXPECT_EQ (player.getFilesOpenedOnMessageThread(), 0);
    for (int i = 0; i < files; ++i)
    {
        ASSERT_TRUE (player.selectFile (paths[i], false, 0.0, 0.0)) << paths[i];
        player.startWithFade (0.0);
        const auto out = render (player, 2);
        player.stopWithFade (0.0);
        EXPECT_EQ (out.getSample (0, limiterDelay), 0.125f * (float)(i + 1)) << paths[i];
    }
    EXPECT_EQ (player.getFilesOpened(), files);
    // Selecting opened nothing more.
    EXPECT_EQ (player.getFilesOpenedOnMessageThread(), 0);
}

namespace
{
// WAV files named ".gate", whose opening waits at the gate until the test lets it through.
class GatedWavFormat final : public juce::AudioFormat
{
public:
    // Files with the .gate extension go through this format.
    GatedWavFormat() : juce::AudioFormat ("Gated WAV", ".gate") {}

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        openedOn = std::this_thread::get_id();
        opening.signal();
        // Waits up to waitLimitMs for the test, then reads the stream as a WAV file.
        through.wait (waitLimitMs);
        return juce::WavAudioFormat().createReaderFor (stream, deleteStreamIfOpeningFails);
    }
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    // through is manual-reset, so once signalled it lets every later open pass.
    juce::WaitableEvent opening, through{true};
    // Atomic because the opening thread writes it and the test thread reads it.
    std::atomic<std::thread::id> openedOn;
};
} // namespace

// A song selected while its file is being opened on the player's thread is waited for, not
// selected silent.
TEST_F (FilePlayerTest, ASongSelectedWhileItsFileIsBeingOpenedIsWaitedForAndPlays)
{
    auto* gate = new GatedWavFormat();
    // The manager owns the format from here; clearFormats at the end deletes it.
    audioFormatManager.registerFormat (gate, false);
    const auto gated = writeConstantWav (testFolder().getChildFile ("late.gate"), rate, 1.0, 0.375f).getFullPathName();
    loadConstant (player, "playing.wav", 2.0);
    player.startWithFade (0.0);

    player.preloadFiles ({gated}, {0.0}, {0.0});
    // The open has reached the gate, on a thread other than this one.
    ASSERT_TRUE (gate->opening.wait (waitLimitMs));
    EXPECT_NE (gate->openedOn.load(), std::this_thread::get_id());
    std::thread letThrough (
        [gate]
        {
            // Opens the gate 200 ms later, while selectFile below waits.
            juce::Thread::sleep (200);
            gate->through.signal();
        });
    const bool selected = player.selectFile (gated, false, 0.0, 0.0);
    // Joined before the checks, so the helper is done whatever they show.
    letThrough.join();

    ASSERT_TRUE (selected);
    player.startWithFade (0.0);
    const auto out = render (player, 2);
    EXPECT_EQ (out.getSample (0, limiterDelay), 0.375f);
    // playing.wav and late.gate, one open each.
    EXPECT_EQ (player.getFilesOpened(), 2);
    // Empties the manager; the next test's SetUp registers its formats again.
    audioFormatManager.clearFormats();
}

namespace
{
// A song of 5000 frames (it ends inside the tenth block) and its follower, each at a level of
// its own, opened into `p` with the follower armed.
struct SongAndFollower
{
    static constexpr juce::int64 songFrames = 5000;
    // Constant levels that survive 16 bits exactly, so the switch shows as an exact change of
    // value.
    static constexpr float songLevel = 0.25f, followerLevel = 0.5f;
    juce::File song, next;

    SongAndFollower (FilePlayerProcessor& p, juce::int64 followerFrames, bool followerLoops = false)
    {
        song = writeWav (testFolder().getChildFile ("song.wav"), 2, rate, songFrames,
                         [] (int, juce::int64) { return songLevel; });
        next = writeWav (testFolder().getChildFile ("follower.wav"), 2, rate, followerFrames,
                         [] (int, juce::int64) { return followerLevel; });
        p.preloadFile (song.getFullPathName(), 0.0, 0.0);
        EXPECT_TRUE (p.selectFile (song.getFullPathName(), false, 0.0, 0.0));
        EXPECT_TRUE (p.armFollower (next.getFullPathName(), followerLoops, 0.0, 0.0));
    }
};
} // namespace

// A stop or a loop toggle that the message thread makes while the audio thread switches, right
// after it took the request: neither is overwritten by the switch.
TEST_F (FilePlayerTest, AStopOrALoopToggleInTheSwitchsBlockAppliesToTheFollower)
{
    for (const bool stop : {true, false})
    {
        SCOPED_TRACE (stop ? "a stop" : "a loop toggle");
        FilePlayerProcessor p;
        p.prepareToPlay (rate, blockSize);
        SongAndFollower files (p, 40000);
        settle (p);
        // Invoked during the block in which the switch is taken, so the request comes in within
        // that same block.
        p.onSwitchTaken = [&]
        {
            if (stop)
                p.startFadeOut (0.05);
            else
                p.toggleLoop();
        };
        p.startWithFade (0.0);
        const auto played = playBlocks ({&p}, p, 30);
        p.onSwitchTaken = nullptr;

        // The follower was switched to at the song's end, and goes on with what came in its block.
        const auto switchedAt = SongAndFollower::songFrames + limiterDelay;
        // The first frames after the switch read the follower's level.
        EXPECT_EQ (played.out.getSample (0, (int)switchedAt + 1), SongAndFollower::followerLevel);
        EXPECT_EQ (p.getSongsSwitched(), 1u);
        if (stop)
        {
            // The 0.05 s fade has run out by the end of the 30 blocks.
            EXPECT_EQ (played.out.getSample (0, 30 * blockSize - 1), 0.0f);
            EXPECT_TRUE (pumpUntil ([&] { return p.getState() == FilePlayerProcessor::stateStopped; }));
            EXPECT_EQ (p.getPath(), files.next.getFullPathName());
        }
        else
        {
            EXPECT_EQ (played.out.getSample (0, 30 * blockSize - 1), SongAndFollower::followerLevel);
            // The follower was armed without looping; the toggle made it loop.
            EXPECT_TRUE (p.isLooping());
        }
    }
}

// A fade-out that runs into the song's end is the show stopping: the follower is not switched to,
// and the end says it came in a fade-out.
TEST_F (FilePlayerTest, AFadeOutRunningIntoTheEndHoldsBackTheFollowerAndEndsAsAStop)
{
    SongAndFollower files (player, 40000);
    settle();
    player.startWithFade (0.0);
    playBlocks ({&player}, player, 6);
    // After 6 blocks, 3072 frames; the song ends at 5000, long before a 1.5 s fade finishes.
    player.stopWithFade (1.5);
    const auto played = playBlocks ({&player}, player, 10);

    EXPECT_EQ (player.getSongsSwitched(), 0u);
    // The end came in the fade, so the last block is silent.
    EXPECT_EQ (played.out.getSample (0, 10 * blockSize - 1), 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return player.getEndsReached() == 1; }));
    EXPECT_TRUE (player.didLastEndComeInAFadeOut());
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPath(), files.song.getFullPathName());
}

// A follower shorter than the time the window takes to catch up plays once, then is silent, and
// its end reaches the window as an end once the switch is taken in.
TEST_F (FilePlayerTest, AFollowerThatEndsBeforeTheWindowTakesItInPlaysOnceAndEnds)
{
    // 3000 frames, far fewer than the blocks rendered after the switch.
    const juce::int64 followerFrames = 3000;
    SongAndFollower files (player, followerFrames);
    settle();
    StateRecorder states (player);
    player.startWithFade (0.0);
    const int numBlocks = 40;
    const auto played = playBlocks ({&player}, player, numBlocks);

    // 5000 + 66 = 5066; the follower's level lasts up to 8066, silence after.
    const auto followerFrom = SongAndFollower::songFrames + limiterDelay;
    for (int j = (int)followerFrom; j < numBlocks * blockSize; ++j)
        ASSERT_EQ (played.out.getSample (0, j),
                   j < followerFrom + followerFrames ? SongAndFollower::followerLevel : 0.0f)
            << j;
    // The follower has already stopped by the end of the 40 blocks.
    EXPECT_FALSE (player.getPlayedPosition().playing);

    ASSERT_TRUE (pumpUntil ([&] { return player.getEndsReached() == 1; }));
    EXPECT_EQ (player.getPath(), files.next.getFullPathName());
    EXPECT_EQ (player.getFollowersAdopted(), 1);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_FALSE (player.didLastEndComeInAFadeOut());
    // The follower's end is reported as a plain end.
    EXPECT_EQ (player.getState(), FilePlayerProcessor::stateEndReached);
}
