#include "BackupFixture.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "shell/backup/BackupArchive.h"

#include <functional>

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

        int status = 0;
        if (child < 0 || waitpid (child, &status, 0) != child || !WIFEXITED (status))
            return -1;
        return WEXITSTATUS (status);
    }
};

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
    EXPECT_EQ (lastMessage(), "You need 0.1 GB of free disk space to restore this backup.");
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
// and its journal: a drive with room for the entries alone fills up part-way.
TEST_F (RestoreTest, TheFreeSpaceCheckCountsTheKeptDatabaseAndTheJournal)
{
    const auto archive = backUp();
    juce::int64 entryBytes = 0;
    for (auto& entry : listWithPython (archive))
        entryBytes += entry.size;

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

    for (auto c : {Case{entryBytes, true}, Case{entryBytes + keptBytes + journalBytes - 1, true},
                   Case{entryBytes + keptBytes + 64 * 1024, false}})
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
    EXPECT_TRUE (programFolder.getChildFile (".Kestrune.db.restore-journal").existsAsFile());
}
