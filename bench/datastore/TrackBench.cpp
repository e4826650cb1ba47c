// Speed of importing tracks (files copied into the media folder) and of listing a large
// track library. Run by hand: build/bench_datastore --benchmark_filter=Track
#include "BenchLibrary.h"
#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/TrackImport.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

namespace
{
// getNonexistentChildFile picks an unused name, so every benchmark call gets a fresh folder.
juce::File makeTempFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "", false);
    folder.createDirectory();
    return folder;
}

// A short mono WAV: half a second at 48 kHz, 16 bits (about 48 kB).
void writeShortWav (const juce::File& file, int seed)
{
    // The seed shifts the sine's phase, so each of the 200 files holds different samples.
    juce::AudioBuffer<float> buffer (1, 24000);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.1f * (float)std::sin ((i + seed) * 0.01));

    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000, 1, 16, {}, 0));
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

void importBatchOf200ShortWavFiles (benchmark::State& state)
{
    // Registers the audio formats so the import can open the WAV files.
    registerAudioFormats (audioFormatManager);
    auto work = makeTempFolder ("kestrune-import-bench");
    auto sources = work.getChildFile ("Sources/Gig");
    sources.createDirectory();

    juce::StringArray paths;
    for (int i = 0; i < 200; ++i)
    {
        auto file = sources.getChildFile ("Song " + juce::String (i) + ".wav");
        writeShortWav (file, i);
        paths.add (file.getFullPathName());
    }

    const auto media = work.getChildFile ("Media");
    // The import copies into the folder named by this global, so it must be set before the first
    // batch runs.
    mediaFolderPath = media.getFullPathName() + "/";

    for (auto _ : state)
    {
        state.PauseTiming();
        // Before each timed batch, the library is closed, the media folder emptied and an empty
        // library reopened. This way every batch imports all 200 files into the same starting
        // state.
        KeDatabase::getInstance()->close();
        media.deleteRecursively();
        openBenchLibrary (work.getChildFile ("Kestrune.db"), 0);
        state.ResumeTiming();

        importAudioFileBatch (paths);
    }

    // Items are iterations × 200, so the rate reads as files imported per second.
    state.SetItemsProcessed (state.iterations() * paths.size());
    KeDatabase::getInstance()->close();
    work.deleteRecursively();
}

// The same library size as the datastore benchmarks use.
constexpr int libraryTracks = 5000;

void listEveryTrackOfALargeLibrary (benchmark::State& state)
{
    auto work = makeTempFolder ("kestrune-list-bench");
    openBenchLibrary (work.getChildFile ("Kestrune.db"), libraryTracks);

    for (auto _ : state)
        benchmark::DoNotOptimize (KeDatabase::getInstance()->searchAudioFiles ({}));

    state.SetItemsProcessed (state.iterations() * libraryTracks);
    // The database is closed before its folder is deleted.
    KeDatabase::getInstance()->close();
    work.deleteRecursively();
}

// What the track tree reads: every track, its display name (with the click-track mark) and
// its folder.
void listEveryTrackWithDisplayNameAndFolder (benchmark::State& state)
{
    auto work = makeTempFolder ("kestrune-list-bench");
    openBenchLibrary (work.getChildFile ("Kestrune.db"), libraryTracks);

    // After the single search, each track is asked for both its display name and its folder.
    for (auto _ : state)
        for (auto& track : KeDatabase::getInstance()->searchAudioFiles ({}))
        {
            benchmark::DoNotOptimize (track.getDisplayName());
            benchmark::DoNotOptimize (track.getFolder());
        }

    state.SetItemsProcessed (state.iterations() * libraryTracks);
    KeDatabase::getInstance()->close();
    work.deleteRecursively();
}
} // namespace

// Fixed iteration counts stop the framework from repeating these slow bodies until its time budget
// runs out; five batches amount to 1000 imports.
BENCHMARK (importBatchOf200ShortWavFiles)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (listEveryTrackOfALargeLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (listEveryTrackWithDisplayNameAndFolder)->Unit (benchmark::kMillisecond)->Iterations (3);
