/*
 * Tests how LibraryDatabaseCheck opens the library file. A current file opens as it is, and an
 * older version is backed up byte for byte, then upgraded to the current schema with its rows
 * kept. A file it cannot accept is refused with one message box, left closed and left unchanged.
 * Older files are built from versionOneSql plus the per-version statements, and schemaOf compares
 * an upgraded file's columns and foreign keys with a freshly written one. The fixture turns
 * process exit into an exception and a Logger subclass captures log text, so fatal paths and
 * logged SQLite errors can be checked in-process.
 */
#include "LibraryFixture.h"
#include "PrivateMounts.h"

#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "datastore/ThingModel.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessExit.h"

namespace
{
// The library as the first release wrote it, with one row in each table.
const char* const versionOneSql = R"SQL(
CREATE TABLE AudioFiles ( AudioFileID integer PRIMARY KEY AUTOINCREMENT NOT NULL, Name varchar(50) NOT NULL,
    Path varchar(200) NOT NULL, Note varchar(1000), LengthSecs float(50) NOT NULL DEFAULT 0);
CREATE TABLE LuxanCues ( LuxanCueID integer PRIMARY KEY AUTOINCREMENT NOT NULL, LightShowID integer NOT NULL,
    CueTime float(50) NOT NULL, CueDuration float(50) NOT NULL DEFAULT 0.0, FadeInTime float(50) NOT NULL DEFAULT 0.0,
    FadeOutTime float(50) NOT NULL DEFAULT 0.0, BankName varchar(50) NOT NULL, PresetName varchar(50) NOT NULL,
    FOREIGN KEY (LightShowID) REFERENCES LightShows(LightShowID) ON DELETE CASCADE ON UPDATE CASCADE);
CREATE TABLE LightShows ( LightShowID integer PRIMARY KEY AUTOINCREMENT NOT NULL, Name varchar(50),
    AudioFileID integer NOT NULL, LuxanShowName varchar(50), Note varchar(1000), Tempo float(50) NOT NULL DEFAULT 120,
    FOREIGN KEY (AudioFileID) REFERENCES AudioFiles(AudioFileID) ON DELETE CASCADE ON UPDATE CASCADE);
CREATE TABLE SetElements ( SetElementID integer PRIMARY KEY AUTOINCREMENT NOT NULL, SetID integer NOT NULL,
    LightShowID integer, PlayOrder integer, Note varchar(1000), AutoStart integer NOT NULL DEFAULT 0,
    FOREIGN KEY (SetID) REFERENCES Sets(SetID) ON DELETE CASCADE ON UPDATE CASCADE,
    FOREIGN KEY (LightShowID) REFERENCES LightShows(LightShowID) ON DELETE CASCADE ON UPDATE CASCADE);
CREATE TABLE Sets ( SetID integer PRIMARY KEY AUTOINCREMENT NOT NULL, Name varchar(50), Note varchar(1000),
    Folder varchar(50));
CREATE TABLE ShowMemos ( ShowMemoID integer PRIMARY KEY AUTOINCREMENT NOT NULL, LightShowID integer,
    ShortName varchar(50), Memo varchar(1000), MemoTime float(50), MemoLength float(50) NOT NULL DEFAULT 4.0,
    CountIn integer NOT NULL DEFAULT 0,
    FOREIGN KEY (LightShowID) REFERENCES LightShows(LightShowID) ON DELETE CASCADE ON UPDATE CASCADE);
CREATE TABLE Things ( ThingID integer PRIMARY KEY AUTOINCREMENT NOT NULL, Name varchar(50), Identifier integer,
    Value varchar(50));
INSERT INTO AudioFiles VALUES (1, 'Opener', 'Live/opener.wav', 'loud', 180.5);
INSERT INTO LightShows VALUES (1, 'Default lightshow', 1, 'Show A', NULL, 128);
INSERT INTO LuxanCues VALUES (1, 1, 2.5, 0, 0.5, 0, 'Bank 1', 'Red');
INSERT INTO Sets VALUES (1, 'Tour', NULL, '2025');
INSERT INTO SetElements VALUES (1, 1, 1, 0, NULL, 1);
INSERT INTO ShowMemos VALUES (1, 1, 'Verse', 'Sing it', 10, 4, 2);
INSERT INTO Things (Name, Value) VALUES ('SchemaVersion', '1');
)SQL";

