/*
 * Tests the backup archive writer and the backup command built on it, reading each archive back
 * with Python's zipfile through listWithPython instead of the program's own code. The cases cover
 * entry order and attributes (stored method, ZIP64 field, UTF-8 flag, DOS time) and how a failed
 * backup leaves the previous archive in place with no partial file. They also cover how the target
 * name is chosen, when the overwrite question is asked, libraries whose paths a restore could not
 * put back, sources that shrink or fail mid-read, and the order of disk syncs around the final
 * rename. Every test runs on BackupFixture, whose scripted dialogs must be given their answers
 * before a command runs.
 */
#include "BackupFixture.h"
#include "SyncRecorder.h"

#include "datastore/AudioFileModel.h"
#include "settings/Settings.h"
#include "shell/backup/BackupArchive.h"

#include <ctime>
#include <unistd.h>

TEST (BackupArchive, EntryNamesAreNormalisedInOnePass)
{
    struct Case
    {
        const char* stored;
        const char* normalised;
    };

    // Backslashes become slashes, then each "//" becomes "/" without rescanning: "a////b" holds
    // two separate pairs, each shortened, giving "a//b", and "a///b" also gives "a//b".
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
    // Creation time is truncated to whole seconds, then split into calendar fields in UTC by
    // gmtime_r.
    const std::time_t seconds = (std::time_t) (file.getCreationTime().toMilliseconds() / 1000);
    std::tm utc{};
    gmtime_r (&seconds, &utc);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0; "& ~1" drops odd seconds to the even second
    // below, for example 13 becomes 12, matching DOS time's two-second steps.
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
    // A null byte pointer writes no file, so this track shares A Intro's media file and it is
    // archived twice.
    addTrack ("F Intro again", "Live/Intro.wav", nullptr);

    const auto archive = backUp();

    // Database first, then tracks in name order A to F, each stored path appended unchanged:
    // "/root.wav" leaves a double slash and the backslash in "Live\Outro.wav" is kept.
    const std::vector<std::string> names{"KesBackup/Kestrune.db",
                                         "KesBackup/MediaFiles/Live/Intro.wav",
                                         "KesBackup/MediaFiles/Live/intro.wav",
                                         "KesBackup/MediaFiles//root.wav",
                                         "KesBackup/MediaFiles/Live\\Outro.wav",
                                         "KesBackup/MediaFiles/Live/Caf\xc3\xa9.wav",
                                         "KesBackup/MediaFiles/Live/Intro.wav"};
    // The files on disk each entry must match in size and time, in the same order as the names.
    const std::vector<juce::File> sources{dbFile,
                                          media.getChildFile ("Live/Intro.wav"),
                                          media.getChildFile ("Live/intro.wav"),
                                          media.getChildFile ("root.wav"),
                                          media.getChildFile ("Live/Outro.wav"),
                                          media.getChildFile (juce::String::fromUTF8 ("Live/Caf\xc3\xa9.wav")),
                                          media.getChildFile ("Live/Intro.wav")};

    // Checks per entry: method 0 (stored, uncompressed), a ZIP64 extra field in the local header,
    // and flag bit 0x800 for UTF-8 names.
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

    // One status per entry naming the part of the stored path after its last forward slash, so the
    // backslash path is shown whole.
    juce::StringArray statuses{"Archiving 'Kestrune.db", "Archiving 'Intro.wav", "Archiving 'intro.wav",
                               "Archiving 'root.wav", "Archiving 'Live\\Outro.wav"};
    statuses.add (juce::String::fromUTF8 ("Archiving 'Caf\xc3\xa9.wav"));
    statuses.add ("Archiving 'Intro.wav");
    EXPECT_EQ (taskProgress.statuses, statuses);
    // Seven entries give reports running from 1/8 to 7/8, the denominator being one more than the
    // number of entries.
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

    // Each case has one readable track plus a track whose media file cannot be read: one at a path
    // with no file, one with an empty path.
    for (auto c : {Case{"Live/Missing.wav", "missing media file"}, Case{"", "empty path"}})
    {
        SCOPED_TRACE (c.why);
        addTrack ("A Intro", "Live/Intro.wav", "intro");
        const int broken = addTrack ("B Broken", c.path, nullptr);

        const auto previous = backups.getChildFile ("show.kxq");
        previous.replaceWithText ("the previous backup");

        dialogs.answerOkCancel (true);
        dialogs.answerChooser ({previous});
        // Titles expected: the confirmation, the chooser, the overwrite question for the existing
        // show.kxq, the error, then the chooser offered again.
        commands().backupShows(); // the second file dialog is cancelled

        EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Backup shows...", "Backup to .kxq file...", "Overwrite?",
                                                         "Error", "Backup to .kxq file..."}));
        EXPECT_EQ (dialogs.shown()[3].message, "Backup failed! Please try choosing a different location");
        EXPECT_EQ (readBytes (previous), "the previous backup");
        // Only the previous archive remains in the folder.
        EXPECT_EQ (backups.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no partial file

        // The broken row is deleted so the next case adds only its own broken track.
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

    // "show.KXQ" still gains ".kxq", so the upper-case extension is not taken as the extension;
    // choosing the database itself writes "Kestrune.db.kxq" beside it; a target inside the media
    // folder is refused.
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
            // After a successful backup the folder of the written archive is remembered under
            // backupDir.
            EXPECT_EQ (userSettings().getValue ("backupDir"), file.getParentDirectory().getFullPathName());
            file.deleteFile();
        }
        else
        {
            EXPECT_TRUE (dialogs.titles().contains ("Error"));
        }

        // Nothing in the program or data folders changed; the archive written beside the database
        // was deleted above before this comparison.
        EXPECT_EQ (snapshot(), library);
        dialogs.clear();
    }
}

