#include "BackupFixture.h"
#include "SyncRecorder.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "settings/Settings.h"
#include "shell/backup/BackupArchive.h"
#include "shell/backup/RestoreStaging.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The library of every restore test: tracks in a folder, at the media folder's root, two
// names that differ only in case and a path stored with "\".
class RestoreTest : public BackupFixture
{
protected:
    RestoreTest()
    {
        addTrack ("Intro", "Live/Intro.wav", "upper-case intro");
        addTrack ("intro", "Live/intro.wav", "lower-case intro");
        addTrack ("Root", "/root.wav", "root-level track");
        addTrack ("Outro", "Live\\Outro.wav", "outro stored with a backslash");
    }

    size_t trackCount() const { return KeDatabase::getInstance()->searchAudioFiles ({}).size(); }

    // Makes the program's and the data folder hold exactly what the snapshot holds.
    void recreate (const Snapshot& files)
    {
        programFolder.deleteRecursively();
        dataFolder.deleteRecursively();
        for (auto& [path, bytes] : files)
        {
            const auto file = root.getChildFile (path);
            if (bytes == "<folder>")
                file.createDirectory();
            else if (file.getParentDirectory().createDirectory())
                file.replaceWithData (bytes.data(), bytes.size());
        }
    }

    // Entries with bytes of their own for every media file of the library, so that anything
    // placed shows; the database entry holds the library as it is.
    std::vector<std::pair<juce::String, std::string>> entriesWithNewMedia() const
    {
        return {{BackupNames::databaseEntry, readBytes (dbFile)},
                {"KesBackup/MediaFiles/Live/Intro.wav", "new upper-case intro"},
                {"KesBackup/MediaFiles//root.wav", "new root-level track"}};
    }

    template <typename Extra> std::vector<std::pair<juce::String, std::string>> entriesWithNewMedia (Extra extra) const
    {
        auto entries = entriesWithNewMedia();
        entries.push_back (extra);
        return entries;
    }

    static constexpr int killed = 42, completed = 43;

    // Runs the restore in a child process that is killed before its killAt-th change on disk;
    // `killed`, or `completed` when the restore ended first with a box titled titleAtTheEnd.
    int restoreKilledBeforeChange (int killAt, const juce::File& archive, const juce::String& titleAtTheEnd)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            int changes = 0;
            beforeRestoreChange = [&]
            {
                if (++changes == killAt)
                    _exit (killed);
            };
            restore (archive);
            _exit (lastTitle() == titleAtTheEnd ? completed : 1);
        }

        return exitCodeOf (child);
    }

    // Recovers what an interrupted restore left, in a child process that is killed before the
    // recovery's killAt-th change on disk; `killed`, or `completed` when it ended first.
    int recoveryKilledBeforeChange (int killAt)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            RestoreStaging staging (dbFile, media);
            int changes = 0;
            staging.beforeEachChange = [&]
            {
                if (++changes == killAt)
                    _exit (killed);
            };
            staging.recoverInterrupted();
            _exit (completed);
        }
        return exitCodeOf (child);
    }

    static int exitCodeOf (pid_t child)
    {
        int status = 0;
        if (child < 0 || waitpid (child, &status, 0) != child || !WIFEXITED (status))
            return -1;
        return WEXITSTATUS (status);
    }
};

// A path inside a folder; juce::File::getChildFile would read a leading "~" as a home folder.
juce::File inside (const juce::File& folder, const std::string& path)
{
    return juce::File (folder.getFullPathName() + "/" + juce::String::fromUTF8 (path.c_str()));
}

// Points the home folder at a folder of the test's own while it lives, so that a path read
// as "~/..." can do no harm and shows.
struct HomeFolderOfItsOwn
{
    explicit HomeFolderOfItsOwn (const juce::File& folder) : home (folder)
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~HomeFolderOfItsOwn() { setenv ("HOME", previous.c_str(), 1); }

    juce::File home;
    std::string previous;
};

// A journal as an interrupted restore of the media file at `path` would leave it, with the
// database still to be put back, and the restore's set-aside folder.
juce::String journalPlacing (const juce::File& mediaFolder, const juce::String& path)
{
    mediaFolder.getChildFile (".kestrune-replaced/0123456789abcdef0123456789abcdef").createDirectory();
    return "{\"restore\": \"0123456789abcdef0123456789abcdef\", \"database\": \"being replaced\", "
           "\"mediaFolder\": " +
           juce::JSON::toString (mediaFolder.getFullPathName()) +
           ", \"media\": [{\"path\": " + juce::JSON::toString (path) +
           ", \"replaces\": false}], \"createdFolders\": []}";
}

void flipByteOf (const juce::File& archive, const std::string& marker)
{
    auto bytes = readBytes (archive);
    const auto at = bytes.find (marker);
    ASSERT_NE (at, std::string::npos);
    bytes[at] ^= 0x20;
    archive.replaceWithData (bytes.data(), bytes.size());
}

void truncate (const juce::File& archive)
{
    const auto bytes = readBytes (archive);
    archive.replaceWithData (bytes.data(), bytes.size() - 30);
}
} // namespace

TEST_F (RestoreTest, ARoundTripRestoresTheDatabaseAndEveryMediaFileByteForByte)
{
    const auto archive = backUp();
    const auto library = snapshot();

    // Everything changes after the backup; the overview caches describe the changed files.
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    media.getChildFile ("Live/intro.wav").replaceWithText ("CHANGED");
    media.getChildFile ("root.wav").deleteFile();
    media.getChildFile ("Live/Outro.wav.luxan").replaceWithText ("overview");
    media.getChildFile ("Live/Intro.wav.luxan").replaceWithText ("overview");
    const auto changedDatabase = readBytes (dbFile);

    restore (archive);

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Warning!!!", "Choose a backup to load...", "Restore finished"}));
    EXPECT_EQ (lastMessage(), "Backup restored successfully!");
    EXPECT_EQ (snapshot(), library);
    EXPECT_EQ (readBytes (programFolder.getChildFile ("Kestrune.db2")), changedDatabase);
    EXPECT_EQ (refreshes, 1);
    EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
    EXPECT_EQ (trackCount(), 4u);
    EXPECT_EQ (taskProgress.statuses.joinIntoString ("|"),
               "Archiving 'Kestrune.db|Archiving 'Intro.wav|Archiving 'Live\\Outro.wav|Archiving 'root.wav|"
               "Archiving 'intro.wav|Restoring 'Database|Restoring '/Live/Intro.wav|Restoring '/Live/Outro.wav|"
               "Restoring '/root.wav|Restoring '/Live/intro.wav");
}