// What each later release added to the file, in order.
const char* const laterVersionSql[] = {
    "",
    "",
    "CREATE TABLE MidiEvents ( MidiEventID integer PRIMARY KEY AUTOINCREMENT NOT NULL, Name varchar(50), Category "
    "varchar(50));"
    "CREATE TABLE MidiMessages ( MidiMessageID integer PRIMARY KEY NOT NULL, MidiEventID integer, Time float(50) NOT "
    "NULL DEFAULT 0, OutDevice varchar(50), Channel integer NOT NULL DEFAULT 0, Message integer NOT NULL DEFAULT 192, "
    "Data1 integer NOT NULL DEFAULT 0, Data2 integer NOT NULL DEFAULT 0, FOREIGN KEY (MidiEventID) REFERENCES "
    "MidiEvents(MidiEventID) ON DELETE CASCADE ON UPDATE CASCADE );"
    "ALTER TABLE ShowMemos ADD COLUMN StartMidiEventID integer REFERENCES MidiEvents(MidiEventID) ON DELETE SET NULL "
    "ON UPDATE CASCADE;"
    "ALTER TABLE ShowMemos ADD COLUMN EndMidiEventID integer REFERENCES MidiEvents(MidiEventID) ON DELETE SET NULL ON "
    "UPDATE CASCADE;",
    "ALTER TABLE LightShows ADD COLUMN TrimStart float(50) DEFAULT 0;"
    "ALTER TABLE LightShows ADD COLUMN TrimEnd float(50) DEFAULT 0;",
    "ALTER TABLE LightShows ADD COLUMN AudioVolume float(50) DEFAULT 0;",
    "ALTER TABLE SetElements ADD COLUMN Loop integer NOT NULL DEFAULT 0;",
    "ALTER TABLE AudioFiles ADD COLUMN MainAudioFileID integer NOT NULL DEFAULT 0;",
};

// Runs the first-version script, then the statements each later version added, in order, up to the
// one asked for. For version 6 that applies laterVersionSql[2] to [6], and entries below index 2
// are never run.
void writeLibraryOfVersion (const juce::File& file, int version)
{
    runSql (file, versionOneSql);
    for (int v = 2; v <= version; ++v)
        runSql (file, laterVersionSql[v]);
    // No WHERE is needed because the first-version script inserts one Things row. The quoted value
    // stores the version as text, the type the upgraded file is expected to keep.
    runSql (file, "UPDATE Things SET Value='" + std::to_string (version) + "'");
}

// Every current table, including MidiEvents and MidiMessages, which only exist from the third
// version on, so a missing table shows up as missing rows.
const char* const tables[] = {"AudioFiles",  "LuxanCues", "LightShows", "MidiEvents", "MidiMessages",
                              "SetElements", "Sets",      "ShowMemos",  "Things"};