TEST_F (BackupArchiveTest, TheQuestionBeforeReplacingAFileIsAskedForTheFileReallyWritten)
{
    addTrack ("A Intro", "Live/Intro.wav", "intro");
    const auto existing = backups.getChildFile ("show.kxq");
    existing.replaceWithText ("the previous backup");

    struct Case
    {
        const char* typed;
        std::vector<bool> answers; // to the confirmation, then to the question
        juce::StringArray titles;
        const char* existingHolds; // nullptr: a new backup
    };

    // Typing "show" names show.kxq only after the extension is added, so the command asks itself:
    // "no" keeps the old file and reopens the chooser, "yes" replaces it, and a new name asks
    // nothing.
    const std::vector<Case> cases{
        {"show",
         {true, false},
         {"Backup shows...", "Backup to .kxq file...", "Overwrite?", "Backup to .kxq file..."},
         "the previous backup"},
        {"show", {true, true}, {"Backup shows...", "Backup to .kxq file...", "Overwrite?", "Backup finished"}, nullptr},
        {"other", {true}, {"Backup shows...", "Backup to .kxq file...", "Backup finished"}, nullptr},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed + juce::String (c.answers.size()));
        for (bool answer : c.answers)
            dialogs.answerOkCancel (answer);
        dialogs.answerChooser ({backups.getChildFile (c.typed)});

        commands().backupShows(); // a chooser shown again is cancelled

        EXPECT_EQ (dialogs.titles(), c.titles);
        // The chooser is opened with its own overwrite warning off, so the question is never asked
        // twice.
        EXPECT_FALSE (dialogs.shown()[1].warnsAboutOverwriting); // the chooser does not ask a second time
        if (c.titles.contains ("Overwrite?"))
            EXPECT_EQ (dialogs.shown()[2].message,
                       "There is already a file called 'show.kxq' in this folder.\n\nDo you want to overwrite it?");
        if (c.existingHolds != nullptr)
            EXPECT_EQ (readBytes (existing), c.existingHolds);
        else
            EXPECT_EQ (listWithPython (backups.getChildFile (juce::String (c.typed) + ".kxq")).size(), 2u);
        dialogs.clear();
    }
}

TEST_F (BackupArchiveTest, TracksWhoseFilesARestoreCouldNotPutBackAreNamedBeforeAnyFileIsChosen)
{
    addTrack ("A Intro", "Live/Intro.wav", "intro");
    // Five folders of 200 characters each, so the path runs to 1,013 characters.
    const auto deep = juce::String::repeatedString (juce::String::repeatedString ("d", 200) + "/", 5) + "Deep.wav";

    // The paths tried: one with a parent step, one with three slashes in a row, one under
    // ".kestrune-restore", one "/.Kestrune-Replaced", and the deep path.
    for (auto path : {juce::String ("Live/../Up.wav"), juce::String ("Live///Three.wav"),
                      juce::String (".kestrune-restore/Staged.wav"), juce::String ("/.Kestrune-Replaced"), deep})
    {
        SCOPED_TRACE (path);
        const int odd = addTrack ("B Odd", path.toStdString(), "odd");
        dialogs.answerOkCancel (true);

        commands().backupShows();

        // The refusal comes straight after the confirmation, before any chooser opens.
        EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Backup shows...", "Backup not possible"}));
        EXPECT_EQ (dialogs.shown()[1].message,
                   "A restore could not put back the media files of these tracks, because of the way their paths "
                   "are stored:\n\nB Odd (" +
                       path +
                       ")\n\nMove them to a folder of the library (Tracks > Move selected tracks...), then back "
                       "up again.");

        // The task refuses such a library as well.
        RecordingProgress progress;
        EXPECT_FALSE (runBackup (backups.getChildFile ("direct.kxq").getFullPathName(), progress));
        // The task writes nothing at all into the backups folder, not even a partial file.
        EXPECT_EQ (backups.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);

        // The odd track's file and row are removed so the next path is tested alone beside A
        // Intro.
        juce::File (AudioFileModel (odd).getFullPath()).deleteFile();
        runSql (dbFile, "DELETE FROM AudioFiles WHERE AudioFileID=" + std::to_string (odd));
        dialogs.clear();
    }
}