TEST_F (RestoreTest, AnOldBackupReplacesOnlyTheDatabase)
{
    const auto old = backups.getChildFile ("old.qbk");
    dbFile.copyFileTo (old);
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed after the backup");

    restore (old);

    EXPECT_EQ (lastTitle(), "Restore finished");
    EXPECT_EQ (readBytes (dbFile), readBytes (old));
    EXPECT_EQ (readBytes (media.getChildFile ("Live/Intro.wav")), "changed after the backup");
    EXPECT_EQ (refreshes, 1);
}

TEST_F (RestoreTest, ChecksBeforeTheRestoreChangeNothing)
{
    const auto good = backUp ("good.kxq");

    struct Case
    {
        juce::String fileName;
        std::function<void (const juce::File&)> make;
        const char* title;
        const char* message;
    };

    const std::vector<Case> cases{
        {"good.KXQ", [&] (const juce::File& f) { good.copyFileTo (f); }, "Filename incorrect",
         "Backup files end with '.kxq' or '.qbk'"},
        {"gone.kxq", [] (const juce::File&) {}, "Error", "Backup 'gone.kxq' not found."},
        {"junk.kxq", [] (const juce::File& f) { f.replaceWithText ("no archive"); }, "Invalid ZIP file",
         "Could not open junk.kxq, aborting restore process."},
        {"truncated.kxq",
         [&] (const juce::File& f)
         {
             good.copyFileTo (f);
             truncate (f);
         },
         "Invalid ZIP file", "Could not open truncated.kxq, aborting restore process."},
        {"other.kxq",
         [&] (const juce::File& f) {
             writeArchive (f.getFileName(), {{"Other/Kestrune.db", readBytes (dbFile)}});
         },
         "Invalid ZIP file", "other.kxq is not a Kestrune Setlist backup"},
    };

    const auto library = snapshot();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = backups.getChildFile (c.fileName);
        c.make (file);

        restore (file);

        EXPECT_EQ (lastTitle(), c.title);
        EXPECT_EQ (lastMessage(), c.message);
        EXPECT_EQ (snapshot(), library);
        EXPECT_FALSE (programFolder.getChildFile ("Kestrune.db2").exists());
        EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
        dialogs.clear();
    }
}

TEST_F (RestoreTest, TooLittleSpaceWhereTheLibraryLiesIsRefusedBeforeAnythingChanges)
{
    // 100 MiB of entries, most of them a hole in a sparse file.
    const auto big = root.getChildFile ("big.wav");
    {
        juce::FileOutputStream out (big);
        out.setPosition (100 * 1024 * 1024 - 1);
        out.writeByte (1);
    }
    const auto archive = backups.getChildFile ("big.kxq");
    RecordingProgress progress;
    ASSERT_TRUE (writeBackupArchive (archive.getFullPathName(), {dbFile.getFullPathName(), big.getFullPathName()},
                                     {BackupNames::databaseEntry, "KesBackup/MediaFiles/Live/Big.wav"}, progress));
    const auto library = snapshot();
    freeBytes = 50 * 1024 * 1024;

    restore (archive);

    EXPECT_EQ (lastTitle(), "Insufficient disk space");
    EXPECT_TRUE (lastMessage().startsWith ("You need 10")) << lastMessage();
    EXPECT_TRUE (lastMessage().endsWith (" MB of free disk space to restore this backup.\n\nThe drive that holds " +
                                         programFolder.getFullPathName() + " has 50.0 MB free."))
        << lastMessage();
    EXPECT_EQ (spaceAskedFor, juce::Array<juce::File> ({programFolder})); // not the backup's folder
    EXPECT_EQ (snapshot(), library);
    EXPECT_FALSE (programFolder.getChildFile ("Kestrune.db2").exists());
}

TEST_F (RestoreTest, EveryFailedRestoreLeavesEverythingAsItWas)
{
    struct Case
    {
        const char* why;
        std::function<juce::File()> make;
    };

    const auto outside = dataFolder.getChildFile ("escaped.wav");
    const std::vector<Case> cases{
        {"an extra top-level entry",
         [&] {
             return writeArchive ("extra.kxq", entriesWithNewMedia (std::pair{juce::String ("notes.txt"), "notes"}));
         }},
        {"an entry that climbs out of the media folder",
         [&]
         {
             return writeArchive ("climb.kxq", entriesWithNewMedia (std::pair{
                                                   juce::String ("KesBackup/MediaFiles/../escaped.wav"), "escaped"}));
         }},
        {"an entry into the folder where a restore stages its files",
         [&]
         {
             return writeArchive (
                 "staging.kxq", entriesWithNewMedia (std::pair{
                                    juce::String ("KesBackup/MediaFiles/.kestrune-restore/Live/Intro.wav"), "staged"}));
         }},
        {"an absolute entry",
         [&] {
             return writeArchive ("absolute.kxq",
                                  entriesWithNewMedia (std::pair{outside.getFullPathName(), "escaped"}));
         }},
        {"a CRC error in the last entry",
         [&]
         {
             auto f = writeArchive ("crc.kxq", entriesWithNewMedia (std::pair{
                                                   juce::String ("KesBackup/MediaFiles/Live/Last.wav"), "LAST-ENTRY"}));
             flipByteOf (f, "LAST-ENTRY");
             return f;
         }},
        {"a database entry that is not a database",
         [&]
         {
             auto entries = entriesWithNewMedia();
             entries[0].second = "not a database at all, but long enough to be read as one";
             return writeArchive ("notdb.kxq", entries);
         }},
        {"a media file whose place is taken by a folder",
         [&]
         {
             media.getChildFile ("Taken/Song.wav/inside.txt").create();
             return writeArchive ("taken.kxq", entriesWithNewMedia (std::pair{
                                                   juce::String ("KesBackup/MediaFiles/Taken/Song.wav"), "song"}));
         }},
        {"a name of 1,024 bytes",
         [&]
         {
             const auto name = "KesBackup/MediaFiles/" + juce::String::repeatedString ("a", 200) + "/" +
                               juce::String::repeatedString ("b", 200) + "/" + juce::String::repeatedString ("c", 200) +
                               "/" + juce::String::repeatedString ("d", 200) + "/" +
                               juce::String::repeatedString ("e", 1024 - 21 - 4 * 201);
             return writeArchive ("long.kxq", entriesWithNewMedia (std::pair{name, "long"}));
         }},
        {"an old backup that is not a database",
         [&]
         {
             auto f = backups.getChildFile ("old.qbk");
             f.replaceWithText ("not a database at all, but long enough to be read as one");
             return f;
         }},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        const auto archive = c.make();
        const auto library = snapshot();

        restore (archive);

        EXPECT_EQ (lastTitle(), "Restore failed");
        EXPECT_EQ (lastMessage(), "The backup file could not be loaded. Original data restored.");
        EXPECT_EQ (snapshot(), library);
        EXPECT_FALSE (outside.exists());
        EXPECT_FALSE (root.getChildFile ("escaped.wav").exists());
        EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
        EXPECT_EQ (trackCount(), 4u);
        dialogs.clear();
    }
}

