// Time from a footswitch note arriving on a MIDI input thread to the players' start request,
// over 200 presses spread at random over the 20-ms timer period: what the main window's MIDI
// callback does on that thread, then its timer on a running message loop. The goal is one
// timer tick plus one audio block (512 frames at 48 kHz: 10.7 ms), at the 99th percentile.
// Run by hand: build/bench_shell --benchmark_filter=Remote
#include "settings/Settings.h"
#include "shell/MidiLearnPanel.h"
#include "workspace/remote/RemoteControl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Host that reacts only to the start request: startBoth stores the current steady-clock tick
// count, and every other query answers false or does nothing.
class StartRecorder final : public RemoteControl::Host
{
public:
    // Zero means that no start has been seen yet. The MIDI thread clears it before each press and
    // polls it, while startBoth writes it from whichever thread calls it, so it is atomic.
    std::atomic<Clock::rep> startedAt{0};

    bool isMainPlayerPlaying() override { return false; }
    bool isMainPlaying() override { return false; }
    void startBoth (double) override { startedAt = Clock::now().time_since_epoch().count(); }
    void stopBoth (double) override {}
    void setPositionOfBoth (double) override {}
    void toggleLoopOfBoth() override {}
    bool isSongEditorVisible() override { return false; }
    bool isSetPlayerVisible() override { return false; }
    void tapTempo() override {}
    void selectNextSong (bool, bool) override {}
    void selectPreviousSong (bool, bool) override {}
    bool isStopConfirmShown() override { return false; }
    void showStopConfirm (const juce::String&) override {}
    void hideStopConfirm() override {}
    bool isBoxUp() override { return false; }
};

// Calls remote.tick() every RemoteControl::tickMs. It fires only while the message loop below is
// being run, the same way a window's timer would.
class TickTimer final : public juce::Timer
{
public:
    explicit TickTimer (RemoteControl& r) : remote (r) { startTimer (RemoteControl::tickMs); }
    ~TickTimer() override { stopTimer(); }
    void timerCallback() override { remote.tick(); }

private:
    RemoteControl& remote;
};

void BM_RemoteFootswitchToStartRequest (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Maps the start function to channel 1, note 36, which is the note-on that the MIDI thread
    // sends.
    remoteControlMap[remoteStart].ch = 1;
    remoteControlMap[remoteStart].note = 36;

    StartRecorder host;
    RemoteControl remote (host);
    constexpr int presses = 200;
    std::vector<double> latenciesMs;

    for (auto _ : state)
    {
        TickTimer timer (remote);
        latenciesMs.clear();
        std::atomic<bool> done{false};

        std::thread midi (
            [&]
            {
                // The fixed seed gives the same gaps on every run.
                juce::Random random (19);
                const auto note = juce::MidiMessage::noteOn (1, 36, (juce::uint8)100);
                for (int press = 0; press < presses; ++press)
                {
                    // The gaps run from 25 ms up to, but not including, 45 ms. Their random 0–20
                    // ms part spreads each arrival over the timer's phase.
                    std::this_thread::sleep_for (std::chrono::microseconds (25000 + random.nextInt (20000)));
                    // Cleared before the send time is read, so a stamp can only come from this
                    // press.
                    host.startedAt = 0;
                    const auto sent = Clock::now();
                    // These are the two calls the MIDI callback makes, in the same order: the
                    // learn panel sees the note first, then the remote control.
                    handOffToMidiLearn (note);
                    RemoteControl::handleMidiMessage (note);
                    // The latency is taken from the stamp itself, so this 50-µs polling does not
                    // add to it. If the note never leads to a start, this loop never ends.
                    while (host.startedAt.load() == 0)
                        std::this_thread::sleep_for (std::chrono::microseconds (50));
                    // startedAt holds ticks since the steady clock's epoch. It is turned back into
                    // a duration and compared with the send time's own offset from that epoch.
                    latenciesMs.push_back (std::chrono::duration<double, std::milli> (
                                               Clock::duration (host.startedAt.load()) - sent.time_since_epoch())
                                               .count());
                }
                done = true;
            });

        // The timer fires only on this thread's message loop. The loop is pumped in 5-ms slices
        // until the MIDI thread has sent all the presses.
        while (!done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        midi.join();
    }

    // at(f) takes index f·n, clamped to n−1. With 200 samples, p50 is index 100 and p99 is index
    // 198.
    std::sort (latenciesMs.begin(), latenciesMs.end());
    const auto at = [&] (double fraction)
    { return latenciesMs[(size_t)std::min<double> (fraction * latenciesMs.size(), latenciesMs.size() - 1)]; };
    state.counters["p50_ms"] = at (0.50);
    state.counters["p99_ms"] = at (0.99);
    state.counters["max_ms"] = latenciesMs.back();
    // Adds one 512-frame block at 48 kHz to the tick period: 512 · 1000 / 48000 = 10.67 ms.
    state.counters["goal_ms"] = RemoteControl::tickMs + 512.0 * 1000.0 / 48000.0;
}
} // namespace

// A single iteration: the 200 presses inside it are the sample, and the counters are the result
// rather than the timing.
BENCHMARK (BM_RemoteFootswitchToStartRequest)->Iterations (1)->Unit (benchmark::kMillisecond);
