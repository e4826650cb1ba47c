// Speed of a backup and a restore of a 2 GB library, each as a ratio to a plain copy of the
// same files made in the same run (the disk and the page cache change from run to run; the
// ratio much less). Run by hand: build/bench/bench_shell --benchmark_filter=backup
#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "datastore/LibrarySchema.h"
#include "platform/PlatformPaths.h"
#include "settings/Settings.h"
#include "shell/backup/BackupCommands.h"
#include "shell/backup/RestoreStaging.h"
#include "shell/backup/TaskProgress.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int mediaFiles = 40;
constexpr int mebibytesPerFile = 50; // 40 x 50 MiB: 2 GB

class NoProgress final : public TaskProgress
{
public:
    void setProgress (double) override {}
    void setStatusMessage (const juce::String&) override {}
};

// The program's folder with the library and a media folder of 40 tracks in 4 folders, their
// files filled with noise so that nothing on the way can skip or shrink them.
struct TwoGigabyteLibrary
{
    TwoGigabyteLibrary()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("kestrune-backup-bench", "", false);
        program = root.getChildFile ("Program");
        media = root.getChildFile ("Media Files");
        program.createDirectory();
        PlatformPaths::overrideExecutableFolder (program);
        PlatformPaths::overrideLibraryFolder (program);
        mediaFolderPath = media.getFullPathName() + "/";

        const auto database = juce::File (LibraryDatabaseCheck::libraryPath());
        sqlite3* db = nullptr;
        sqlite3_open (database.getFullPathName().toRawUTF8(), &db);
        sqlite3_exec (db, libraryDatabaseSchemaSql, nullptr, nullptr, nullptr);

        juce::MemoryBlock noise (1 << 20);
        juce::Random random (42);
        random.fillBitsRandomly (noise.getData(), noise.getSize());

        for (int i = 0; i < mediaFiles; ++i)
        {
            const auto path = "Set " + juce::String (i % 4) + "/Track " + juce::String (i) + ".wav";
            const auto sql =
                "INSERT INTO AudioFiles(Name, Path) VALUES('Track " + juce::String (i) + "', '" + path + "')";
            sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr);

            const auto file = media.getChildFile (path);
            file.getParentDirectory().createDirectory();
            juce::FileOutputStream out (file);
            for (int block = 0; block < mebibytesPerFile; ++block)
            {
                static_cast<int*> (noise.getData())[0] = i * mebibytesPerFile + block;
                out.write (noise.getData(), noise.getSize());
            }
        }

        sqlite3_close (db);
        KeDatabase::getInstance()->open (database.getFullPathName());
    }

    ~TwoGigabyteLibrary()
    {
        KeDatabase::deleteInstance();
        PlatformPaths::clearOverrides();
        root.deleteRecursively();
    }

    juce::Array<juce::File> libraryFiles() const
    {
        auto files = media.findChildFiles (juce::File::findFiles, true);
        files.add (juce::File (LibraryDatabaseCheck::libraryPath()));
        return files;
    }

    juce::int64 totalBytes() const
    {
        juce::int64 total = 0;
        for (auto& f : libraryFiles())
            total += f.getSize();
        return total;
    }

    juce::File root, program, media;
};

// Each step starts with its sources read into memory and nothing left to write back from the
// step before, so that none pays for another's reads or writes.
double secondsOf (const juce::Array<juce::File>& sources, const std::function<bool()>& work, bool& ok)
{
    std::vector<char> block (1 << 20);
    for (auto& f : sources)
    {
        juce::FileInputStream in (f);
        while (in.read (block.data(), (int)block.size()) > 0)
        {
        }
    }
    sync();

    const auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Drops a step's written copy from memory once it is on disk, so that the steps after it find
// as much free memory as it did.
void forget (const juce::Array<juce::File>& files)
{
    sync();
    for (auto& f : files)
    {
        const int fd = open (f.getFullPathName().toRawUTF8(), O_RDONLY);
        if (fd >= 0)
        {
            posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
            close (fd);
        }
    }
}

// Copies the library's files over an earlier copy, as a restore replaces the media files.
bool copyLibrary (const TwoGigabyteLibrary& library, const juce::File& copyFolder)
{
    bool copied = true;
    for (auto& f : library.libraryFiles())
    {
        const auto copy = copyFolder.getChildFile (f.getRelativePathFrom (library.root));
        copied = copy.getParentDirectory().createDirectory() && f.copyFileTo (copy) && copied;
    }
    return copied;
}

void backupAndRestoreOf2GBLibraryAgainstAPlainCopy (benchmark::State& state)
{
    TwoGigabyteLibrary library;
    const auto bytes = (double)library.totalBytes();
    const auto archive = library.root.getChildFile ("Backups/library.kxq");
    const auto copyFolder = library.root.getChildFile ("Plain copy");
    archive.getParentDirectory().createDirectory();

    double copySeconds = 0, backupSeconds = 0, restoreSeconds = 0;
    bool ok = true;
    NoProgress progress;

    copyLibrary (library, copyFolder);

    for (auto _ : state)
    {
        copySeconds += secondsOf (
            library.libraryFiles(), [&] { return copyLibrary (library, copyFolder); }, ok);
        forget (copyFolder.findChildFiles (juce::File::findFiles, true));

        backupSeconds += secondsOf (
            library.libraryFiles(), [&] { return runBackup (archive.getFullPathName(), progress); }, ok);

        restoreSeconds += secondsOf (
            {archive},
            [&]
            {
                KeDatabase::getInstance()->close();
                RestoreStaging staging (juce::File (LibraryDatabaseCheck::libraryPath()), library.media);
                const bool restored =
                    staging.keepDatabase() && staging.stageArchive (archive, progress) && staging.commit();
                staging.finish();
                return KeDatabase::getInstance()->open (LibraryDatabaseCheck::libraryPath()) && restored;
            },
            ok);
        archive.deleteFile();
    }

    if (!ok)
        state.SkipWithError ("a copy, backup or restore failed");

    const auto runs = (double)state.iterations();
    const auto rate = [&] (double seconds) { return bytes * runs / seconds / 1e6; };
    state.counters["copy_MBps"] = rate (copySeconds);
    state.counters["backup_MBps"] = rate (backupSeconds);
    state.counters["restore_MBps"] = rate (restoreSeconds);
    state.counters["backup_ratio"] = copySeconds / backupSeconds;
    state.counters["restore_ratio"] = copySeconds / restoreSeconds;
}
} // namespace

BENCHMARK (backupAndRestoreOf2GBLibraryAgainstAPlainCopy)->Unit (benchmark::kSecond)->Iterations (3);
