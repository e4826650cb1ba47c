/*
 * Builds throwaway track libraries for the benchmarks. openBenchLibrary writes a new database file
 * directly through SQLite and then opens it in KeDatabase's shared instance. BenchLibrary wraps
 * this in a fresh temporary folder, and on destruction closes the shared connection and deletes
 * the folder.
 */
#include "BenchLibrary.h"

#include "datastore/KeDatabase.h"
#include "datastore/LibrarySchema.h"

#include <sqlite3.h>

void openBenchLibrary (const juce::File& file, int tracks)
{
    // Deleting any earlier file makes the schema and rows start from an empty database.
    file.deleteFile();

    sqlite3* db = nullptr;
    sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
    sqlite3_exec (db, libraryDatabaseSchemaSql, nullptr, nullptr, nullptr);
    // One transaction around every insert avoids a commit per row.
    sqlite3_exec (db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= tracks; ++i)
    {
        // Worked case: for i = 20 the row has folder 20, length 140 and MainAudioFileID 19; for i
        // = 7 it has folder 7, length 127 and MainAudioFileID 0.
        auto sql = juce::String::formatted ("INSERT INTO AudioFiles(Name, Path, LengthSecs, MainAudioFileID) "
                                            "VALUES('Track %d', 'Folder %d/track%d.wav', %d, %d)",
                                            i, i % 40, i, 120 + i % 200, i % 10 == 0 ? i - 1 : 0);
        sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close (db);

    // The program's connection is opened only after the direct connection has been closed.
    KeDatabase::getInstance()->open (file.getFullPathName());
}

BenchLibrary::BenchLibrary (int tracks)
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("kestrune-bench", "", false);
    folder.createDirectory();
    file = folder.getChildFile ("Kestrune.db");
    openBenchLibrary (file, tracks);
}

BenchLibrary::~BenchLibrary()
{
    // The database is closed before its folder is deleted, because the file is still held open
    // until then.
    KeDatabase::getInstance()->close();
    folder.deleteRecursively();
}