TEST_F (RestoreTest, DirectoryEntriesAreSkippedAndNamesUpTo1023BytesRestore)
{
    const auto longName = "KesBackup/MediaFiles/" + juce::String::repeatedString ("a", 200) + "/" +
                          juce::String::repeatedString ("b", 200) + "/" + juce::String::repeatedString ("c", 200) +
                          "/" + juce::String::repeatedString ("d", 200) + "/" +
                          juce::String::repeatedString ("e", 1023 - 21 - 4 * 201);
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 1023u);

    const auto archive = writeArchive ("folders.kxq", {{"KesBackup/", ""},
                                                       {"KesBackup/MediaFiles/", ""},
                                                       {BackupNames::databaseEntry, readBytes (dbFile)},
                                                       {"KesBackup/MediaFiles/Live/", ""},
                                                       {"KesBackup/MediaFiles/Live/Intro.wav", "restored intro"},
                                                       {longName, "long"}});

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore finished");
    EXPECT_EQ (readBytes (media.getChildFile ("Live/Intro.wav")), "restored intro");
    EXPECT_EQ (readBytes (media.getChildFile (longName.fromFirstOccurrenceOf ("MediaFiles/", false, false))), "long");
}

TEST_F (RestoreTest, WhenTheDatabaseCannotBeKeptItIsReopenedAtOnce)
{
    programFolder.getChildFile ("Kestrune.db2/in the way").create();
    const auto archive = backUp();
    const auto library = snapshot();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Fatal error");
    EXPECT_EQ (lastMessage(), "Could not backup existing database. Aborting restore process.");
    EXPECT_EQ (snapshot(), library);
    EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
    EXPECT_EQ (trackCount(), 4u);
}

TEST_F (RestoreTest, EveryPathABackupTakesIsRestoredWhereItsTrackLooksForIt)
{
    addTrack ("Doubled", "Live//Doubled.wav", "doubled separator");
    addTrack ("Accented", "Caf\xc3\xa9/Cr\xc3\xa8me.wav", "accented");
    const auto archive = backUp();

    const auto tracks = KeDatabase::getInstance()->searchAudioFiles ({});
    std::map<juce::String, std::string> held;
    for (auto& track : tracks)
        held[track.getFullPath()] = readBytes (juce::File (track.getFullPath()));
    media.deleteRecursively();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore finished");
    for (auto& track : KeDatabase::getInstance()->searchAudioFiles ({}))
        EXPECT_EQ (readBytes (juce::File (track.getFullPath())), held[track.getFullPath()]) << track.getString ("Path");
}

// Beside the database a restore writes the staged database, the kept copy of the current one
// and its journal, and a staged database of an older version is upgraded there (a copy of it,
// and SQLite's journal as large as the file): a drive with room for less fills up part-way, and
// the restore fails late with a box that names a hidden staging file.
TEST_F (RestoreTest, TheFreeSpaceCheckCountsTheKeptDatabaseTheJournalAndAnUpgradeOfTheStagedOne)
{
    const auto archive = backUp();
    juce::int64 entryBytes = 0, databaseBytes = 0;
    for (auto& entry : listWithPython (archive))
    {
        entryBytes += entry.size;
        if (entry.name == BackupNames::databaseEntry)
            databaseBytes = entry.size;
    }

    const auto journal = programFolder.getChildFile (".Kestrune.db.restore-journal");
    juce::int64 journalBytes = 0;
    beforeRestoreChange = [&] { journalBytes = juce::jmax (journalBytes, journal.getSize()); };
    restore (archive);
    ASSERT_EQ (lastTitle(), "Restore finished");
    ASSERT_GT (journalBytes, 0);
    beforeRestoreChange = nullptr;
    dialogs.clear();

    const auto keptBytes = dbFile.getSize();
    struct Case
    {
        juce::int64 free;
        bool refused;
    };

    const auto upgradeBytes = 2 * databaseBytes;
    for (auto c : {Case{entryBytes, true}, Case{entryBytes + keptBytes + journalBytes - 1, true},
                   Case{entryBytes + keptBytes + upgradeBytes + journalBytes - 1, true},
                   Case{entryBytes + keptBytes + upgradeBytes + 64 * 1024, false}})
    {
        SCOPED_TRACE (c.free);
        freeBytes = c.free;
        const auto library = snapshot();

        restore (archive);

        EXPECT_EQ (lastTitle(), c.refused ? "Insufficient disk space" : "Restore finished");
        if (c.refused)
            EXPECT_EQ (snapshot(), library) << differences (library, snapshot());
        dialogs.clear();
    }
}

