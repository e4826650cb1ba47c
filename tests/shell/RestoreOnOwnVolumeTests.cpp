// A media folder that is a drive of its own, mounted where the library expects it, and a
// library on a drive that fills up while it is restored. The drives are small memory file
// systems mounted in a mount namespace of the test's own thread, which sees no mount of the
// machine's change and whose mounts the machine never sees; where the test has no right to
// make one it is skipped and says why.
#include "BackupFixture.h"
#include "PrivateMounts.h"

#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"

#include <sys/mount.h>
#include <utility>

namespace
{
class RestoreOnOwnVolumeTest : public BackupFixture
{
protected:
    // The program's folder, with the library database, becomes a drive of the given size.
    void putProgramFolderOnDrive (PrivateMounts& mounts, const char* size)
    {
        KeDatabase::getInstance()->close();
        const auto library = readBytes (dbFile);
        mounts.mountMemory (programFolder, juce::String ("size=") + size);
        ASSERT_TRUE (dbFile.replaceWithData (library.data(), library.size()));
        ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
    }

    void fillDrive (size_t leaveFree) { PrivateMounts::fillDrive (filler, leaveFree); }

    bool checkedByTheProgram (const juce::String& path)
    {
        return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
    }

    juce::File filler = programFolder.getChildFile ("filler");
    juce::File kept = programFolder.getChildFile ("Kestrune.db2");
};
} // namespace

// The data folder that holds the media folder is too small for the staged files and cannot
// be written at all; the media folder is a drive of its own, where the staged files must go
// and where the free space is measured.
TEST_F (RestoreOnOwnVolumeTest, AMediaFolderOnADriveOfItsOwnInAFolderThatCannotBeWrittenRestores)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    mounts.mountMemory (dataFolder, "size=256k");
    ASSERT_TRUE (media.createDirectory());
    mounts.mountMemory (media, "size=8m");
    mounts.mountMemory (dataFolder, "size=256k", MS_REMOUNT | MS_RDONLY);
    ASSERT_FALSE (dataFolder.getChildFile ("written").create());
    askTheVolumes = true;

    const std::string megabyte (1 << 20, 'm');
    addTrack ("Intro", "Live/Intro.wav", ("intro " + megabyte).c_str());
    addTrack ("Outro", "Live/Outro.wav", ("outro " + megabyte).c_str());
    const auto archive = backUp();
    const auto backedUp = snapshot();

    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    media.getChildFile ("Live/Outro.wav").deleteFile();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore finished") << lastMessage();
    EXPECT_EQ (snapshot(), backedUp);
    EXPECT_TRUE (spaceAskedFor.contains (media));

    // With room for less than the staged files, the restore is refused before anything changes.
    mounts.mountMemory (media, "size=3m", MS_REMOUNT);
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed again");
    const auto library = snapshot();
    dialogs.clear();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Insufficient disk space");
    // In megabytes, naming the drive that is short: "0.0 GB" said nothing.
    EXPECT_TRUE (lastMessage().startsWith ("You need 2.0 MB of free disk space to restore this backup.\n\nThe drive "
                                           "that holds " +
                                           media.getFullPathName() + " has "))
        << lastMessage();
    EXPECT_EQ (snapshot(), library);
}

// The restore is undone once its database is in place, and by then the drive has less room than
// a copy of the kept database takes. The box must not say the original is back, and the kept
// database must survive the next restore whole: it is then the only copy of the library.
TEST_F (RestoreOnOwnVolumeTest, AFullDriveWhileARestoreIsUndoneNeverPassesOffADamagedLibraryAsTheOriginal)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;
    putProgramFolderOnDrive (mounts, "1m");

    addTrack ("Intro", "Live/Intro.wav", "intro");
    addTrack ("Outro", "Live/Outro.wav", "outro");
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    const auto library = readBytes (dbFile);
    const auto before = snapshot();

    bool fillOnce = true;
    checkDatabase = [&] (const juce::String& path)
    {
        if (path != dbFile.getFullPathName())
            return checkedByTheProgram (path);
        if (std::exchange (fillOnce, false))
            fillDrive (library.size() / 2);
        return false;
    };

    restore (archive);

    EXPECT_EQ (lastTitle(), "Fatal error #1010.") << lastMessage();
    for (auto& box : dialogs.shown())
        EXPECT_FALSE (box.message.contains ("Original data restored")) << box.title;
    EXPECT_TRUE (readBytes (kept) == library) << "the kept database changed";

    // Room again: the next restore first finishes the undo, and keeps the library as it was.
    filler.deleteFile();
    dialogs.clear();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore failed");
    EXPECT_EQ (lastMessage(), "The backup file could not be loaded. Original data restored.");
    EXPECT_TRUE (readBytes (dbFile) == library) << "the library is not as it was";
    EXPECT_TRUE (readBytes (kept) == library) << "the kept database changed";
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
}

// The drive fills up once the backup's files are staged, just before the journal is written: the
// restore stops there, with nothing of the library changed and no journal that no start could
// read, and says that the drive is full (not that the backup could not be loaded).
TEST_F (RestoreOnOwnVolumeTest, AFullDriveWhenTheJournalIsWrittenStopsTheRestoreBeforeAnythingChanges)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;
    putProgramFolderOnDrive (mounts, "1m");

    addTrack ("Intro", "Live/Intro.wav", "intro");
    addTrack ("Outro", "Live/Outro.wav", "outro");
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    const auto before = snapshot();

    checkDatabase = [&] (const juce::String& path)
    {
        const bool passes = checkedByTheProgram (path);
        if (path != dbFile.getFullPathName() && !filler.exists())
            fillDrive (0);
        return passes;
    };
    askTheVolumes = true;

    restore (archive);
    filler.deleteFile();

    EXPECT_EQ (lastTitle(), "Restore failed");
    EXPECT_EQ (lastMessage(), "The drive that holds " + programFolder.getFullPathName() +
                                  " became full during the restore. Original data restored.");
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
    dialogs.clear();

    recoverInterruptedRestore (nullptr);

    EXPECT_EQ (dialogs.titles(), juce::StringArray());
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
}

// A restore fails once its journal is written, on a drive that its staged copies have filled:
// the undo deletes them first, and so has the room to copy the database back.
TEST_F (RestoreOnOwnVolumeTest, AnUndoOnAFullDriveMakesRoomWithTheStagedCopiesBeforeCopyingTheDatabaseBack)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;
    putProgramFolderOnDrive (mounts, "1m");

    // The backup's database is larger than the library is by the time it is restored.
    KeDatabase::getInstance()->close();
    runSql (dbFile, "CREATE TABLE Ballast (b BLOB); INSERT INTO Ballast VALUES (zeroblob (200000))");
    const auto archive = writeArchive (
        "ballast.kxq", {{"KesBackup/Kestrune.db", readBytes (dbFile)}, {"KesBackup/MediaFiles/Live/New.wav", "new"}});
    runSql (dbFile, "DROP TABLE Ballast; VACUUM");
    ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
    const auto library = readBytes (dbFile);

    // Once the journal is written the drive is full, and a folder has taken the new file's place.
    const auto journal = programFolder.getChildFile (".Kestrune.db.restore-journal");
    beforeRestoreChange = [&]
    {
        if (journal.exists() && !filler.exists())
        {
            fillDrive (0);
            media.getChildFile ("Live/New.wav/in the way").create();
        }
    };

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore failed") << lastMessage();
    EXPECT_EQ (lastMessage(), "The backup file could not be loaded. Original data restored.");
    EXPECT_TRUE (readBytes (dbFile) == library) << "the library is not as it was";
    EXPECT_FALSE (journal.exists());
}
