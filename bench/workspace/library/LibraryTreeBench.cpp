// Speed of the track tree: a full rebuild and a keystroke in its filter box, on a library of
// 5,000 tracks in 200 folders, each with its click track. Run by hand:
// build/bench/bench_workspace.
#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibrarySchema.h"
#include "settings/Settings.h"
#include "workspace/library/LibraryTree.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{
constexpr int backingTracks = 5000;
constexpr int folders = 200;

// The library file and the backing tracks' media files (empty: only their existence counts).
class TreeBenchLibrary
{
public:
    TreeBenchLibrary()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("kestrune-tree-bench", "", false);
        const auto media = root.getChildFile ("Media Files");
        mediaFolderPath = media.getFullPathName() + "/";
        const auto file = root.getChildFile ("Kestrune.db");
        root.createDirectory();

        sqlite3* db = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
        sqlite3_exec (db, libraryDatabaseSchemaSql, nullptr, nullptr, nullptr);
        sqlite3_exec (db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 1; i <= backingTracks; ++i)
        {
            const auto folder = "Folder " + juce::String (i % folders);
            const auto name = "Track " + juce::String (i);
            media.getChildFile (folder).getChildFile (name + ".wav").create();
            // Each backing track (odd ids) is followed by its click track.
            auto sql = juce::String::formatted (
                "INSERT INTO AudioFiles(Name, Path) VALUES('%s', '%s/%s.wav');"
                "INSERT INTO AudioFiles(Name, Path, MainAudioFileID) VALUES('%s click', '%s/%s click.wav', %d)",
                name.toRawUTF8(), folder.toRawUTF8(), name.toRawUTF8(), name.toRawUTF8(), folder.toRawUTF8(),
                name.toRawUTF8(), 2 * i - 1);
            sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close (db);

        KeDatabase::getInstance()->open (file.getFullPathName());
    }

    ~TreeBenchLibrary()
    {
        KeDatabase::getInstance()->close();
        root.deleteRecursively();
    }

private:
    juce::File root;
};

void fullTreeRebuild (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TreeBenchLibrary library;
    LibraryTree tree;

    for (auto _ : state)
        tree.refresh (0, {});

    state.counters["songs"] = tree.tree.getRootItem()->getNumSubItems();
}
BENCHMARK (fullTreeRebuild)->Unit (benchmark::kMillisecond);

void filterKeystroke (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TreeBenchLibrary library;
    LibraryTree tree;
    tree.refresh (0, {});

    // The user has typed "Track 1" and types the next digit: the tree is rebuilt for it.
    int digit = 0;
    for (auto _ : state)
        tree.refresh (0, "Track 1" + juce::String (digit++ % 10));
}
BENCHMARK (filterKeystroke)->Unit (benchmark::kMillisecond);

// For comparison: the rows read one column at a time through the records, with the click
// track looked up per track.
void rebuildThroughRecords (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TreeBenchLibrary library;

    for (auto _ : state)
        for (auto& track : KeDatabase::getInstance()->searchAudioFiles ({}))
            if (track.getInt ("MainAudioFileID") <= 0)
                benchmark::DoNotOptimize (track.getFolder() + track.getDisplayName() + (track.fileExists() ? "" : "!"));
}
BENCHMARK (rebuildThroughRecords)->Unit (benchmark::kMillisecond)->Iterations (2);
} // namespace
