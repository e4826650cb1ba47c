#include "BackupFixture.h"

#include "datastore/KeDatabase.h"
#include "shell/backup/BackupArchive.h"

#include <functional>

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
