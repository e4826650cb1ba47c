#include "BackupFixture.h"
#include "PrivateMounts.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "platform/ProcessExit.h"
#include "settings/Settings.h"
#include "shell/LibraryLocation.h"
#include "shell/backup/RestoreStaging.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct Exited
{
    int code;
};

// A program folder where earlier versions kept the library, the user's library folder, the
// installation's folder with the empty library it supplies, and a media folder.
class LibraryLocationTest : public testing::Test
{
protected:
    LibraryLocationTest()
    {
        createAppProperties();
        for (auto& folder : {program, install, media})
            folder.createDirectory();
        writeFreshLibrary (install.getChildFile ("Kestrune.db"));
        ProcessExit::setHandler ([] (int code) { throw Exited{code}; });
    }

    ~LibraryLocationTest() override
    {
        ProcessExit::setHandler (nullptr);
        root.deleteRecursively();
    }

    LibraryLocation location() const
    {
        return LibraryLocation (libraryFolder, program, install.getChildFile ("Kestrune.db"), media);
    }

    void settle() { location().settle (nullptr); }

    // A library of the user's own, with the upgrade's and a restore's copies beside it.
    void writeFormerLibrary()
    {
        writeFreshLibrary (former);
        runSql (former, "INSERT INTO AudioFiles (Name, Path) VALUES ('My Song', 'My Song.wav')");
        program.getChildFile ("Kestrune.db.backup").replaceWithText ("the library before an upgrade");
        program.getChildFile ("Kestrune.db2").replaceWithText ("the library before a restore");
    }

    Rows tracksOf (const juce::File& file) const
    {
        return queryRows (file, "SELECT Name FROM AudioFiles ORDER BY Name");
    }

    static constexpr int killed = 42;

    // Runs settle in a child process that ends before its killAt-th change on disk; true when
    // it was ended there.
    bool settleKilledBeforeChange (int killAt)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            auto cutShort = location();
            int changes = 0;
            cutShort.beforeEachChange = [&]
            {
                if (++changes == killAt)
                    _exit (killed);
            };
            cutShort.settle (nullptr);
            _exit (0);
        }

        int status = 0;
        return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) &&
               WEXITSTATUS (status) == killed;
    }

    juce::File root = makeTemporaryFolder ("kestrune-location");
    juce::File program = root.getChildFile ("Program/bin");
    juce::File install = root.getChildFile ("Program/lib/kestrune-setlist");
    juce::File libraryFolder = root.getChildFile ("Home/.local/share/Kestrune");
    juce::File media = root.getChildFile ("Media Files");
    juce::File former = program.getChildFile ("Kestrune.db");
    juce::File library = libraryFolder.getChildFile ("Kestrune.db");
    ScriptedDialogs dialogs;
};
} // namespace

TEST_F (LibraryLocationTest, AFirstStartGetsACopyOfTheSuppliedEmptyLibrary)
{
    EXPECT_EQ (location().settle (nullptr), libraryFolder);

    EXPECT_EQ (readBytes (library), readBytes (install.getChildFile ("Kestrune.db")));
    EXPECT_TRUE (install.getChildFile ("Kestrune.db").existsAsFile());
    EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "");
}

TEST_F (LibraryLocationTest, WithoutASuppliedLibraryNoneIsMade)
{
    install.getChildFile ("Kestrune.db").deleteFile();

    settle();

    EXPECT_FALSE (library.exists());
}