// For each table, lists every column's name, declared type, not-null flag, default and primary-key
// position. It then lists every foreign key's column, target table, target column and update and
// delete actions, each row prefixed with the table name. Equal results thus mean the same columns
// in the same order under the same key rules.
Rows schemaOf (const juce::File& file)
{
    Rows result;
    for (auto* table : tables)
    {
        // "notnull" is quoted here, as are "from", "table" and "to" below, because they are SQL
        // keywords.
        for (auto& row : queryRows (file, std::string ("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                                       "pragma_table_info('") +
                                              table + "')"))
        {
            auto withTable = row;
            withTable.insert (withTable.begin(), table);
            result.push_back (withTable);
        }
        // Sorting keys by their column makes two files compare equal whatever order SQLite reports
        // them in.
        auto keys = queryRows (file, std::string ("SELECT \"from\", \"table\", \"to\", on_update, on_delete FROM "
                                                  "pragma_foreign_key_list('") +
                                         table + "') ORDER BY \"from\"");
        for (auto& key : keys)
            key.insert (key.begin(), std::string (table) + " references");
        result.insert (result.end(), keys.begin(), keys.end());
    }
    return result;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

struct Exited
{
    // Exit code passed to the handler in place of ending the process.
    int code;
};

// Collects what the program writes to its log while it exists.
class CapturedLog final : public juce::Logger
{
public:
    // Installs itself as JUCE's current logger for its lifetime and clears it again on
    // destruction.
    CapturedLog() { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::String joinIntoString (const juce::String& separator) const { return lines.joinIntoString (separator); }
    bool isEmpty() const { return lines.isEmpty(); }
    void clear() { lines.clear(); }

private:
    juce::StringArray lines;
};

class LibraryCheckTest : public LibraryFixture
{
protected:
    LibraryCheckTest()
    {
        // A fatal path that would end the process throws Exited instead, so a test can catch it
        // and read the code.
        ProcessExit::setHandler ([] (int code) { throw Exited{code}; });
    }
    ~LibraryCheckTest() override { ProcessExit::setHandler (nullptr); }

    bool openAndCheck() { return LibraryDatabaseCheck::openAndCheck (dbFile.getFullPathName(), nullptr); }

    juce::String invalidText() const
    {
        // Message expected in the "Invalid database file" box: the full path, a blank line, then
        // fixed advice.
        return dbFile.getFullPathName() +
               "\n\nThere is a problem with the Kestrune Setlist database file. Please restore from a backup, or "
               "contact support@kestrune.example for assistance.";
    }
};
} // namespace

TEST_F (LibraryCheckTest, CurrentVersionOpensWithoutAnyBox)
{
    // A current-version file needs no upgrade, so no dialog appears and no backup copy is made.
    writeFreshLibrary (dbFile);
    EXPECT_TRUE (openAndCheck());
    EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_FALSE (folder.getChildFile ("Kestrune.db.backup").exists());
}

TEST_F (LibraryCheckTest, FreshLibraryHoldsOnlyTheTablesAndTheVersionRow)
{
    writeFreshLibrary (dbFile);
    // SQLite creates sqlite_sequence itself to hold the AUTOINCREMENT counters.
    EXPECT_EQ (queryRows (dbFile, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
               (Rows{{"AudioFiles"},
                     {"LightShows"},
                     {"LuxanCues"},
                     {"MidiEvents"},
                     {"MidiMessages"},
                     {"SetElements"},
                     {"Sets"},
                     {"ShowMemos"},
                     {"Things"},
                     {"sqlite_sequence"}}));
    // A fresh library holds only the version row: id 1, no Identifier, value 7.
    EXPECT_EQ (queryRows (dbFile, "SELECT ThingID, Name, Identifier, Value FROM Things"),
               (Rows{{"1", "SchemaVersion", "NULL", "7"}}));
}

TEST_F (LibraryCheckTest, EveryOlderVersionIsUpgradedToTheCurrentSchemaKeepingItsRows)
{
    const auto fresh = folder.getChildFile ("fresh.db");
    writeFreshLibrary (fresh);

    // Each round starts with no library and no backup, so a backup left by the previous round
    // cannot satisfy the byte check.
    for (int version = 1; version <= 6; ++version)
    {
        SCOPED_TRACE ("version " + std::to_string (version));
        dbFile.deleteFile();
        folder.getChildFile ("Kestrune.db.backup").deleteFile();
        writeLibraryOfVersion (dbFile, version);
        const auto original = bytesOf (dbFile);

        EXPECT_TRUE (openAndCheck());
        EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
        EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
        KeDatabase::getInstance()->close();

        // The backup must equal the file as it was before opening, not a partial or upgraded copy.
        EXPECT_TRUE (bytesOf (folder.getChildFile ("Kestrune.db.backup")) == original);
        EXPECT_EQ (schemaOf (dbFile), schemaOf (fresh));
        EXPECT_EQ (queryRows (dbFile, "SELECT Value, typeof(Value) FROM Things WHERE Name='SchemaVersion'"),
                   (Rows{{"7", "text"}}));
        // Rows from the first-version script survive and later columns take their defaults, for
        // example 0 for MainAudioFileID, 0.0 for the three later LightShows columns and NULL for
        // the two ShowMemos chunk references. Float columns read back as 128.0 and 10.0.
        EXPECT_EQ (queryRows (dbFile, "SELECT * FROM AudioFiles"),
                   (Rows{{"1", "Opener", "Live/opener.wav", "loud", "180.5", "0"}}));
        EXPECT_EQ (queryRows (dbFile, "SELECT * FROM LightShows"),
                   (Rows{{"1", "Default lightshow", "1", "Show A", "NULL", "128.0", "0.0", "0.0", "0.0"}}));
        EXPECT_EQ (queryRows (dbFile, "SELECT * FROM SetElements"),
                   (Rows{{"1", "1", "1", "0", "NULL", "1", "0", "0"}}));
        EXPECT_EQ (queryRows (dbFile, "SELECT * FROM Sets"), (Rows{{"1", "Tour", "NULL", "2025", "0"}}));
        EXPECT_EQ (queryRows (dbFile, "SELECT * FROM ShowMemos"),
                   (Rows{{"1", "1", "Verse", "Sing it", "10.0", "4.0", "2", "NULL", "NULL"}}));
        EXPECT_EQ (queryRows (dbFile, "SELECT * FROM LuxanCues"),
                   (Rows{{"1", "1", "2.5", "0.0", "0.5", "0.0", "Bank 1", "Red"}}));
        // Clears the boxes so the next version's empty-dialog check sees only its own.
        dialogs.clear();
    }
}

TEST_F (LibraryCheckTest, RefusedFilesShowTheirBoxStayClosedAndKeepTheirBytes)
{
    CapturedLog log;
    // Message expected in the "Incompatible database file" box, which differs from invalidText
    // only in its advice.
    const auto incompatibleText = [this]
    {
        return dbFile.getFullPathName() +
               "\n\nPlease upgrade to the latest version of Kestrune Setlist, or restore from a backup.";
    };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> write;
        const char* title;
        const char* logged; // the start of the SQLite text written to the log, or nothing logged
    };

    // Only a version above the current 7 is incompatible; duplicate, missing, non-numeric, zero or
    // negative versions and unreadable files are invalid. Only failures inside SQLite leave log
    // text. An empty file opens as an empty SQLite database, hence its missing-table error.
    const std::vector<Case> cases{
        {"newer version",
         [] (auto& f)
         {
             writeFreshLibrary (f);
             runSql (f, "UPDATE Things SET Value='8'");
         },
         "Incompatible database file", nullptr},
        {"two version rows",
         [] (auto& f)
         {
             writeFreshLibrary (f);
             runSql (f, "INSERT INTO Things(Name, Value) VALUES('SchemaVersion', '7')");
         },
         "Invalid database file", nullptr},
        {"no version row",
         [] (auto& f)
         {
             writeFreshLibrary (f);
             runSql (f, "DELETE FROM Things");
         },
         "Invalid database file", nullptr},
        {"non-numeric version",
         [] (auto& f)
         {
             writeFreshLibrary (f);
             runSql (f, "UPDATE Things SET Value='seven'");
         },
         "Invalid database file", nullptr},
        {"version zero",
         [] (auto& f)
         {
             writeFreshLibrary (f);
             runSql (f, "UPDATE Things SET Value='0'");
         },
         "Invalid database file", nullptr},
        {"negative version",
         [] (auto& f)
         {
             writeFreshLibrary (f);
             runSql (f, "UPDATE Things SET Value='-3'");
         },
         "Invalid database file", nullptr},
        {"no Things table",
         [] (auto& f)
         {
             writeFreshLibrary (f);
             runSql (f, "DROP TABLE Things");
         },
         "Invalid database file", "SQLITE_ERROR[1]:  (no such table: Things)"},
        {"empty file", [] (auto& f) { f.create(); }, "Invalid database file",
         "SQLITE_ERROR[1]:  (no such table: Things)"},
        {"text file", [] (auto& f) { f.replaceWithText ("These are my show notes, not a database.\n"); },
         "Invalid database file", "UNKNOWN_ERROR[26]:  (file is not a database)"},
        {"random bytes",
         [] (auto& f)
         {
             // A fixed seed gives the same 8192 bytes on each run, so the case is repeatable.
             juce::Random random (7);
             juce::MemoryBlock data (8192);
             random.fillBitsRandomly (data.getData(), data.getSize());
             f.replaceWithData (data.getData(), data.getSize());
         },
         "Invalid database file", "UNKNOWN_ERROR[26]:  (file is not a database)"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dbFile.deleteFile();
        c.write (dbFile);
        // Taken before the check, so any write to the file fails the test even when the verdict is
        // right.
        const auto original = bytesOf (dbFile);
        dialogs.clear();
        log.clear();

        EXPECT_FALSE (openAndCheck());

        // One box that says what is wrong; the raw SQLite texts only reach the log.
        EXPECT_EQ (dialogs.titles(), juce::StringArray (c.title));
        const auto& box = dialogs.shown().back();
        // The expected box message depends only on which of the two titles the case expects.
        EXPECT_EQ (box.message, juce::String (c.title) == "Invalid database file" ? invalidText() : incompatibleText());
        EXPECT_EQ (box.icon, Dialogs::Icon::none);
        // A null logged field means the case must log nothing at all.
        if (c.logged != nullptr)
            EXPECT_TRUE (log.joinIntoString ("\n").contains (c.logged)) << log.joinIntoString ("\n");
        else
            EXPECT_TRUE (log.isEmpty()) << log.joinIntoString ("\n");
        EXPECT_FALSE (KeDatabase::getInstance()->isOpen());
        EXPECT_TRUE (bytesOf (dbFile) == original);
        // A refused file is never backed up.
        EXPECT_FALSE (folder.getChildFile ("Kestrune.db.backup").exists());
    }
}

TEST_F (LibraryCheckTest, MissingFileShowsTheFatalBoxAndEndsWithCodeOne)
{
    int code = -1;
    try
    {
        // No file was written, so opening takes the fatal path and the handler throws. code stays
        // -1 if nothing is thrown.
        openAndCheck();
    }
    catch (const Exited& e)
    {
        code = e.code;
    }

    EXPECT_EQ (code, 1);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "[#1007] Kestrune Setlist fatal error");
    EXPECT_EQ (dialogs.shown()[0].message, "Could not open database. Please re-install Kestrune Setlist");
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::info);
    // The failed open must not create the file it looked for.
    EXPECT_FALSE (dbFile.exists());
}

TEST_F (LibraryCheckTest, FailingUpgradeStatementLeavesTheFileAsItWas)
{
    // At version 6 only the final upgrade step runs.
    writeLibraryOfVersion (dbFile, 6);
    // A column the upgrade is about to add is already there: its ALTER fails.
    runSql (dbFile, "ALTER TABLE Sets ADD COLUMN Type integer");
    const auto original = bytesOf (dbFile);

    EXPECT_FALSE (openAndCheck());

    // Two boxes in order: the raw SQLite error with its code, then the general upgrade failure.
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"SQLITE_ERROR", "Database upgrade failed"}));
    EXPECT_EQ (dialogs.shown()[0].message, "SQLITE_ERROR[1]: duplicate column name: Type");
    EXPECT_FALSE (KeDatabase::getInstance()->isOpen());
    // Byte-equal contents and the unchanged version 6 show that no part of the upgrade stayed in
    // the file.
    EXPECT_TRUE (bytesOf (dbFile) == original);
    EXPECT_EQ (queryRows (dbFile, "SELECT Value FROM Things"), (Rows{{"6"}}));
}

