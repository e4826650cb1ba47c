#include "BackupFixture.h"

#include "datastore/AudioFileModel.h"
#include "settings/Settings.h"
#include "shell/backup/BackupArchive.h"

#include <ctime>

TEST (BackupArchive, EntryNamesAreNormalisedInOnePass)
{
    struct Case
    {
        const char* stored;
        const char* normalised;
    };

    for (auto c : {Case{"KesBackup/Kestrune.db", "KesBackup/Kestrune.db"},
                   Case{"KesBackup\\MediaFiles\\Live\\Intro.wav", "KesBackup/MediaFiles/Live/Intro.wav"},
                   Case{"KesBackup/MediaFiles//intro.wav", "KesBackup/MediaFiles/intro.wav"},
                   Case{"KesBackup/MediaFiles/\\intro.wav", "KesBackup/MediaFiles/intro.wav"}, Case{"a///b", "a//b"},
                   Case{"a////b", "a//b"}, Case{"", ""}})
        EXPECT_EQ (normaliseEntryName (c.stored), c.normalised) << c.stored;
}

namespace
{
// The DOS time of an entry: the file's creation time in UTC, to two seconds.
std::string dosTimeOf (const juce::File& file)
{
    const std::time_t seconds = (std::time_t) (file.getCreationTime().toMilliseconds() / 1000);
    std::tm utc{};
    gmtime_r (&seconds, &utc);
    char text[32];
    std::snprintf (text, sizeof (text), "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                   utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec & ~1);
    return text;
}
} // namespace

using BackupArchiveTest = BackupFixture;

TEST_F (BackupArchiveTest, HoldsTheDatabaseThenEveryTrackByNameStoredWithZip64AndUtf8Names)
{
    // Added out of name order; two tracks share one file.
    addTrack ("D Outro", "Live\\Outro.wav", "outro");
    addTrack ("A Intro", "Live/Intro.wav", "upper-case intro");
    addTrack ("C Root", "/root.wav", "root-level");
    addTrack ("B intro", "Live/intro.wav", "lower-case intro");
    addTrack ("E Caf\xc3\xa9", "Live/Caf\xc3\xa9.wav", "accented");
    addTrack ("F Intro again", "Live/Intro.wav", nullptr);

    const auto archive = backUp();

    const std::vector<std::string> names{"KesBackup/Kestrune.db",
                                         "KesBackup/MediaFiles/Live/Intro.wav",
                                         "KesBackup/MediaFiles/Live/intro.wav",
                                         "KesBackup/MediaFiles//root.wav",
                                         "KesBackup/MediaFiles/Live\\Outro.wav",
                                         "KesBackup/MediaFiles/Live/Caf\xc3\xa9.wav",
                                         "KesBackup/MediaFiles/Live/Intro.wav"};
    const std::vector<juce::File> sources{dbFile,
                                          media.getChildFile ("Live/Intro.wav"),
                                          media.getChildFile ("Live/intro.wav"),
                                          media.getChildFile ("root.wav"),
                                          media.getChildFile ("Live/Outro.wav"),
                                          media.getChildFile (juce::String::fromUTF8 ("Live/Caf\xc3\xa9.wav")),
                                          media.getChildFile ("Live/Intro.wav")};

    const auto listed = listWithPython (archive);
    ASSERT_EQ (listed.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (listed[i].name, names[i]);
        EXPECT_EQ (listed[i].method, 0) << names[i];
        EXPECT_TRUE (listed[i].zip64) << names[i];
        EXPECT_TRUE (listed[i].utf8) << names[i];
        EXPECT_EQ (listed[i].size, sources[i].getSize()) << names[i];
        EXPECT_EQ (listed[i].dateTime, dosTimeOf (sources[i])) << names[i];
    }

    juce::StringArray statuses{"Archiving 'Kestrune.db", "Archiving 'Intro.wav", "Archiving 'intro.wav",
                               "Archiving 'root.wav", "Archiving 'Live\\Outro.wav"};
    statuses.add (juce::String::fromUTF8 ("Archiving 'Caf\xc3\xa9.wav"));
    statuses.add ("Archiving 'Intro.wav");
    EXPECT_EQ (taskProgress.statuses, statuses);
    EXPECT_EQ (taskProgress.progress.front(), 1.0 / 8.0);
    EXPECT_EQ (taskProgress.progress.back(), 7.0 / 8.0);
}

TEST_F (BackupArchiveTest, AnEmptyLibraryGivesTheDatabaseAlone)
{
    const auto listed = listWithPython (backUp());

    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].name, "KesBackup/Kestrune.db");
    EXPECT_EQ (listed[0].size, dbFile.getSize());
}

TEST_F (BackupArchiveTest, AFailedBackupKeepsThePreviousArchiveAndLeavesNothingBehind)
{
    struct Case
    {
        const char* path;
        const char* why;
    };

    for (auto c : {Case{"Live/Missing.wav", "missing media file"}, Case{"", "empty path"}})
    {
        SCOPED_TRACE (c.why);
        addTrack ("A Intro", "Live/Intro.wav", "intro");
        const int broken = addTrack ("B Broken", c.path, nullptr);

        const auto previous = backups.getChildFile ("show.kxq");
        previous.replaceWithText ("the previous backup");

        dialogs.answerOkCancel (true);
        dialogs.answerChooser ({previous});
        commands().backupShows(); // the second file dialog is cancelled

        EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Backup shows...", "Backup to .kxq file...", "Error",
                                                         "Backup to .kxq file..."}));
        EXPECT_EQ (dialogs.shown()[2].message, "Backup failed! Please try choosing a different location");
        EXPECT_EQ (readBytes (previous), "the previous backup");
        EXPECT_EQ (backups.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no partial file

        runSql (dbFile, "DELETE FROM AudioFiles WHERE AudioFileID=" + std::to_string (broken));
        dialogs.clear();
    }
}

TEST_F (BackupArchiveTest, TheExtensionIsAppendedAndNothingInTheLibraryIsATarget)
{
    addTrack ("A Intro", "Live/Intro.wav", "intro");
    const auto library = snapshot();

    struct Case
    {
        juce::File chosen;
        const char* written; // nothing when refused
    };

    for (auto& c :
         {Case{backups.getChildFile ("show"), "show.kxq"}, Case{backups.getChildFile ("show.KXQ"), "show.KXQ.kxq"},
          Case{dbFile, "Kestrune.db.kxq"}, Case{media.getChildFile ("Live/set.kxq"), nullptr}})
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        dialogs.answerOkCancel (true);
        dialogs.answerChooser ({c.chosen});
        commands().backupShows();

        if (c.written != nullptr)
        {
            const auto file = c.chosen.getSiblingFile (c.written);
            EXPECT_EQ (lastTitle(), "Backup finished");
            EXPECT_EQ (lastMessage(), "Data successfully backed up to '" + juce::String (c.written) + "'");
            EXPECT_EQ (listWithPython (file).size(), 2u);
            EXPECT_EQ (userSettings().getValue ("backupDir"), file.getParentDirectory().getFullPathName());
            file.deleteFile();
        }
        else
        {
            EXPECT_TRUE (dialogs.titles().contains ("Error"));
        }

        EXPECT_EQ (snapshot(), library);
        dialogs.clear();
    }
}