namespace
{
// A real file read through a real file stream, whose second read first halves the file (a file
// that shrinks while it is backed up) or reads nothing (a read that fails, as the file stream
// reports one).
class FaultyFileStream final : public juce::InputStream
{
public:
    // Wraps a FileInputStream and forwards length, position and exhaustion to it, so only read
    // misbehaves.
    FaultyFileStream (const juce::File& f, bool shrinks) : file (f), input (f), shrinksTheFile (shrinks) {}

    juce::int64 getTotalLength() override { return input.getTotalLength(); }
    bool isExhausted() override { return input.isExhausted(); }
    juce::int64 getPosition() override { return input.getPosition(); }
    bool setPosition (juce::int64 position) override { return input.setPosition (position); }

    int read (void* destination, int bytes) override
    {
        // Only the second call is altered; the first and every later read pass straight through.
        if (++reads == 2)
        {
            if (!shrinksTheFile)
                return 0;
            // POSIX truncate cuts the file on disk to half its current size while the stream is
            // still open, for example 3,145,728 bytes down to 1,572,864.
            EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), file.getSize() / 2), 0);
        }
        return input.read (destination, bytes);
    }

private:
    juce::File file;
    juce::FileInputStream input;
    bool shrinksTheFile;
    int reads = 0;
};
} // namespace

TEST_F (BackupArchiveTest, ASourceThatShrinksOrFailsWhileItIsReadFailsTheBackup)
{
    const auto previous = backups.getChildFile ("show.kxq");

    for (bool shrinks : {true, false})
    {
        SCOPED_TRACE (shrinks ? "shrinks" : "fails");
        const auto song = root.getChildFile ("Song.wav");
        // 3 << 20 is 3,145,728 bytes of 's', rewritten on each pass so the second case starts from
        // a whole file again.
        song.replaceWithText (std::string (3 << 20, 's'));
        previous.replaceWithText ("the previous backup");

        RecordingProgress progress;
        // The last argument opens each source; only Song.wav gets the faulty stream, and the
        // database is read normally.
        EXPECT_FALSE (writeBackupArchive (previous.getFullPathName(),
                                          {dbFile.getFullPathName(), song.getFullPathName()},
                                          {BackupNames::databaseEntry, "KesBackup/MediaFiles/Live/Song.wav"}, progress,
                                          [&] (const juce::File& source) -> std::unique_ptr<juce::InputStream>
                                          {
                                              if (source == song)
                                                  return std::make_unique<FaultyFileStream> (source, shrinks);
                                              return std::make_unique<juce::FileInputStream> (source);
                                          }));

        EXPECT_EQ (readBytes (previous), "the previous backup");
        // The previous archive is the only file in the folder: nothing was left beside it.
        EXPECT_EQ (backups.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    }
}

// "Backup finished" may be the last thing the user sees before the power goes or the stick is
// pulled: the new archive is on the disk before it takes the previous one's place, and its new
// name is on the disk before the backup reports success. Either archive is then whole.
TEST_F (BackupArchiveTest, TheNewArchiveIsOnTheDiskBeforeItReplacesThePreviousOneAndItsNameAfter)
{
    addTrack ("Intro", "Live/Intro.wav", "intro");
    // The first backup creates show.kxq, so the recorded second backup has to replace it.
    const auto archive = backUp();

    SyncRecorder recorder;
    // backUp answers the confirmation itself; this extra answer is consumed by the overwrite
    // question.
    dialogs.answerOkCancel (true); // "Overwrite?"
    backUp();

    const auto events = recorder.events();
    // The index of the rename whose target is the archive's path; an index equal to the number of
    // events means no such rename was recorded.
    const auto replacing = recorder.renameOnto (archive.getFullPathName());
    ASSERT_LT (replacing, events.size()) << "the archive never took its name by a rename";
    // The file renamed onto the archive must have been synced at some point before that rename.
    EXPECT_TRUE (recorder.syncedBetween (events[replacing].path, 0, replacing)) << "the archive was not on the disk";
    // The backups folder must be synced after the rename, so the new name itself reaches the disk.
    EXPECT_TRUE (recorder.syncedBetween (backups.getFullPathName(), replacing + 1, events.size()))
        << "its name was not on the disk";
}