TEST_F (LibraryCheckTest, UpgradeIsRefusedWhenTheBackupCannotBeWritten)
{
    writeLibraryOfVersion (dbFile, 5);
    const auto original = bytesOf (dbFile);
    auto blocker = folder.getChildFile ("Kestrune.db.backup");
    // A non-empty directory at the backup path keeps the backup copy from being written.
    blocker.createDirectory();
    blocker.getChildFile ("keep").replaceWithText ("x");

    EXPECT_FALSE (openAndCheck());

    // One box whose message begins with the library path and a blank line; the file stays
    // unchanged and the database closed.
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("Database upgrade failed"));
    EXPECT_TRUE (dialogs.shown()[0].message.startsWith (dbFile.getFullPathName() + "\n\n"));
    EXPECT_TRUE (bytesOf (dbFile) == original);
    EXPECT_FALSE (KeDatabase::getInstance()->isOpen());
}

// Beside the executable, a clean build or a new installation would delete it.
TEST_F (LibraryCheckTest, LibraryLiesInTheUsersDataFolder)
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // XDG_DATA_HOME must be set to an absolute path, and the library is a fixed file in a fixed
    // subfolder of it.
    ASSERT_TRUE (juce::File::isAbsolutePath (dataHome));
    EXPECT_EQ (LibraryDatabaseCheck::libraryPath(), dataHome + "/Kestrune/Kestrune.db");
}

