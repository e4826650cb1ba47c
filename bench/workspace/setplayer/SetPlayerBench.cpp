// Speed of the set player on a show of 200 songs: loading the show (its songs read, both
// players' sources preloaded, the first song loaded) with the process's memory growth per
// song, one 66-ms playing tick of the set timeline (positions and layout of every box), the
// show's songs read from the library, and what a library edit costs the set player.
// Run by hand: build/bench/bench_workspace --benchmark_filter=SetPlayer
#include "datastore/KeDatabase.h"
#include "datastore/LibrarySchema.h"
#include "engine/FilePlayerProcessor.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetSongStore.h"
#include "workspace/setplayer/SetTimeline.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

namespace
{
constexpr int songs = 200;
constexpr double songSeconds = 4.0;

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double)resident * (double)sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// A library of 200 tracks, each a short WAV file of its own with a click track, and a show
// that plays each of them once.
class ShowBenchLibrary
{
public:
    ShowBenchLibrary()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("kestrune-set-bench", "", false);
        const auto media = root.getChildFile ("Media Files");
        mediaFolderPath = media.getFullPathName() + "/";
        root.createDirectory();
        if (audioFormatManager.getNumKnownFormats() == 0)
            registerAudioFormats (audioFormatManager);

        juce::AudioBuffer<float> tone (2, (int)(songSeconds * 48000));
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.1f * std::sin ((float)i * 0.05f)), tone.setSample (1, i, tone.getSample (0, i));

        const auto file = root.getChildFile ("Kestrune.db");
        sqlite3* db = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
        sqlite3_exec (db, libraryDatabaseSchemaSql, nullptr, nullptr, nullptr);
        sqlite3_exec (db, "BEGIN; INSERT INTO Sets(SetID, Name, Folder, Type) VALUES(1, 'Bench', 'Tour', 0)", nullptr,
                      nullptr, nullptr);
        for (int i = 1; i <= songs; ++i)
        {
            for (const auto& name : {"Track " + juce::String (i), "Track " + juce::String (i) + " click"})
                write (media.getChildFile ("Gig").getChildFile (name + ".wav"), tone);
            const int track = 2 * i - 1;
            auto sql = juce::String::formatted (
                "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(%d, 'Track %d', 'Gig/Track "
                "%d.wav', %f);"
                "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs, MainAudioFileID) "
                "VALUES(%d, 'Track %d click', 'Gig/Track %d click.wav', %f, %d);"
                "INSERT INTO LightShows(LightShowID, AudioFileID, Name) VALUES(%d, %d, 'Default lightshow');"
                "INSERT INTO SetElements(SetID, LightShowID, PlayOrder, AutoStart, Loop, Colour) "
                "VALUES(1, %d, %d, 1, 0, %d)",
                track, i, i, songSeconds, track + 1, i, i, songSeconds, track, i, track, i, i, i - 1, i % 5);
            sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close (db);

        KeDatabase::getInstance()->open (file.getFullPathName());
    }

    ~ShowBenchLibrary()
    {
        KeDatabase::getInstance()->close();
        root.deleteRecursively();
    }

private:
    static void write (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::File root;
};

// The set player with both players standing in for the graph's.
struct BenchPlayer
{
    explicit BenchPlayer (bool withPlayers = true)
    {
        if (withPlayers)
        {
            mainFilePlayer = &mainPlayer;
            clickFilePlayer = &clickPlayer;
        }
        player = std::make_unique<SetPlayer>();
        player->setBounds (0, 0, 1000, 800);
        player->setVisible (true);
    }

    ~BenchPlayer()
    {
        player.reset();
        mainFilePlayer = clickFilePlayer = nullptr;
    }

    FilePlayerProcessor mainPlayer, clickPlayer;
    std::unique_ptr<SetPlayer> player;
};

