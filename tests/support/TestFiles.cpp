/*
 * Helpers that reach files directly: mkdtemp for folders, a private SQLite connection per call for
 * SQL, and JUCE's WAV writer for audio. Each database helper opens and closes its own connection,
 * so it never shares one with the program under test.
 */
#include "TestFiles.h"

#include "datastore/LibrarySchema.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (prefix + "-XXXXXX")
                    .getFullPathName()
                    .toStdString();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so path holds the made name
    // afterwards.
    if (mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("could not make a temporary folder " + path + ": " + std::strerror (errno));
    return juce::File (path);
}

TemporaryFolder::TemporaryFolder (const juce::String& prefix) : folder (makeTemporaryFolder (prefix)) {}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

void runSql (const juce::File& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &error);
    // The error text is copied before it is freed, and the connection is closed before the
    // assertion, whose failure returns at once.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free (error);
    sqlite3_close (db);
    ASSERT_EQ (result, SQLITE_OK) << message << "\n" << sql;
}

Rows queryRows (const juce::File& file, const std::string& sql)
{
    Rows rows;
    sqlite3* db = nullptr;
    // Opened read-only, so a query cannot change the file.
    sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;

    if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        ADD_FAILURE() << sqlite3_errmsg (db) << "\n" << sql;
        sqlite3_close (db);
        return rows;
    }

    // Stops at the first step that is not a row, whether the query finished or failed.
    while (sqlite3_step (statement) == SQLITE_ROW)
    {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count (statement); ++i)
        {
            auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, i));
            // The length comes from sqlite3_column_bytes, so a value that holds zero bytes is kept
            // whole.
            row.push_back (text != nullptr ? std::string (text, (size_t)sqlite3_column_bytes (statement, i))
                                           : std::string ("NULL"));
        }
        rows.push_back (row);
    }

    sqlite3_finalize (statement);
    sqlite3_close (db);
    return rows;
}

void writeFreshLibrary (const juce::File& file)
{
    runSql (file, libraryDatabaseSchemaSql);
}

void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.getParentDirectory().createDirectory();
    // A JUCE output stream on an existing file writes after its end, so the old file goes first.
    file.deleteFile();

    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr) << file.getFullPathName();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)buffer.getNumChannels(), 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // If createWriterFor had failed, stream would still own the stream and the assertion's return
    // would free it.
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