// A restore killed before each change it makes on disk, once for every change: the next start,
// or the next restore, finds the library as it was before the restore or as it was backed up,
// never a mix, and nothing of the interrupted restore beside the database or in the media folder.
TEST_F (RestoreTest, ARestoreKilledAtAnyStepIsUndoneOrFinishedByTheNextStartOrRestore)
{
    addTrack ("Bow", "Encore/Bow.wav", "bow");
    const auto archive = backUp();
    const auto backedUp = snapshot();

    // After the backup a file changes and gets an overview cache, one is deleted and a folder
    // goes with its file: the restore replaces, places, and creates a folder again.
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    media.getChildFile ("Live/Intro.wav.luxan").replaceWithText ("overview of the changed file");
    media.getChildFile ("root.wav").deleteFile();
    media.getChildFile ("Encore").deleteRecursively();
    const auto before = snapshot();

    int code = killed;
    for (int killAt = 1; code == killed && killAt < 200; ++killAt)
    {
        SCOPED_TRACE ("killed before change " + std::to_string (killAt));
        KeDatabase::getInstance()->close();
        recreate (before);

        code = restoreKilledBeforeChange (killAt, archive, "Restore finished");
        ASSERT_TRUE (code == killed || code == completed) << "exit code " << code;
        dialogs.clear();

        if (killAt % 2 == 1)
        {
            recoverInterruptedRestore (nullptr);

            EXPECT_EQ (dialogs.titles(), juce::StringArray());
            const auto after = snapshot();
            EXPECT_TRUE (after == before || after == backedUp)
                << "differs from before:" << differences (before, after)
                << "\ndiffers from backed up:" << differences (backedUp, after);
            if (code == completed)
                EXPECT_EQ (after, backedUp);
            ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
            EXPECT_EQ (trackCount(), 5u);
        }
        else
        {
            ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
            restore (archive);

            EXPECT_EQ (lastTitle(), "Restore finished");
            EXPECT_EQ (snapshot(), backedUp) << differences (backedUp, snapshot());
        }
    }

    EXPECT_EQ (code, completed);
}

// A restore killed before each change it makes, and then its recovery killed before each change
// that it makes: the start after that finds the library as it was before the restore or as it was
// backed up, and nothing of the restore in the media folder or beside the database.
TEST_F (RestoreTest, ARestoreAndItsRecoveryKilledAtAnyStepLeaveNothingOfTheRestoreBehind)
{
    const auto archive = backUp();
    const auto backedUp = snapshot();
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    const auto before = snapshot();

    int code = killed;
    for (int killAt = 1; code == killed && killAt < 200; ++killAt)
    {
        int recovery = killed;
        for (int recoveryKillAt = 1; recovery == killed && recoveryKillAt < 200; ++recoveryKillAt)
        {
            SCOPED_TRACE ("restore killed before change " + std::to_string (killAt) + ", its recovery before change " +
                          std::to_string (recoveryKillAt));
            KeDatabase::getInstance()->close();
            recreate (before);

            code = restoreKilledBeforeChange (killAt, archive, "Restore finished");
            ASSERT_TRUE (code == killed || code == completed) << "exit code " << code;
            recovery = recoveryKilledBeforeChange (recoveryKillAt);
            ASSERT_TRUE (recovery == killed || recovery == completed) << "exit code " << recovery;
            dialogs.clear();

            recoverInterruptedRestore (nullptr);

            EXPECT_EQ (dialogs.titles(), juce::StringArray());
            const auto after = snapshot();
            EXPECT_TRUE (after == before || after == backedUp)
                << "differs from before:" << differences (before, after)
                << "\ndiffers from backed up:" << differences (backedUp, after);
        }
    }

    EXPECT_EQ (code, completed);
}

TEST_F (RestoreTest, AReplacedFileThatCannotBePutBackIsKeptAndPutBackByTheNextStart)
{
    const auto archive = backUp();
    const auto intro = media.getChildFile ("Live/Intro.wav");
    intro.replaceWithText ("the only copy of the changed intro");
    const auto before = snapshot();

    // The restored database fails its check once it is in place, and by then a folder has
    // taken the place of a replaced file: the undo cannot put that file back.
    checkDatabase = [&] (const juce::String& path)
    {
        if (path != dbFile.getFullPathName())
            return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
        intro.deleteFile();
        intro.getChildFile ("in the way").create();
        return false;
    };

    restore (archive);

    EXPECT_EQ (lastTitle(), "Fatal error #1010.");
    EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
    EXPECT_EQ (trackCount(), 4u);
    const auto setAside = media.getChildFile (".kestrune-replaced").findChildFiles (juce::File::findFiles, true);
    ASSERT_EQ (setAside.size(), 1);
    EXPECT_EQ (setAside[0].getFileName(), "Intro.wav");
    EXPECT_EQ (readBytes (setAside[0]), "the only copy of the changed intro");

    // The library is used meanwhile; at the next start, with the way clear again, only what was
    // left is put back.
    checkDatabase = nullptr;
    intro.deleteRecursively();
    KeDatabase::getInstance()->close();
    runSql (dbFile, "UPDATE AudioFiles SET Name = 'Edited after the restore' WHERE Name = 'Root'");
    auto expected = before;
    expected[dbFile.getRelativePathFrom (root).toStdString()] = readBytes (dbFile);
    dialogs.clear();

    recoverInterruptedRestore (nullptr);

    EXPECT_EQ (dialogs.titles(), juce::StringArray());
    EXPECT_EQ (snapshot(), expected) << differences (expected, snapshot());
}

// A restore leaves alone what it finds in the folders it stages and sets aside in: a copy an
// earlier restore set aside under the same path, another library's only copy of a file (the
// media folder may be shared), files staged by others. Whether it is undone or finished.
TEST_F (RestoreTest, ARestoreMovesOrDeletesNoSetAsideOrStagedFileButItsOwn)
{
    const std::vector<std::pair<const char*, const char*>> leftovers{
        {".kestrune-replaced/Live/Intro.wav", "a copy an earlier restore set aside"},
        {".kestrune-replaced/0123456789abcdef0123456789abcdef/Encore/Only.wav", "another library's only copy"},
        {".kestrune-restore/Live/Intro.wav", "staged by an earlier restore"},
        {".kestrune-restore/fedcba9876543210fedcba9876543210/Live/Intro.wav", "staged by another library"}};
    for (auto& [path, bytes] : leftovers)
    {
        media.getChildFile (path).getParentDirectory().createDirectory();
        media.getChildFile (path).replaceWithText (bytes);
    }

    const auto archive = backUp();
    const auto backedUp = snapshot();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("the user's current intro");
    const auto before = snapshot();

    struct Case
    {
        const char* what;
        bool restoredDatabasePasses;
        const char* title;
        const Snapshot& after;
    };

    for (auto& c :
         {Case{"undone", false, "Restore failed", before}, Case{"finished", true, "Restore finished", backedUp}})
    {
        SCOPED_TRACE (c.what);
        checkDatabase = [&] (const juce::String& path)
        {
            return (c.restoredDatabasePasses || path != dbFile.getFullPathName()) &&
                   LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
        };

        restore (archive);

        EXPECT_EQ (lastTitle(), c.title) << lastMessage();
        EXPECT_EQ (snapshot(), c.after) << differences (c.after, snapshot());
        dialogs.clear();
    }
}

