// Building a light show's MIDI file when its cues crowd a few times: each cue at a time that
// others already hold is moved past all of them, one gap at a time. The arguments are the
// number of cues and the number of times they share; every second cue has a duration whose end
// lands among the others. The time should grow with the cues about as n log n, not with their
// square or cube (20,000 cues at 300 times once took over 7 minutes).
#include "engine/LightShowMidiExport.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
class TwoBanks final : public LightingPresetSource
{
public:
    juce::StringArray getBankNames() override { return {"Wash", "Back"}; }
    juce::StringArray getPresetNames (const juce::String&) override { return {"Off", "Red", "Blue"}; }
};

std::vector<MidiExportCue> crowdedCues (int count, int sharedTimes)
{
    std::vector<MidiExportCue> cues;
    for (int i = 0; i < count; ++i)
    {
        const float time = 10.0f * (float)(i % sharedTimes);
        cues.push_back ({time, i % 2 == 0 ? 0.0f : 10.0f, i % 3 == 0 ? "Back" : "Wash", "Red"});
    }
    // In the light show's order: by time.
    std::stable_sort (cues.begin(), cues.end(),
                      [] (const MidiExportCue& a, const MidiExportCue& b) { return a.cueTime < b.cueTime; });
    return cues;
}

void buildCrowdedExport (benchmark::State& state)
{
    const auto cues = crowdedCues ((int)state.range (0), (int)state.range (1));
    TwoBanks presets;
    const MidiExportSettings settings;
    for (auto _ : state)
    {
        auto result = buildLightShowMidiFile (cues, 120.0f, presets, settings);
        benchmark::DoNotOptimize (result);
    }
}
} // namespace

BENCHMARK (buildCrowdedExport)
    ->Args ({1000, 300})
    ->Args ({4000, 300})
    ->Args ({20000, 300})
    ->Args ({20000, 1})
    ->Unit (benchmark::kMillisecond);
