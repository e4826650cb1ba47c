#include "BackupFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "settings/Settings.h"
#include "shell/LibraryLocation.h"
#include "shell/backup/RestoreStaging.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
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
    }

    ~LibraryLocationTest() override { root.deleteRecursively(); }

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