// A journal is only a file beside the library: one that names another folder, leads outside
// the media folder, cannot be read, or comes from an earlier version of the program (whose
// set-aside files cannot be told from another restore's) is acted on neither at the start nor
// by a restore. One box says so and where it is; nothing anywhere changes.
TEST_F (RestoreTest, AJournalThatIsNotThisLibrarysOwnIsLeftAsItIsAndOneBoxSaysWhereItIs)
{
    const auto archive = backUp();
    const auto elsewhere = dataFolder.getChildFile ("Elsewhere");
    for (auto path : {"a.wav", "Live/b.wav", ".kestrune-replaced/0123456789abcdef0123456789abcdef/Live/b.wav",
                      ".kestrune-replaced/Live/b.wav"})
    {
        elsewhere.getChildFile (path).getParentDirectory().createDirectory();
        elsewhere.getChildFile (path).replaceWithText (juce::String ("elsewhere: ") + path);
    }
    const auto setAside = media.getChildFile (".kestrune-replaced/Live/Intro.wav");
    setAside.getParentDirectory().createDirectory();
    setAside.replaceWithText ("set aside by another library");

    const auto kept = programFolder.getChildFile ("Kestrune.db2");
    dbFile.copyFileTo (kept);
    runSql (kept, "UPDATE AudioFiles SET Name = 'kept'");
    const auto keptBytes = readBytes (kept);

    const juce::String name ("0123456789abcdef0123456789abcdef");
    const auto quoted = [] (const juce::File& f) { return juce::JSON::toString (f.getFullPathName()); };
    const auto journalOf =
        [&] (const juce::String& restoreName, const char* database, const juce::File& folder, const juce::String& path)
    {
        return "{\"restore\": \"" + restoreName + "\", \"database\": \"" + database +
               "\", \"mediaFolder\": " + quoted (folder) + ", \"media\": [{\"path\": \"" + path +
               "\", \"replaces\": true}, {\"path\": \"a.wav\", \"replaces\": false}], "
               "\"createdFolders\": [\"Live\"]}";
    };

    struct Case
    {
        const char* what;
        juce::String text;
    };
    const std::vector<Case> cases{
        {"another media folder, to be undone", journalOf (name, "being replaced", elsewhere, "Live/b.wav")},
        {"another media folder, to be finished", journalOf (name, "replaced", elsewhere, "Live/b.wav")},
        {"a path that climbs out of the media folder",
         journalOf (name, "being replaced", media, "../Elsewhere/Live/b.wav")},
        {"a restore whose folder lies outside its own",
         journalOf ("../../Elsewhere", "replaced", media, "Live/Intro.wav")},
        {"an earlier version's journal",
         "{\"database\": \"being replaced\", \"mediaFolder\": " + quoted (media) +
             ", \"media\": [{\"path\": \"Live/Intro.wav\", \"replaces\": true}], \"createdFolders\": []}"},
        {"an empty journal", ""},
    };

    const auto journal = programFolder.getChildFile (".Kestrune.db.restore-journal");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        journal.deleteFile();
        ASSERT_TRUE (journal.appendText (c.text));
        KeDatabase::getInstance()->close();
        const auto library = snapshot();

        recoverInterruptedRestore (nullptr);

        ASSERT_EQ (dialogs.titles(), juce::StringArray ({"Interrupted restore"}));
        EXPECT_TRUE (lastMessage().contains (journal.getFullPathName())) << lastMessage();
        // The way on is to move the journal away, and the next restore then replaces the kept
        // database: the box names the user's copies.
        EXPECT_TRUE (lastMessage().contains (kept.getFullPathName())) << lastMessage();
        EXPECT_TRUE (lastMessage().contains (media.getChildFile (".kestrune-replaced").getFullPathName()))
            << lastMessage();
        EXPECT_EQ (snapshot(), library) << differences (library, snapshot());
        EXPECT_TRUE (readBytes (kept) == keptBytes) << "the kept database changed";

        // Nor does a restore go ahead over it.
        ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
        dialogs.clear();

        restore (archive);

        EXPECT_EQ (lastTitle(), "Interrupted restore");
        EXPECT_EQ (snapshot(), library) << differences (library, snapshot());
        EXPECT_TRUE (readBytes (kept) == keptBytes) << "the kept database changed";
        EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
        dialogs.clear();
    }
}

// The restored database fails its check once it is in place: the undo deletes every folder
// the restore made, however deep.
TEST_F (RestoreTest, AnUndoneRestoreRemovesEveryFolderItCreatedHoweverDeep)
{
    const auto archive = writeArchive ("deep.kxq", {{BackupNames::databaseEntry, readBytes (dbFile)},
                                                    {"KesBackup/MediaFiles/Tour/2024/Opener.wav", "opener"},
                                                    {"KesBackup/MediaFiles/Tour/2024/Spring/Encore.wav", "encore"},
                                                    {"KesBackup/MediaFiles/Tour/2023/Old.wav", "old"},
                                                    {"KesBackup/MediaFiles/Live/New/Song.wav", "song"}});
    const auto before = snapshot();
    checkDatabase = [&] (const juce::String& path)
    { return path != dbFile.getFullPathName() && LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr); };

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore failed");
    EXPECT_EQ (snapshot(), before) << differences (before, snapshot());
}

