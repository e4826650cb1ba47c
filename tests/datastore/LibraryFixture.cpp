/*
 * Gives each test a temporary folder and a database path inside it. The destructor deletes the
 * database singleton and the folder, so no connection or observer carries over to the next test.
 * openFreshLibrary must be called before tests that need an open library. It asserts that no box
 * was shown while opening. programRows reads through the program's connection, while dumpLibraryOf
 * reads a file table by table.
 */
#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"

LibraryFixture::LibraryFixture()
{
    folder = makeTemporaryFolder ("kestrune-library");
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
    // A header row before each table's rows, in rowid order, so two dumps are equal only when each
    // table has the same rows in the same order.
    for (auto* table : {"AudioFiles", "LuxanCues", "LightShows", "MidiEvents", "SetElements", "Sets", "ShowMemos"})
    {
        dump.push_back ({std::string ("table ") + table});
        for (auto& row : queryRows (file, std::string ("SELECT * FROM ") + table + " ORDER BY rowid"))
            dump.push_back (row);
    }

    dump.push_back ({"table MidiMessages"});
    // Ordered by all seven selected columns, so the dump does not depend on message ids.
    for (auto& row : queryRows (file, "SELECT MidiEventID, Time, OutDevice, Channel, Message, Data1, Data2 FROM "
                                      "MidiMessages ORDER BY 1, 2, 3, 4, 5, 6, 7"))
        dump.push_back (row);

    return dump;
}

int LibraryFixture::addTrack (const std::string& name)
{
    runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES('" + name + "', 'Folder/" + name + ".wav')");
    // The id is read back from the file as the largest AudioFileID.
    return std::stoi (rows ("SELECT MAX(AudioFileID) FROM AudioFiles")[0][0]);
}