TEST_F (LibraryCheckTest, FindByNameListsIdAndValueOfEveryRow)
{
    openFreshLibrary();
    // Adds a second SchemaVersion row with a NULL value and a name containing an apostrophe,
    // doubled inside the SQL literal; the new rows get ids 2 to 4.
    runSql (dbFile, "INSERT INTO Things(Name, Value) VALUES ('SchemaVersion', NULL), ('Other', 'x'), "
                    "('It''s', 'quoted')");
    // Each match is "id|value": the fresh row 1 with 7, and row 2 with nothing after the bar for
    // its NULL. findByName must itself handle the apostrophe in "It's".
    EXPECT_EQ (ThingModel (0).findByName ("SchemaVersion"), (std::vector<juce::String>{"1|7", "2|"}));
    EXPECT_EQ (ThingModel (0).findByName ("It's"), (std::vector<juce::String>{"4|quoted"}));
    EXPECT_TRUE (ThingModel (0).findByName ("None").empty());

    KeDatabase::getInstance()->close();
    // With the database closed the search returns nothing and shows no box.
    EXPECT_TRUE (ThingModel (0).findByName ("SchemaVersion").empty());
    EXPECT_TRUE (dialogs.shown().empty());
}

// The copy kept before an upgrade is the one way back to the file as it was: on a drive too full
// for a whole copy the upgrade does not go ahead on a partial one.
TEST_F (LibraryCheckTest, AnUpgradeOnADriveTooFullForAWholeBackupDoesNotGoAheadOnAPartOfOne)
{
    PrivateMounts mounts;
    // Mounting needs rights the test may lack; without them it is skipped rather than failed.
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    const auto drive = folder.getChildFile ("Drive");
    ASSERT_TRUE (drive.createDirectory());
    // A 1 MB in-memory file system over the folder, so free space can be limited on purpose.
    mounts.mountMemory (drive, "size=1m");
    const auto library = drive.getChildFile ("Kestrune.db");
    const auto backup = drive.getChildFile ("Kestrune.db.backup");
    writeLibraryOfVersion (library, 5);
    const auto original = bytesOf (library);
    // Takes space on the drive with a filler file, passing half the library's byte count.
    PrivateMounts::fillDrive (drive.getChildFile ("filler"), original.getSize() / 2);

    // Calls the upgrade directly on the version-5 file, without openAndCheck.
    const bool upgraded = KeDatabase::getInstance()->upgradeSchema (library.getFullPathName(), 5);

    EXPECT_FALSE (upgraded);
    // Either no backup was left or it is whole; a truncated copy fails, and the message reports
    // its size against the original's.
    EXPECT_TRUE (!backup.exists() || bytesOf (backup) == original)
        << "a backup of " << backup.getSize() << " of " << original.getSize() << " bytes";
    EXPECT_TRUE (bytesOf (library) == original);
}