// The restored database fails its check once it is in place, and the program is killed before
// each change that the restore and its undo make: at the next start the library is the one
// before the restore, whole, and nothing of the restore is left.
TEST_F (RestoreTest, ARestoreKilledWhileItIsUndoneLeavesTheLibraryAsItWasAtTheNextStart)
{
    const auto archive = writeArchive (
        "undone.kxq",
        entriesWithNewMedia (std::pair{juce::String ("KesBackup/MediaFiles/Tour/2024/Opener.wav"), "opener"}));
    const auto before = snapshot();
    checkDatabase = [&] (const juce::String& path)
    { return path != dbFile.getFullPathName() && LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr); };

    int code = killed;
    for (int killAt = 1; code == killed && killAt < 200; ++killAt)
    {
        SCOPED_TRACE ("killed before change " + std::to_string (killAt));
        KeDatabase::getInstance()->close();
        recreate (before);

        code = restoreKilledBeforeChange (killAt, archive, "Restore failed");
        ASSERT_TRUE (code == killed || code == completed) << "exit code " << code;
        dialogs.clear();

        recoverInterruptedRestore (nullptr);

        EXPECT_EQ (dialogs.titles(), juce::StringArray());
        EXPECT_EQ (snapshot(), before) << differences (before, snapshot());
    }

    EXPECT_EQ (code, completed);
}

// Copying the kept database back fails: the box never says the original is back.
TEST_F (RestoreTest, WhenTheKeptDatabaseCannotBeCopiedBackTheBoxSaysSo)
{
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    const auto kept = programFolder.getChildFile ("Kestrune.db2");
    checkDatabase = [&] (const juce::String& path)
    {
        if (path != dbFile.getFullPathName())
            return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
        kept.deleteFile();
        return false;
    };

    restore (archive);

    EXPECT_EQ (dialogs.titles(),
               juce::StringArray ({"Warning!!!", "Choose a backup to load...", "Fatal error #1010."}));
    const auto journal = programFolder.getChildFile (".Kestrune.db.restore-journal");
    EXPECT_TRUE (journal.existsAsFile());
    EXPECT_TRUE (lastMessage().contains (journal.getFullPathName())) << lastMessage();
    EXPECT_TRUE (lastMessage().contains (kept.getFullPathName())) << lastMessage();

    // The restored database is the one the undo is still to replace: edits made in it would be
    // thrown away without a word. It is not opened, now or at the next start.
    EXPECT_FALSE (KeDatabase::getInstance()->isOpen());
    dialogs.clear();
    EXPECT_FALSE (recoverInterruptedRestore (nullptr));
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Fatal error #1010."}));
}