TEST_F (LibraryLocationTest, ALibraryBesideTheProgramMovesWithItsCopiesAndTheUserIsToldOnce)
{
    writeFormerLibrary();
    const auto bytes = readBytes (former);

    settle();

    EXPECT_EQ (readBytes (library), bytes);
    EXPECT_EQ (libraryFolder.getChildFile ("Kestrune.db.backup").loadFileAsString(), "the library before an upgrade");
    EXPECT_EQ (libraryFolder.getChildFile ("Kestrune.db2").loadFileAsString(), "the library before a restore");
    EXPECT_EQ (program.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    ASSERT_EQ (dialogs.titles().joinIntoString ("|"), "Library moved");
    EXPECT_TRUE (dialogs.shown()[0].message.contains (libraryFolder.getFullPathName()));

    settle();
    EXPECT_EQ (dialogs.titles().size(), 1);
    EXPECT_EQ (readBytes (library), bytes);
}

TEST_F (LibraryLocationTest, WithALibraryInBothPlacesTheDataFoldersIsUsedAndTheOtherIsNamedOnce)
{
    writeFormerLibrary();
    const auto formerBytes = readBytes (former);
    libraryFolder.createDirectory();
    writeFreshLibrary (library);
    runSql (library, "INSERT INTO Sets (Name) VALUES ('Tour')");
    const auto libraryBytes = readBytes (library);

    settle();
    settle();

    EXPECT_EQ (readBytes (library), libraryBytes);
    EXPECT_EQ (readBytes (former), formerBytes);
    EXPECT_TRUE (program.getChildFile ("Kestrune.db.backup").existsAsFile());
    EXPECT_TRUE (program.getChildFile ("Kestrune.db2").existsAsFile());
    ASSERT_EQ (dialogs.titles().joinIntoString ("|"), "Another library");
    EXPECT_TRUE (dialogs.shown()[0].message.contains (program.getFullPathName()));
}

TEST_F (LibraryLocationTest, ALibraryThatCannotMoveIsUsedWhereItIsAndLeftAsItWas)
{
    writeFormerLibrary();
    const auto bytes = readBytes (former);
    libraryFolder.getParentDirectory().createDirectory();
    libraryFolder.replaceWithText ("a file where the folder should be");

    EXPECT_EQ (location().settle (nullptr), program);

    EXPECT_EQ (readBytes (former), bytes);
    EXPECT_EQ (program.getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "Library not moved");
}

// The journal names the files beside the program: its restore is undone there, and the
// library as it was before that restore is what moves.
TEST_F (LibraryLocationTest, ARestoreCutShortBesideTheProgramIsUndoneBeforeTheMove)
{
    writeFormerLibrary();
    program.getChildFile ("Kestrune.db2").deleteFile();
    const auto bytes = readBytes (former);

    const auto emptyLibrary = root.getChildFile ("empty.db");
    writeFreshLibrary (emptyLibrary);
    {
        RestoreStaging staging (former, media);
        ASSERT_TRUE (staging.keepDatabase());
        ASSERT_TRUE (staging.stageDatabaseCopy (emptyLibrary));
        ASSERT_TRUE (staging.commit());
        ASSERT_TRUE (staging.getJournalFile().existsAsFile());
    }
    ASSERT_NE (readBytes (former), bytes);

    settle();

    EXPECT_EQ (readBytes (library), bytes);
    EXPECT_EQ (program.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "Library moved");
}

// Ended before each change it makes, the move leaves a whole library in one place or the
// other, and the next start completes it and says so once.
TEST_F (LibraryLocationTest, AMoveKilledAtAnyStepLosesNothingAndTheNextStartCompletesIt)
{
    for (int killAt = 1;; ++killAt)
    {
        SCOPED_TRACE ("killed before change " + std::to_string (killAt));
        root.getChildFile ("Home").deleteRecursively();
        program.deleteRecursively();
        program.createDirectory();
        writeFormerLibrary();
        const auto bytes = readBytes (former);
        dialogs.clear();

        const bool wasKilled = settleKilledBeforeChange (killAt);

        EXPECT_TRUE (readBytes (library) == bytes || (!library.exists() && readBytes (former) == bytes));

        settle();

        EXPECT_EQ (readBytes (library), bytes);
        EXPECT_EQ (libraryFolder.getChildFile ("Kestrune.db2").loadFileAsString(), "the library before a restore");
        EXPECT_EQ (libraryFolder.getChildFile ("Kestrune.db.backup").loadFileAsString(),
                   "the library before an upgrade");
        EXPECT_EQ (program.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        // The move's temporary copies are gone too.
        EXPECT_EQ (libraryFolder.getNumberOfChildFiles (juce::File::findFiles), 3);
        EXPECT_EQ (dialogs.titles().joinIntoString ("|"), wasKilled ? "Library moved" : "");

        if (!wasKilled)
            break;
    }
}

// A link either way makes the data folder and the program's folder one place, and the library
// in it one file under two names: it stays, whole, with nothing said.
TEST_F (LibraryLocationTest, OnePlaceUnderTwoNamesKeepsItsLibraryWhereItIs)
{
    const std::pair<const char*, std::function<void()>> links[] = {
        {"the data folder a link to the program's folder",
         [&]
         {
             libraryFolder.getParentDirectory().createDirectory();
             ASSERT_TRUE (program.createSymbolicLink (libraryFolder, false));
         }},
        {"the program's folder a link to the data folder",
         [&]
         {
             program.deleteRecursively();
             libraryFolder.createDirectory();
             ASSERT_TRUE (libraryFolder.createSymbolicLink (program, false));
         }},
        {"the data folder's library a link to the one beside the program",
         [&]
         {
             libraryFolder.createDirectory();
             ASSERT_TRUE (former.createSymbolicLink (library, false));
         }},
    };

    for (auto& [name, link] : links)
    {
        SCOPED_TRACE (name);
        root.getChildFile ("Home").deleteRecursively();
        program.deleteRecursively();
        program.createDirectory();
        dialogs.clear();
        link();
        writeFormerLibrary();
        const auto bytes = readBytes (former);

        settle();
        settle();

        EXPECT_EQ (readBytes (library), bytes);
        EXPECT_EQ (tracksOf (former), (Rows{{"My Song"}}));
        EXPECT_TRUE (program.getChildFile ("Kestrune.db.backup").existsAsFile());
        EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "");
    }
}

// An earlier version killed in a transaction: part of it is written into the file, and the
// journal beside it holds what was there. The library that moves is the one before that
// transaction, whole, and no journal is left beside the program.
TEST_F (LibraryLocationTest, ATransactionOfAKilledWriterIsRolledBackBeforeTheLibraryMoves)
{
    writeFormerLibrary();
    runSql (former, "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                    "INSERT INTO AudioFiles (Name, Path) SELECT 'Song ' || i, zeroblob (500) FROM n");
    const auto committed = tracksOf (former);
    const auto bytes = readBytes (former);

    // A small page cache makes the writer spill its changes into the file before it commits.
    const pid_t writer = fork();
    if (writer == 0)
    {
        sqlite3* db = nullptr;
        sqlite3_open (former.getFullPathName().toRawUTF8(), &db);
        sqlite3_exec (db,
                      "PRAGMA cache_size = 2; BEGIN; UPDATE AudioFiles SET Name = 'changed', Path = zeroblob (900); "
                      "DELETE FROM AudioFiles WHERE Name = 'My Song';",
                      nullptr, nullptr, nullptr);
        _exit (killed);
    }
    int status = 0;
    ASSERT_EQ (waitpid (writer, &status, 0), writer);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == killed);
    ASSERT_TRUE (program.getChildFile ("Kestrune.db-journal").existsAsFile());
    ASSERT_NE (readBytes (former), bytes);

    settle();

    EXPECT_EQ (queryRows (library, "PRAGMA integrity_check"), (Rows{{"ok"}}));
    EXPECT_EQ (tracksOf (library), committed);
    EXPECT_EQ (program.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (libraryFolder.getChildFile ("Kestrune.db-journal").exists());
    EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "Library moved");
}

// The library of a user who started the program from the build folder, found by a start as
// another user (root): it is neither moved nor deleted. Without a library of this user's own
// it is used where it is, and the box says whose it is and where.
TEST_F (LibraryLocationTest, AnotherUsersLibraryIsNeitherMovedNorDeleted)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";

    const uid_t otherUser = 54321;
    struct Case
    {
        const char* name;
        bool copyInDataFolder;
        juce::File inUse;
        juce::String title;
    } cases[] = {
        {"no library of this user's", false, program, "Library of another user"},
        {"a copy of it in this user's data folder", true, libraryFolder, "Another library"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        root.getChildFile ("Home").deleteRecursively();
        program.deleteRecursively();
        program.createDirectory();
        userSettings().removeValue ("formerLibraryNoted");
        dialogs.clear();
        writeFormerLibrary();
        const auto bytes = readBytes (former);
        if (c.copyInDataFolder)
        {
            libraryFolder.createDirectory();
            ASSERT_TRUE (former.copyFileTo (library));
        }
        for (auto& file : program.findChildFiles (juce::File::findFiles, false))
            ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);

        EXPECT_EQ (location().settle (nullptr), c.inUse);

        EXPECT_EQ (readBytes (former), bytes);
        EXPECT_EQ (program.getNumberOfChildFiles (juce::File::findFiles), 3);
        EXPECT_EQ (library.existsAsFile(), c.copyInDataFolder);
        ASSERT_EQ (dialogs.titles().joinIntoString ("|"), c.title);
        EXPECT_TRUE (dialogs.shown()[0].message.contains (program.getFullPathName()));
        EXPECT_TRUE (dialogs.shown()[0].message.contains ("the user with id 54321"));
    }
}

