// Copying a 1-GB media library (10 folders of 20 files of about 5 MB) to a new folder, timed
// against the system's "cp -r" of the same tree in the same iteration. The counter
// "ratio_to_cp" is the copy's throughput over cp's (cp's time over the copy's); "steps" counts
// the progress reports, one per folder, as the progress window shows them.
#include "shell/MediaLibraryCopy.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr int folderCount = 10;
constexpr int filesPerFolder = 20;
constexpr size_t fileSize = ((size_t)1 << 30) / (folderCount * filesPerFolder);

juce::File benchRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ke-bench-mediacopy");
}

// Made once for the run.
struct BenchLibrary
{
    BenchLibrary()
    {
        root.deleteRecursively();
        juce::MemoryBlock bytes (fileSize);
        juce::Random random (7);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());

        for (int f = 0; f < folderCount; ++f)
            for (int i = 0; i < filesPerFolder; ++i)
            {
                // Each file differs from the others at its start.
                static_cast<int*> (bytes.getData())[0] = f * filesPerFolder + i;
                auto file = source.getChildFile ("Folder " + juce::String (f))
                                .getChildFile ("Track " + juce::String (i) + ".wav");
                file.getParentDirectory().createDirectory();
                file.replaceWithData (bytes.getData(), bytes.getSize());
            }
    }

    ~BenchLibrary() { root.deleteRecursively(); }

    juce::File root = benchRoot();
    juce::File source = root.getChildFile ("Media Files");
};

// Counts what the progress window would be told.
struct CountedProgress final : TaskProgress
{
    void setProgress (double) override { ++steps; }
    void setStatusMessage (const juce::String&) override {}
    int steps = 0;
};

double secondsOf (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void runCp (const juce::File& from, const juce::File& to)
{
    juce::ChildProcess cp;
    if (!cp.start (juce::StringArray{"cp", "-r", from.getFullPathName(), to.getFullPathName()}))
        return;
    cp.waitForProcessToFinish (600000);
}

void BM_CopyMediaLibrary (benchmark::State& state)
{
    static BenchLibrary library;
    const auto ours = library.root.getChildFile ("Copy");
    const auto theirs = library.root.getChildFile ("CpCopy");

    double ourSeconds = 0.0, cpSeconds = 0.0;
    CountedProgress progress;
    int iteration = 0;
    bool allCopied = true;

    for (auto _ : state)
    {
        state.PauseTiming();
        ours.deleteRecursively();
        theirs.deleteRecursively();
        // Both start from a source in the page cache and write into an empty folder.
        state.ResumeTiming();

        // Turns about who goes first, so that neither always writes behind the other's
        // pages still being flushed.
        const bool cpFirst = (iteration++ % 2) == 1;
        if (cpFirst)
            cpSeconds += secondsOf ([&] { runCp (library.source, theirs); });

        const double seconds = secondsOf (
            [&]
            {
                MediaLibraryCopy copy (library.source, ours);
                allCopied = copy.copy (&progress) && allCopied;
            });
        ourSeconds += seconds;
        state.SetIterationTime (seconds);

        if (!cpFirst)
            cpSeconds += secondsOf ([&] { runCp (library.source, theirs); });
    }

    ours.deleteRecursively();
    theirs.deleteRecursively();

    const double bytes = (double)fileSize * folderCount * filesPerFolder * (double)state.iterations();
    state.SetBytesProcessed ((int64_t)bytes);
    state.counters["ratio_to_cp"] = cpSeconds / ourSeconds;
    state.counters["cp_MB_per_s"] = bytes / cpSeconds / 1.0e6;
    state.counters["steps"] = (double)progress.steps / (double)state.iterations();
    if (!allCopied)
        state.SkipWithError ("the copy reported failures");
}
} // namespace

BENCHMARK (BM_CopyMediaLibrary)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (6);