void SetPlayerLoadShowOf200Songs (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ShowBenchLibrary library;
    BenchPlayer bench;

    const double before = residentMegabytes();
    double after = before;
    for (auto _ : state)
    {
        state.PauseTiming();
        SetPlayer::unloadSet();
        bench.mainPlayer.releaseAllSources();
        bench.clickPlayer.releaseAllSources();
        state.ResumeTiming();

        SetPlayer::loadSet (1);

        // What the message thread pays is timed; the files opened on the players' own threads
        // are waited for outside it, so that the memory counts them.
        state.PauseTiming();
        bench.mainPlayer.finishOpening();
        bench.clickPlayer.finishOpening();
        after = std::max (after, residentMegabytes());
        state.ResumeTiming();
    }

    state.counters["songs"] = bench.player->timeline->getNumElements();
    state.counters["preloaded"] =
        bench.mainPlayer.getNumPreloadedSources() + bench.clickPlayer.getNumPreloadedSources();
    state.counters["MB_growth"] = after - before;
    state.counters["KB_per_song"] = (after - before) * 1024.0 / songs;
}
BENCHMARK (SetPlayerLoadShowOf200Songs)->Unit (benchmark::kMillisecond)->Iterations (5);

// The same load without players: what the library and the boxes cost of it.
void SetPlayerLoadShowOf200SongsWithoutPlayers (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ShowBenchLibrary library;
    BenchPlayer bench (false);

    for (auto _ : state)
    {
        state.PauseTiming();
        SetPlayer::unloadSet();
        state.ResumeTiming();
        SetPlayer::loadSet (1);
    }
}
BENCHMARK (SetPlayerLoadShowOf200SongsWithoutPlayers)->Unit (benchmark::kMillisecond)->Iterations (5);

// The show's songs as the set player reads them, from rows to full paths and trimmed lengths.
void SetPlayerReadSongsOf200 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ShowBenchLibrary library;

    size_t read = 0;
    for (auto _ : state)
        read = SetSongStore::readSongs (1).size();
    state.counters["songs"] = (double)read;
}
BENCHMARK (SetPlayerReadSongsOf200)->Unit (benchmark::kMillisecond);

// What the set player does on a library edit (an import, a rename, a new show) that left its
// song as the players hold it: the question whether the song plays on, then the show read again.
void SetPlayerLibraryEditAt200Songs (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ShowBenchLibrary library;
    BenchPlayer bench;
    SetPlayer::loadSet (1);

    bool kept = false;
    for (auto _ : state)
    {
        kept = SetPlayer::keepsSongThroughLibraryEdit();
        SetPlayer::reloadAfterLibraryEdit (kept);
    }
    state.counters["kept"] = kept ? 1 : 0;
}
BENCHMARK (SetPlayerLibraryEditAt200Songs)->Unit (benchmark::kMillisecond);

void SetPlayerPlayingTickAt200Songs (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ShowBenchLibrary library;
    BenchPlayer bench;
    SetPlayer::loadSet (1);
    auto& timeline = *bench.player->timeline;

    // The main player's latest state is a playing tick; each call is what its broadcast does.
    bench.mainPlayer.setState (FilePlayerProcessor::statePlayingTick);
    for (auto _ : state)
        timeline.changeListenerCallback (&bench.mainPlayer);

    state.counters["boxes"] = timeline.getNumElements();
}
BENCHMARK (SetPlayerPlayingTickAt200Songs)->Unit (benchmark::kMicrosecond);

void SetPlayerPlayingTickAt200SongsInTheGrid (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ShowBenchLibrary library;
    BenchPlayer bench;
    SetPlayer::loadSet (1);
    auto& timeline = *bench.player->timeline;
    timeline.setGridMode (true);

    bench.mainPlayer.setState (FilePlayerProcessor::statePlayingTick);
    for (auto _ : state)
        timeline.changeListenerCallback (&bench.mainPlayer);
}
BENCHMARK (SetPlayerPlayingTickAt200SongsInTheGrid)->Unit (benchmark::kMicrosecond);
} // namespace
