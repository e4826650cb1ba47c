// The show engine: one tick while playing through a long light show, the rebuild of a large
// light show checked against a controller with many banks and presets, and the rebuild of a
// damaged one whose memos ask for endless count-ins.
#include "../../datastore/BenchLibrary.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "engine/LightingHost.h"
#include "settings/AppState.h"
#include "workspace/show/ShowEngine.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// A controller in memory with 50 banks of 100 presets ("Off" first); its calls do nothing.
struct BenchController
{
    BenchController()
    {
        for (int p = 0; p < 100; ++p)
            presets.push_back (p == 0 ? std::string ("Off") : "Preset " + std::to_string (p));
        for (int b = 0; b < 50; ++b)
            banks.push_back ("Bank " + std::to_string (b));

        table.registerHostCallbacks = [] (LightingHostCallbacks*) {};
        table.setTempo = [] (float) {};
        table.getNumShows = [] { return 1; };
        table.getCurrentShowName = [] { return "Main"; };
        table.getShowName = [] (int) { return "Main"; };
        table.loadShow = [] (const char*) { return 1; };
        table.getNumBanks = [] { return (int)instance->banks.size(); };
        table.getBankName = [] (int i) { return instance->banks[(size_t)i].c_str(); };
        table.getNumPresets = [] (const char*) { return (int)instance->presets.size(); };
        table.getPresetName = [] (const char*, int i) { return instance->presets[(size_t)i].c_str(); };
        table.triggerPreset = [] (const char*, const char*, float) {};
        table.beginCatchUp = [] {};
        table.endCatchUp = [] {};

        instance = this;
        lightingControlTable = &table;
        appInitialised = true;
    }

    ~BenchController()
    {
        lightingControlTable = nullptr;
        instance = nullptr;
    }

    static inline BenchController* instance = nullptr;
    std::vector<std::string> banks, presets;
    LightingControlTable table{};
};

class SteppedPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return position; }
    double getOutputLatency() override { return 0.0; }
    bool isPlaying() override { return false; }
    void stopBoth() override {}

    double position = 0.0;
};

struct Engine
{
    juce::OwnedArray<TimelineObj> objects;
    TimelineWindow window;
    ShowEngine engine{objects, window};
};

// 10,000 objects over two hours: cues with and without a length, and memos without chunks.
void BM_TickWhilePlaying (benchmark::State& state)
{
    BenchController controller;
    Engine e;
    const int count = (int)state.range (0);
    const double showLength = 7200.0;
    for (int i = 0; i < count; ++i)
    {
        const double time = showLength * i / count;
        if (i % 5 == 4)
            e.objects.add (new TimelineMemo (1, i, "Memo", "", 0, -1, -1, time, 3.0));
        else
            e.objects.add (new TimelineCue (1, i, "Bank 1", "Preset 1", time, i % 2 == 0 ? 0.0 : 4.0, 0.5, 0.5));
    }
    SteppedPlayer player;
    e.engine.setPlayer (&player);
    e.engine.restart();
    e.engine.tick();

    for (auto _ : state)
    {
        player.position += 0.02;
        e.engine.tick();
        if (player.position > showLength)
        {
            state.PauseTiming();
            player.position = 0.0;
            e.engine.restart();
            e.engine.tick();
            state.ResumeTiming();
        }
    }
}
BENCHMARK (BM_TickWhilePlaying)->Arg (10000)->Unit (benchmark::kMicrosecond);

// 5,000 cues, one in a hundred naming a bank the controller lacks.
void BM_RebuildLightShow (benchmark::State& state)
{
    BenchLibrary library (1);
    BenchController controller;
    auto& database = *KeDatabase::getInstance();

    LightShowModel show;
    show.create (1, "Big", "Main", "", 120.0f);
    database.execDML ("BEGIN");
    const int cues = (int)state.range (0);
    for (int i = 0; i < cues; ++i)
        show.addCue (i % 100 == 99 ? "Missing" : "Bank " + juce::String (i % 50), "Preset " + juce::String (1 + i % 99),
                     (float)i * 1.4f, i % 3 == 0 ? 2.0f : 0.0f, 0.5f, 0.5f);
    database.execDML ("COMMIT");

    Engine e;
    for (auto _ : state)
    {
        e.objects.clear();
        e.engine.loadFromDb (show.getId(), true);
        benchmark::DoNotOptimize (e.objects.size());
    }
}
BENCHMARK (BM_RebuildLightShow)->Arg (5000)->Unit (benchmark::kMillisecond);

// 500 memos of a damaged light show, each asking for 100,000 beats of count-in at a million bpm.
void BM_RebuildDamagedCountIns (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui; // the first memo loads its image
    BenchLibrary library (1);
    BenchController controller;
    auto& database = *KeDatabase::getInstance();

    LightShowModel show;
    show.create (1, "Damaged", "Main", "", 1.0e6f);
    database.execDML ("BEGIN");
    const int memos = (int)state.range (0);
    for (int i = 0; i < memos; ++i)
        database.execDML ("INSERT INTO ShowMemos(LightShowID, ShortName, Memo, MemoTime, MemoLength, CountIn) VALUES(" +
                          juce::String (show.getId()) + ", 'Verse', 'Sing', " + juce::String (8 + i * 10) +
                          ", 4, 100000)");
    database.execDML ("COMMIT");

    Engine e;
    e.engine.setTempo (show.getTempo());
    for (auto _ : state)
    {
        e.objects.clear();
        e.engine.loadFromDb (show.getId(), false);
        benchmark::DoNotOptimize (e.objects.size());
    }
}
BENCHMARK (BM_RebuildDamagedCountIns)->Arg (500)->Unit (benchmark::kMillisecond);
} // namespace
