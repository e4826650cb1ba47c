// Speed of the library database's column access and of undo, redo and copying, on
// libraries of a realistic size. Run by hand: build/bench_datastore.
#include "BenchLibrary.h"
#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"

#include <benchmark/benchmark.h>

namespace
{
// The ids drawn below run from 1 to this count.
constexpr int libraryTracks = 5000;

void getStringOfOneColumn (benchmark::State& state)
{
    BenchLibrary library (libraryTracks);
    // A fixed seed means every run visits the same sequence of rows.
    juce::Random random (1);

    for (auto _ : state)
    {
        // The model is built on each iteration, so the timing covers the lookup by id as well as
        // the read. nextInt (5000) yields 0 to 4999, so the ids run from 1 to 5000.
        AudioFileModel track (1 + random.nextInt (libraryTracks));
        benchmark::DoNotOptimize (track.getString ("Name"));
    }

    // One item per iteration, so the report reads as column reads per second.
    state.SetItemsProcessed (state.iterations());
}

void setStringOfOneColumn (benchmark::State& state)
{
    BenchLibrary library (libraryTracks);
    juce::Random random (2);
    int64_t n = 0;

    for (auto _ : state)
    {
        AudioFileModel track (1 + random.nextInt (libraryTracks));
        // ++n makes each written note a new value.
        track.setString ("Note", "Note " + juce::String (++n));
    }

    state.SetItemsProcessed (state.iterations());
}

void setIntOfOneColumn (benchmark::State& state)
{
    BenchLibrary library (libraryTracks);
    juce::Random random (3);
    int n = 0;

    for (auto _ : state)
    {
        AudioFileModel track (1 + random.nextInt (libraryTracks));
        // The counter gives each write a new value, just as the note benchmark does.
        track.setInt ("MainAudioFileID", ++n);
    }

    state.SetItemsProcessed (state.iterations());
}

// The same writes inside one undoable action, as an edit of many rows runs.
void setStringInsideAnAction (benchmark::State& state)
{
    BenchLibrary library (libraryTracks);
    juce::Random random (4);
    int64_t n = 0;
    auto* database = KeDatabase::getInstance();

    for (auto _ : state)
    {
        // Opening and closing the action and clearing the history are left out of the timing, so
        // only the hundred writes are measured.
        state.PauseTiming();
        database->beginUndoableAction ("Bench");
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
        {
            AudioFileModel track (1 + random.nextInt (libraryTracks));
            track.setString ("Note", "Note " + juce::String (++n));
        }
        state.PauseTiming();
        database->endUndoableAction();
        // Clearing the history keeps the undo stack from growing across iterations.
        database->clearUndoHistory();
        state.ResumeTiming();
    }

    // Each iteration counts as 100 items, one per write.
    state.SetItemsProcessed (state.iterations() * 100);
}
// A light show of the first track with the given cues and memos; its id.
int makeLightShow (int cues, int memos)
{
    // All inserts sit in one action and the history is cleared afterwards, so a caller starts with
    // nothing to undo.
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Bench");
    LightShowModel show;
    show.create (1, "Bench", "Show", "", 120.0f);
    // Cue i sits at i × 0.25 s, so 1000 cues cover 0 to 249.75 s. Preset names cycle through 40
    // values.
    for (int i = 0; i < cues; ++i)
        LuxanCueModel().create (show.getId(), (float)i * 0.25f, 1.0f, 0.5f, 0.5f, "Bank 1",
                                "Preset " + juce::String (i % 40));
    for (int i = 0; i < memos; ++i)
        ShowMemoModel().create (show.getId(), (float)i * 0.5f, "Memo", "Words of memo " + juce::String (i), 0, 0, 0,
                                4.0f);
    database->endUndoableAction();
    database->clearUndoHistory();
    return show.getId();
}

// Only the undo is timed. The untimed redo after it brings the thousand cues back, so every
// iteration undoes the same action.
void undoOfOneThousandCueInserts (benchmark::State& state)
{
    BenchLibrary library (10);
    auto* database = KeDatabase::getInstance();
    const int show = makeLightShow (0, 0);
    // The thousand inserts are grouped into a single undoable action.
    database->beginUndoableAction ("Clipboard Paste");
    for (int i = 0; i < 1000; ++i)
        LuxanCueModel().create (show, (float)i, 1.0f, 0.0f, 0.0f, "Bank 1", "Red");
    database->endUndoableAction();

    for (auto _ : state)
    {
        database->undo();
        state.PauseTiming();
        database->redo();
        state.ResumeTiming();
    }
}

void redoOfOneThousandCueInserts (benchmark::State& state)
{
    BenchLibrary library (10);
    auto* database = KeDatabase::getInstance();
    const int show = makeLightShow (0, 0);
    database->beginUndoableAction ("Clipboard Paste");
    for (int i = 0; i < 1000; ++i)
        LuxanCueModel().create (show, (float)i, 1.0f, 0.0f, 0.0f, "Bank 1", "Red");
    database->endUndoableAction();

    for (auto _ : state)
    {
        // This mirrors the undo benchmark: here the undo is untimed and the redo is what gets
        // measured.
        state.PauseTiming();
        database->undo();
        state.ResumeTiming();
        database->redo();
    }
}

void copyOfALightShowOfOneThousandCuesAndFiveHundredMemos (benchmark::State& state)
{
    BenchLibrary library (10);
    auto* database = KeDatabase::getInstance();
    // The source show holds 1000 cues and 500 memos.
    const int source = makeLightShow (1000, 500);

    for (auto _ : state)
    {
        // The copy is deleted and the history cleared outside the timing, so every iteration
        // copies into the same state.
        LightShowModel copy;
        copy.createAsCopyOf (source, "Copy", "");
        state.PauseTiming();
        copy.deleteShow();
        database->clearUndoHistory();
        state.ResumeTiming();
    }
}
} // namespace

// UseRealTime reports wall-clock time, which also counts time spent waiting on the disk.
BENCHMARK (undoOfOneThousandCueInserts)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (redoOfOneThousandCueInserts)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (copyOfALightShowOfOneThousandCuesAndFiveHundredMemos)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (getStringOfOneColumn)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (setStringOfOneColumn)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (setIntOfOneColumn)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (setStringInsideAnAction)->Unit (benchmark::kMillisecond)->UseRealTime();