// Every path a track can have is backed up, and restored (placed anew and over a changed file)
// where its track looks for it: the journal that each restore writes and reads back before it
// replaces anything holds each of them exactly. Nothing reaches the home folder.
TEST_F (RestoreTest, AwkwardPathsAreBackedUpAndRestoredWhereTheirTracksLookForThem)
{
    HomeFolderOfItsOwn home (root.getChildFile ("Home"));
    const std::vector<std::string> paths{"Live/Fire \xf0\x9f\x94\xa5.wav",
                                         "\xf0\x9d\x84\x9e Clef/Song.wav",
                                         "~Old/Song.wav",
                                         "~/Home.wav",
                                         " Spaced  Out /  two  spaces .wav",
                                         "Say \"Hi\"/Tab\there.wav",
                                         "Long/" + std::string (251, 'x') + ".wav",
                                         "/Caf\xc3\xa9 \xf0\x9f\x8e\xb8.wav"};
    for (auto& path : paths)
        addTrack (path, path, ("backed up " + path).c_str());
    const auto archive = backUp();
    const auto backedUp = snapshot();

    for (auto& path : paths)
        std::ofstream (inside (media, path).getFullPathName().toStdString()) << "changed";
    inside (media, paths[0]).deleteFile();
    inside (media, paths[1]).getParentDirectory().deleteRecursively();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore finished") << lastMessage();
    EXPECT_TRUE (snapshot() == backedUp) << differences (backedUp, snapshot());
    EXPECT_EQ (home.home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A media folder whose own name has a character beyond U+FFFF: its journal names it exactly,
// so a restore goes through and nothing is left for the next start.
TEST_F (RestoreTest, AMediaFolderNamedWithAnEmojiRestores)
{
    const auto renamed = dataFolder.getChildFile ("Media \xf0\x9f\x8e\xb8");
    ASSERT_TRUE (media.moveFileTo (renamed));
    media = renamed;
    mediaFolderPath = media.getFullPathName() + "/";
    addTrack ("Riff", "Live/Riff.wav", "riff");
    const auto archive = backUp();
    const auto backedUp = snapshot();
    inside (media, "Live/Riff.wav").replaceWithText ("changed");

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore finished") << lastMessage();
    EXPECT_TRUE (snapshot() == backedUp) << differences (backedUp, snapshot());
    dialogs.clear();

    recoverInterruptedRestore (nullptr);

    EXPECT_EQ (dialogs.titles(), juce::StringArray());
}

// A "~" at the start of a journal's path is a character of a name in the media folder, as it is
// in a track's stored path: an undo deletes media/~/file, never the file of that name at home.
TEST_F (RestoreTest, AJournalPathStartingWithATildeNamesAFileInTheMediaFolder)
{
    HomeFolderOfItsOwn home (root.getChildFile ("Home"));
    const auto atHome = home.home.getChildFile ("file");
    atHome.replaceWithText ("the user's own file at home");
    inside (media, "~/file").getParentDirectory().createDirectory();
    inside (media, "~/file").replaceWithText ("placed by the restore");
    KeDatabase::getInstance()->close();
    ASSERT_TRUE (dbFile.copyFileTo (programFolder.getChildFile ("Kestrune.db2")));
    programFolder.getChildFile (".Kestrune.db.restore-journal").replaceWithText (journalPlacing (media, "~/file"));

    recoverInterruptedRestore (nullptr);

    EXPECT_EQ (dialogs.titles(), juce::StringArray());
    EXPECT_EQ (atHome.loadFileAsString(), "the user's own file at home");
    EXPECT_FALSE (inside (media, "~/file").exists());
}

// A link inside the media folder to a folder elsewhere: a restore writes nothing through it, a
// journal that leads through it is acted on by nobody, and a backup of a track that lies behind
// it is refused before anything is written, since its restore could not put it back.
TEST_F (RestoreTest, NothingIsWrittenOrDeletedThroughALinkToAFolderOutsideTheMediaFolder)
{
    const auto outside = dataFolder.getChildFile ("Elsewhere");
    outside.getChildFile ("Song.wav").create();
    outside.getChildFile ("Song.wav").replaceWithText ("the user's song elsewhere");
    ASSERT_TRUE (outside.createSymbolicLink (media.getChildFile ("Linked"), false));
    const auto theirs = [&] { return outside.getChildFile ("Song.wav").loadFileAsString(); };

    const auto archive = writeArchive ("linked.kxq", {{BackupNames::databaseEntry, readBytes (dbFile)},
                                                      {"KesBackup/MediaFiles/Linked/Song.wav", "from the backup"},
                                                      {"KesBackup/MediaFiles/Linked/New.wav", "new"}});
    const auto before = snapshot();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore failed") << lastMessage();
    EXPECT_EQ (theirs(), "the user's song elsewhere");
    EXPECT_FALSE (outside.getChildFile ("New.wav").exists());
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());

    KeDatabase::getInstance()->close();
    ASSERT_TRUE (dbFile.copyFileTo (programFolder.getChildFile ("Kestrune.db2")));
    programFolder.getChildFile (".Kestrune.db.restore-journal")
        .replaceWithText (journalPlacing (media, "Linked/Song.wav"));
    dialogs.clear();

    recoverInterruptedRestore (nullptr);

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Interrupted restore"}));
    EXPECT_EQ (theirs(), "the user's song elsewhere");

    programFolder.getChildFile (".Kestrune.db.restore-journal").deleteFile();
    ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
    addTrack ("Song", "Linked/Song.wav", nullptr);
    dialogs.clear();
    dialogs.answerOkCancel (true);

    commands().backupShows();

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Backup shows...", "Backup not possible"}));
    EXPECT_TRUE (lastMessage().contains ("Song (Linked/Song.wav)")) << lastMessage();
}

// Every file that a restore, or its undo, puts in place by a rename is on the disk before it
// takes its name, and every folder that a rename changed is on the disk before the next step
// that relies on it: the database's rename, the journal's next state, the end of the restore.
// (A file set aside is the user's own, on the disk already.)
TEST_F (RestoreTest, EveryFileAndFolderIsOnTheDiskBeforeTheStepThatReliesOnIt)
{
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    media.getChildFile ("root.wav").deleteFile();
    const auto journal = programFolder.getChildFile (".Kestrune.db.restore-journal").getFullPathName();
    const auto setAside = media.getChildFile (".kestrune-replaced").getFullPathName();

    for (bool undone : {false, true})
    {
        SCOPED_TRACE (undone ? "undone" : "finished");
        checkDatabase = [&] (const juce::String& path) {
            return (!undone || path != dbFile.getFullPathName()) &&
                   LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
        };
        dialogs.clear();
        SyncRecorder recorder;

        restore (archive);

        ASSERT_EQ (lastTitle(), undone ? "Restore failed" : "Restore finished") << lastMessage();
        const auto events = recorder.events();
        std::vector<size_t> reliedOn;
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].kind == SyncRecorder::Event::Kind::rename &&
                (events[i].to == dbFile.getFullPathName() || events[i].to == journal))
                reliedOn.push_back (i);
        reliedOn.push_back (events.size());

        int renames = 0;
        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            if (e.kind != SyncRecorder::Event::Kind::rename || e.failed)
                continue;
            ++renames;
            const auto folder = juce::File (e.to).getParentDirectory().getFullPathName();
            const auto next = *std::upper_bound (reliedOn.begin(), reliedOn.end(), i);
            if (!e.to.startsWith (setAside) && !e.path.startsWith (setAside))
                EXPECT_TRUE (recorder.syncedBetween (e.path, 0, i)) << e.path << " not on the disk before its rename";
            EXPECT_TRUE (recorder.syncedBetween (folder, i + 1, next))
                << folder << " not on the disk after " << e.to << " before step " << next;
        }
        EXPECT_GT (renames, 4);
    }
}

// The media folder cannot be found while a restore is undone (its drive unplugged, or only its
// empty mount point there), and still not at the next start: no file that cannot be seen is
// taken for put back, the box says the undo waits and why, the library stays closed, and the
// first start with the folder back finishes the undo.
TEST_F (RestoreTest, AnUndoWaitsWhileTheMediaFolderCannotBeFound)
{
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("the user's changed intro");
    media.getChildFile ("root.wav").deleteFile();
    const auto before = snapshot();
    const auto journal = programFolder.getChildFile (".Kestrune.db.restore-journal");
    const auto unplugged = root.getChildFile ("Unplugged");

    for (bool emptyMountPoint : {false, true})
    {
        SCOPED_TRACE (emptyMountPoint ? "an empty mount point" : "no media folder");
        checkDatabase = [&] (const juce::String& path)
        {
            if (path != dbFile.getFullPathName())
                return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
            EXPECT_TRUE (media.moveFileTo (unplugged));
            if (emptyMountPoint)
                media.createDirectory();
            return false;
        };

        restore (archive);

        EXPECT_EQ (lastTitle(), "Restore not undone yet");
        EXPECT_TRUE (lastMessage().contains (media.getFullPathName())) << lastMessage();
        EXPECT_TRUE (lastMessage().contains (journal.getFullPathName())) << lastMessage();
        EXPECT_FALSE (KeDatabase::getInstance()->isOpen());
        dialogs.clear();

        EXPECT_FALSE (recoverInterruptedRestore (nullptr));
        EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Restore not undone yet"}));
        dialogs.clear();

        media.deleteRecursively();
        ASSERT_TRUE (unplugged.moveFileTo (media));

        EXPECT_TRUE (recoverInterruptedRestore (nullptr));
        EXPECT_EQ (dialogs.titles(), juce::StringArray());
        EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
        ASSERT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
        checkDatabase = nullptr;
        dialogs.clear();
    }
}

