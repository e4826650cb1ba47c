#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LibrarySchema.h"

#include <sqlite3.h>
#include <unistd.h>

void runSql (const juce::File& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free (error);
    sqlite3_close (db);
    ASSERT_EQ (result, SQLITE_OK) << message << "\n" << sql;
}

Rows queryRows (const juce::File& file, const std::string& sql)
{
    Rows rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;

    if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        ADD_FAILURE() << sqlite3_errmsg (db) << "\n" << sql;
        sqlite3_close (db);
        return rows;
    }

    while (sqlite3_step (statement) == SQLITE_ROW)
    {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count (statement); ++i)
        {
            auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, i));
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

LibraryFixture::LibraryFixture()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("kestrune-library-" + juce::String (getpid()), "", false);
    folder.createDirectory();
    dbFile = folder.getChildFile ("Kestrune.db");
}

LibraryFixture::~LibraryFixture()
{
    KeDatabase::deleteInstance();
    folder.deleteRecursively();
}

void LibraryFixture::openFreshLibrary()
{
    writeFreshLibrary (dbFile);
    ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
    ASSERT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}

Rows LibraryFixture::programRows (const juce::String& sql)
{
    Rows result;
    auto query = KeDatabase::getInstance()->execQuery (sql);
    for (; query.hasRow(); query.nextRow())
    {
        std::vector<std::string> row;
        for (int i = 0; i < query.numFields(); ++i)
            row.push_back (query.fieldDataType (i) == 5 ? std::string ("NULL") : query.fieldText (i));
        result.push_back (row);
    }
    return result;
}

Rows LibraryFixture::dumpLibraryOf (const juce::File& file)
{
    Rows dump;
    for (auto* table : {"AudioFiles", "LuxanCues", "LightShows", "MidiEvents", "SetElements", "Sets", "ShowMemos"})
    {
        dump.push_back ({std::string ("table ") + table});
        for (auto& row : queryRows (file, std::string ("SELECT * FROM ") + table + " ORDER BY rowid"))
            dump.push_back (row);
    }

    dump.push_back ({"table MidiMessages"});
    for (auto& row : queryRows (file, "SELECT MidiEventID, Time, OutDevice, Channel, Message, Data1, Data2 FROM "
                                      "MidiMessages ORDER BY 1, 2, 3, 4, 5, 6, 7"))
        dump.push_back (row);

    return dump;
}

int LibraryFixture::addTrack (const std::string& name)
{
    runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES('" + name + "', 'Folder/" + name + ".wav')");
    return std::stoi (rows ("SELECT MAX(AudioFileID) FROM AudioFiles")[0][0]);
}