// A program folder that may not be written keeps the moved library's former copy: the box says
// so once, and no later start tells of a move again.
TEST_F (LibraryLocationTest, AFormerCopyThatCannotBeDeletedIsToldOnce)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << why;
    mounts.mountMemory (program, "size=1m");
    writeFormerLibrary();
    const auto bytes = readBytes (former);
    mounts.mountMemory (program, "size=1m", MS_REMOUNT | MS_RDONLY);

    settle();
    settle();

    EXPECT_EQ (readBytes (library), bytes);
    EXPECT_EQ (readBytes (former), bytes);
    ASSERT_EQ (dialogs.titles().joinIntoString ("|"), "Library moved");
    EXPECT_TRUE (dialogs.shown()[0].message.contains (former.getFullPathName() + ", could not be deleted"));
}

// The empty library that another build's first start put in the data folder never wins over
// the user's own beside the program: the user's moves in its place.
TEST_F (LibraryLocationTest, AnEmptyLibraryInTheDataFolderGivesWayToTheUsersOwn)
{
    const std::pair<const char*, const char*> emptyLibraries[] = {
        {"a copy of the supplied one", ""},
        {"one that another build opened and closed",
         "CREATE TABLE UndoStack (Desc varchar(50), Command varchar(1000)); CREATE TABLE RedoStack (Desc "
         "varchar(50), Command varchar(1000)); VACUUM;"},
    };

    for (auto& [name, used] : emptyLibraries)
    {
        SCOPED_TRACE (name);
        root.getChildFile ("Home").deleteRecursively();
        program.deleteRecursively();
        program.createDirectory();
        dialogs.clear();
        libraryFolder.createDirectory();
        ASSERT_TRUE (install.getChildFile ("Kestrune.db").copyFileTo (library));
        if (*used != 0)
            runSql (library, used);
        writeFormerLibrary();
        const auto bytes = readBytes (former);

        settle();

        EXPECT_EQ (readBytes (library), bytes);
        EXPECT_EQ (program.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (dialogs.titles().joinIntoString ("|"), "Library moved");
    }
}

// A data folder in which no library can be made ends the first start with a box that names
// the folder and why, not one that asks for the program to be installed again.
TEST_F (LibraryLocationTest, AFirstStartThatCannotMakeTheLibraryNamesTheFolderAndWhy)
{
    const auto dataHome = libraryFolder.getParentDirectory();
    struct Case
    {
        const char* name;
        bool onADriveOfItsOwn;
        std::function<void (PrivateMounts&)> spoil;
        juce::String why;
    } cases[] = {
        {"the data folder a file", false, [&] (PrivateMounts&) { dataHome.replaceWithText ("not a folder"); },
         dataHome.getFullPathName() + " is a file, not a folder"},
        {"a data folder that may not be written", true,
         [&] (PrivateMounts& mounts)
         {
             dataHome.createDirectory();
             mounts.mountMemory (dataHome, "size=1m");
             mounts.mountMemory (dataHome, "size=1m", MS_REMOUNT | MS_RDONLY);
         },
         dataHome.getFullPathName() + " may not be written"},
        {"a full drive", true,
         [&] (PrivateMounts& mounts)
         {
             dataHome.createDirectory();
             mounts.mountMemory (dataHome, "size=1m");
             PrivateMounts::fillDrive (dataHome.getChildFile ("filler"), 0);
         },
         "the drive is full"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PrivateMounts mounts;
        // Where the test may not mount a drive, the cases that need one are left out, as the
        // other tests on drives of their own are skipped.
        if (c.onADriveOfItsOwn)
            if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
                continue;
        root.getChildFile ("Home").deleteRecursively();
        dataHome.getParentDirectory().createDirectory();
        dialogs.clear();
        c.spoil (mounts);

        int code = 0;
        try
        {
            settle();
        }
        catch (const Exited& exited)
        {
            code = exited.code;
        }

        EXPECT_EQ (code, 1);
        ASSERT_EQ (dialogs.titles().joinIntoString ("|"), "[#1007] Kestrune Setlist fatal error");
        EXPECT_TRUE (dialogs.shown()[0].message.startsWith ("Your library could not be made in " +
                                                            libraryFolder.getFullPathName() + ": " + c.why + "."))
            << dialogs.shown()[0].message;
    }
}