// An undo that could put back all but one file cannot rewrite its journal (a failed sync): the
// journal on disk still says the database is to be copied back, so the library is not opened,
// where a session's edits would be lost and a file imported at a restored path deleted by the
// next start's undo. The next start, with the disk well, finishes the undo.
TEST_F (RestoreTest, AnUndoWhoseJournalCannotBeRewrittenOpensNothingItWouldThrowAway)
{
    const auto archive = backUp();
    const auto intro = media.getChildFile ("Live/Intro.wav");
    intro.replaceWithText ("the only copy of the changed intro");
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    const auto before = snapshot();

    bool failing = false;
    SyncRecorder recorder;
    recorder.failSyncsWhere ([&] (const juce::String& path, int)
                             { return failing && path.endsWith (".restore-journal.partial"); });
    checkDatabase = [&] (const juce::String& path)
    {
        if (path != dbFile.getFullPathName())
            return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
        failing = true;
        intro.deleteFile();
        intro.getChildFile ("in the way").create();
        return false;
    };

    restore (archive);

    EXPECT_EQ (lastTitle(), "Fatal error #1010.");
    EXPECT_FALSE (KeDatabase::getInstance()->isOpen());

    failing = false;
    intro.deleteRecursively();
    dialogs.clear();

    EXPECT_TRUE (recoverInterruptedRestore (nullptr));
    EXPECT_EQ (dialogs.titles(), juce::StringArray());
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
}

// An earlier restore whose undo could not be finished holds the only copy of the library in the
// kept database: a new restore does not begin, and the kept database stays as it is.
TEST_F (RestoreTest, NoRestoreBeginsOverOneThatCouldNotBeUndone)
{
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    const auto library = readBytes (dbFile);
    const auto kept = programFolder.getChildFile ("Kestrune.db2");
    // The database's copy back never reaches the disk.
    SyncRecorder recorder;
    recorder.failSyncsWhere ([] (const juce::String& path, int) { return path.endsWith ("/.Kestrune.db.partial"); });
    checkDatabase = [&] (const juce::String& path)
    { return path != dbFile.getFullPathName() && LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr); };

    restore (archive);
    ASSERT_EQ (lastTitle(), "Fatal error #1010.");
    ASSERT_TRUE (readBytes (kept) == library);
    checkDatabase = nullptr;
    dialogs.clear();

    restore (archive);

    EXPECT_EQ (lastTitle(), "Fatal error #1010.");
    EXPECT_TRUE (readBytes (kept) == library) << "the kept database, the only copy of the library, changed";
}

// The mark that the restore stands cannot be written (its file never reaches the disk): the
// restore is undone and says so. A "Restore finished" there would be undone by the next start.
TEST_F (RestoreTest, ARestoreWhoseStandingCannotBeRecordedIsUndoneAndSaysSo)
{
    const auto archive = backUp();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");
    const auto before = snapshot();

    int toFail = 0;
    SyncRecorder recorder;
    recorder.failSyncsWhere ([&] (const juce::String& path, int)
                             { return path.endsWith (".restore-journal.partial") && toFail > 0 && toFail-- > 0; });
    checkDatabase = [&] (const juce::String& path)
    {
        if (path == dbFile.getFullPathName())
            toFail = 1;
        return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
    };

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore failed");
    EXPECT_EQ (lastMessage(), "The backup file could not be loaded. Original data restored.");
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
    dialogs.clear();
    recoverInterruptedRestore (nullptr);
    EXPECT_EQ (dialogs.titles(), juce::StringArray());
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
}

// The journal reads back otherwise than it was written (a disk or another program changed it
// on its way): nothing it was to protect is changed, neither by the restore nor by its undo,
// which goes by what the restore meant to record.
TEST_F (RestoreTest, AJournalThatDoesNotReadBackAsWrittenStopsTheRestoreBeforeAnythingChanges)
{
    const auto archive = backUp();
    media.getChildFile ("Live/Intro.wav").replaceWithText ("the user's changed intro");
    const auto before = snapshot();

    SyncRecorder recorder;
    bool changed = false;
    recorder.beforeRename (
        [&] (const juce::String& from, const juce::String&)
        {
            if (!from.endsWith (".restore-journal.partial") || std::exchange (changed, true))
                return;
            const juce::File journal (from);
            const auto text = journal.loadFileAsString();
            std::FILE* out = std::fopen (from.toRawUTF8(), "w");
            std::fputs (text.replace ("\"replaces\": true", "\"replaces\": false").toRawUTF8(), out);
            std::fclose (out);
        });

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore failed");
    EXPECT_TRUE (snapshot() == before) << differences (before, snapshot());
}

// Two syncs fail in a row: the one that puts the mark that the restore stands on the disk, and
// the one of the undo that would take it back. The mark may be on the disk and the next start
// then finishes the restore: the user is told that it stands, not that it failed.
TEST_F (RestoreTest, AMarkThatCannotBeTakenBackLeavesARestoreThatIsReportedAsStanding)
{
    const auto archive = backUp();
    const auto backedUp = snapshot();
    runSql (dbFile, "UPDATE AudioFiles SET Name = Name || ' changed'");
    media.getChildFile ("Live/Intro.wav").replaceWithText ("changed");

    bool armed = false;
    int failed = 0;
    SyncRecorder recorder;
    recorder.failSyncsWhere (
        [&] (const juce::String& path, int)
        {
            if (!armed || failed >= 2)
                return false;
            const bool fails =
                failed == 0 ? path == programFolder.getFullPathName() : path.endsWith (".restore-journal.partial");
            failed += fails ? 1 : 0;
            return fails;
        });
    checkDatabase = [&] (const juce::String& path)
    {
        armed = armed || path == dbFile.getFullPathName();
        return LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr);
    };

    restore (archive);

    ASSERT_EQ (failed, 2);
    EXPECT_EQ (lastTitle(), "Restore finished") << lastMessage();
    EXPECT_TRUE (KeDatabase::getInstance()->isOpen());
    KeDatabase::getInstance()->close();
    dialogs.clear();

    EXPECT_TRUE (recoverInterruptedRestore (nullptr));
    EXPECT_EQ (dialogs.titles(), juce::StringArray());
    EXPECT_TRUE (snapshot() == backedUp) << differences (backedUp, snapshot());
}
