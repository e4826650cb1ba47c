/*
 * Tests for the track record against the database file and media folder of the shared track
 * fixture. Importing copies a source into the media folder under its source folder's name and adds
 * a row with a default light show. Failed imports show one numbered warning and leave no rows.
 * Deleting removes rows, files, cache files and emptied folders without adding an undo step.
 * Moving and locating rewrite the stored path only once the file is in place, and refuse names or
 * files that would leave the media folder or take another track's file. Each test checks the
 * database through `rows`, the files through `mediaFile` and what the user saw through the
 * scripted `dialogs`.
 */
#include "PrivateMounts.h"
#include "TrackFixture.h"
#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/MediaFolder.h"
#include "datastore/SetModel.h"
#include "settings/Settings.h"
#include <sys/mount.h>

namespace
{
// Appended to the text of every numbered error in the expected messages, so each test compares the
// whole message a warning box shows.
const juce::String report = "\n\nPlease report this issue to support@kestrune.example";

// Adds an import helper and a two-track scenario to the fixture that supplies the folders, the
// database file and the scripted dialogs.
class AudioFileModelTest : public TrackFixture
{
protected:
    // Expects the import to succeed and puts the source path in the failure message, so a loop
    // over many sources names the case that failed.
    AudioFileModel import (const juce::File& source)
    {
        AudioFileModel track;
        EXPECT_TRUE (track.importFile (source.getFullPathName())) << source.getFullPathName();
        return track;
    }

    // The five columns the tests compare; a track imported on its own has MainAudioFileID "0", as
    // the first test shows.
    Rows tracks() const { return rows ("SELECT AudioFileID, Name, Path, LengthSecs, MainAudioFileID FROM AudioFiles"); }

    // Two tracks whose default light shows are both songs of the show "Tour"; the second
    // light show has a cue. The undo history starts empty.
    void makeTwoTracksInAShow()
    {
        kept = import (writeWav ("Gig/Kept.wav"));
        gone = import (writeWav ("Gig/Gone.wav"));
        // Each import makes exactly one light show, so element 0 is the track's default one.
        keptShow = kept.getLightShows().at (0);
        goneShow = gone.getLightShows().at (0);
        // The cue lets the undo tests tell whether the deleted track's cues come back.
        goneShow.addCue ("Bank", "Blue", 1.0f, 0.0f, 0.5f, 0.5f);
        tour.create ("Tour", "");
        tour.insertElement (keptShow.getId(), 0, false, false, 0);
        tour.insertElement (goneShow.getId(), 1, false, false, 0);
        // Setup leaves no undo steps, so each `undo` in a test reaches only steps the test made
        // itself, and the last one fails.
        KeDatabase::getInstance()->clearUndoHistory();
    }

    AudioFileModel kept, gone;
    LightShowModel keptShow, goneShow;
    SetModel tour;
};
} // namespace

TEST_F (AudioFileModelTest, ImportCopiesTheFileAndAddsTheTrackWithItsDefaultLightShow)
{
    auto source = writeWav ("Live Set/intro.wav");
    auto track = import (source);

    ASSERT_GT (track.getId(), 0);
    const auto id = std::to_string (track.getId());
    // The name is the file name without its extension, the path is relative to the media folder
    // and keeps the source's folder, and the length is not yet measured.
    EXPECT_EQ (tracks(), (Rows{{id, "intro", "Live Set/intro.wav", "0.0", "0"}}));
    // The default light show has no show name or note and a tempo of 120.
    EXPECT_EQ (rows ("SELECT AudioFileID, Name, LuxanShowName, Note, Tempo FROM LightShows"),
               (Rows{{id, "Default lightshow", "", "", "120.0"}}));
    // The copy in the media folder is byte for byte the source.
    EXPECT_TRUE (mediaFile ("Live Set/intro.wav").hasIdenticalContentTo (source));
    EXPECT_EQ (track.getFullPath(), media.getFullPathName() + "/Live Set/intro.wav");
    EXPECT_EQ (track.getFolder(), "Live Set");
    EXPECT_TRUE (track.fileExists());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (AudioFileModelTest, APathWithBackslashesNamesTheFileInItsFolder)
{
    // A path stored with a backslash, written straight to the database.
    runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES('Outro', 'Live\\Outro.wav')");
    // The newest row's id, so the record is read from the row just inserted.
    AudioFileModel track (std::stoi (rows ("SELECT MAX(AudioFileID) FROM AudioFiles")[0][0]));

    // The backslash is read as a folder separator under the media folder.
    EXPECT_EQ (track.getFullPath(), media.getFullPathName() + "/Live/Outro.wav");
}

TEST_F (AudioFileModelTest, LightShowsOfATrackAreListed)
{
    auto track = import (writeWav ("Gig/Intro.wav"));
    LightShowModel encore;
    // A second light show of the same track, added after the default one.
    encore.create (track.getId(), "Encore", "Show A", "", 98.0f);

    juce::StringArray names;
    for (auto& lightShow : track.getLightShows())
        names.add (lightShow.getString ("Name"));

    EXPECT_EQ (names, juce::StringArray ({"Default lightshow", "Encore"}));
    // An id with no row lists no light shows rather than failing.
    EXPECT_TRUE (AudioFileModel (track.getId() + 1).getLightShows().empty());
}

TEST_F (AudioFileModelTest, PlacesFollowTheFolderNameAndFileNameOfTheSource)
{
    struct Case
    {
        const char* source;
        const char* path;
        const char* name;
        const char* folder;
    };

    // Only the last extension goes from the name ("My.Song.Live"); apostrophes survive into the
    // stored path; upper case is kept; a file named ".wav" keeps ".wav" as its name.
    for (auto c : {Case{"Live Set/My.Song.Live.wav", "Live Set/My.Song.Live.wav", "My.Song.Live", "Live Set"},
                   Case{"Rock'n'Roll/Don't Stop.wav", "Rock'n'Roll/Don't Stop.wav", "Don't Stop", "Rock'n'Roll"},
                   Case{"LIVE SET/Intro.WAV", "LIVE SET/Intro.WAV", "Intro", "LIVE SET"},
                   Case{"Live Set/.wav", "Live Set/.wav", ".wav", "Live Set"}})
    {
        auto track = import (writeWav (c.source));
        EXPECT_EQ (track.getString ("Path"), juce::String (c.path)) << c.source;
        EXPECT_EQ (track.getString ("Name"), juce::String (c.name)) << c.source;
        EXPECT_EQ (track.getFolder(), juce::String (c.folder)) << c.source;
        EXPECT_TRUE (mediaFile (c.path).existsAsFile()) << c.source;

        AudioFileModel found;
        // The source's full path lies outside the media folder, yet finds the track: the match is
        // made on folder and file name, as the drive-letter test below also shows.
        ASSERT_TRUE (found.findByPath (sources.getChildFile (c.source).getFullPathName())) << c.source;
        EXPECT_EQ (found.getId(), track.getId()) << c.source;
    }

    // Case matters: "Live Set/intro.wav" is not "LIVE SET/Intro.WAV".
    EXPECT_FALSE (AudioFileModel().findByPath ("/elsewhere/Live Set/intro.wav"));
}

TEST_F (AudioFileModelTest, AFileWithoutFolderLiesInTheMediaFolderItself)
{
    writeWav ("intro.wav");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // A bare file name is resolved against the working directory, which is restored before any
    // assertion can end the test early.
    sources.setAsCurrentWorkingDirectory();
    AudioFileModel track;
    const bool imported = track.importFile ("intro.wav");
    cwd.setAsCurrentWorkingDirectory();

    ASSERT_TRUE (imported);
    // A file with no folder is stored with a leading slash and an empty folder.
    EXPECT_EQ (track.getString ("Path"), "/intro.wav");
    EXPECT_EQ (track.getFolder(), "");
    EXPECT_TRUE (mediaFile ("intro.wav").existsAsFile());
    EXPECT_TRUE (track.fileExists());
}

TEST_F (AudioFileModelTest, FindByPathAcceptsEitherSeparator)
{
    auto track = import (writeWav ("Live Set/intro.wav"));

    AudioFileModel slashes, backslashes;
    // Both forms end in "Live Set/intro.wav", the stored path, so both find the track.
    ASSERT_TRUE (slashes.findByPath ("C:/Music/Live Set/intro.wav"));
    ASSERT_TRUE (backslashes.findByPath ("C:\\Music\\Live Set\\intro.wav"));
    EXPECT_EQ (slashes.getId(), track.getId());
    EXPECT_EQ (backslashes.getId(), track.getId());
}

TEST_F (AudioFileModelTest, EachNumberedCopyErrorAddsNothingToTheLibrary)
{
    struct Case
    {
        const char* number;
        std::function<juce::File()> arrange;
        const char* title;
        const char* text;
    };

    // Each case arranges one failure, returns the source to import, and names the exact title and
    // text the warning must show.
    const std::vector<Case> cases{
        {"2001",
         [this]
         {
             // A plain file stands where the media folder's parent should be, so the media folder
             // cannot be created beneath it.
             auto blocker = folder.getChildFile ("blocker");
             blocker.replaceWithText ("x");
             mediaFolderPath = blocker.getFullPathName() + "/Media/";
             return writeWav ("Set/a.wav");
         },
         "Kestrune Setlist : Fatal Error", "[#2001] Could not create Kestrune Setlist media folder."},
        {"2002",
         [this]
         {
             media.createDirectory();
             // A link to a missing target where the subfolder should be: the path exists as a name
             // but cannot become a folder.
             folder.getChildFile ("nowhere").createSymbolicLink (media.getChildFile ("Dangling"), true);
             return writeWav ("Dangling/a.wav");
         },
         "File Error", "[#2002] Could not create Kestrune Setlist media subfolder."},
        {"2003", [this] { return sources.getChildFile ("Set/missing.wav"); }, "File Error",
         "[#2003] Could not copy audio file into Kestrune Setlist media folder."},
        {"2004",
         [this]
         {
             // A folder with a file inside stands where the track's cache file goes, so the old
             // cache cannot be removed before the copy.
             media.getChildFile ("Set/b.wav.luxan/inside").create();
             return writeWav ("Set/b.wav");
         },
         "File Error", "[#2004] Could not remove old wave thumbnail file."},
    };

    for (auto& c : cases)
    {
        // Set again on every pass because the first case points it at a path beneath the blocking
        // file.
        mediaFolderPath = media.getFullPathName() + "/";
        auto source = c.arrange();
        // Cleared after arranging, so only dialogs of the import itself are counted.
        dialogs.clear();

        AudioFileModel track;
        EXPECT_FALSE (track.importFile (source.getFullPathName())) << c.number;
        EXPECT_EQ (track.getId(), 0) << c.number;

        ASSERT_EQ (dialogs.shown().size(), 1u) << c.number;
        EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning) << c.number;
        EXPECT_EQ (dialogs.shown()[0].title, juce::String (c.title)) << c.number;
        EXPECT_EQ (dialogs.shown()[0].message, c.text + report) << c.number;
        // A failed import leaves neither a track row nor a light show row behind.
        EXPECT_TRUE (tracks().empty()) << c.number;
        EXPECT_TRUE (rows ("SELECT * FROM LightShows").empty()) << c.number;
    }
}

TEST_F (AudioFileModelTest, DeletingATrackWithClickTrackRemovesRowsFilesCachesLightShowsAndTheEmptiedFolder)
{
    auto main = import (writeWav ("Gig/Intro.wav"));
    AudioFileModel click;
    // The click track's row points at its main track through MainAudioFileID; the main track's
    // display name then carries the click mark.
    click.importClickTrack (main.getId(), writeWav ("Gig/Intro click.wav").getFullPathName());
    ASSERT_GT (click.getId(), 0);
    EXPECT_EQ (click.getInt ("MainAudioFileID"), main.getId());
    EXPECT_EQ (main.getClickTrackId(), click.getId());
    EXPECT_EQ (main.getDisplayName(), "Intro | CLICK");
    EXPECT_EQ (click.getDisplayName(), "Intro click");

    // Cache files beside both tracks, so the deletion must remove caches too.
    mediaFile ("Gig/Intro.wav.luxan").replaceWithText ("overview");
    mediaFile ("Gig/Intro click.wav.luxan").replaceWithText ("overview");

    main.deleteTrack();

    EXPECT_TRUE (tracks().empty());
    EXPECT_TRUE (rows ("SELECT * FROM LightShows").empty());
    // The emptied "Gig" folder is removed while the media folder stays.
    EXPECT_FALSE (mediaFile ("Gig").exists());
    EXPECT_TRUE (media.isDirectory());
}

TEST_F (AudioFileModelTest, DeletingTheClickTrackRemovesTheClickMark)
{
    auto main = import (writeWav ("Gig/Intro.wav"));
    AudioFileModel click;
    click.importClickTrack (main.getId(), writeWav ("Gig/Intro click.wav").getFullPathName());

    // Removing the click track deletes its file and drops the mark, but keeps the main track's
    // file.
    main.deleteClickTrack();

    EXPECT_EQ (main.getDisplayName(), "Intro");
    EXPECT_TRUE (mediaFile ("Gig/Intro.wav").existsAsFile());
    EXPECT_FALSE (mediaFile ("Gig/Intro click.wav").exists());
}

TEST_F (AudioFileModelTest, AnUnboundRecordHasNoClickTrackAndDeletesNothing)
{
    import (writeWav ("Gig/Intro.wav"));
    const auto before = tracks();

    // A default-constructed record is bound to no row: it has no click track and its deletion
    // changes no row and no file.
    AudioFileModel unbound;
    EXPECT_EQ (unbound.getClickTrackId(), 0);
    unbound.deleteTrack();

    EXPECT_EQ (tracks(), before);
    EXPECT_TRUE (mediaFile ("Gig/Intro.wav").existsAsFile());
}

TEST_F (AudioFileModelTest, DeletingTheLastTrackInTheMediaFolderItselfRemovesTheMediaFolder)
{
    writeWav ("intro.wav");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    sources.setAsCurrentWorkingDirectory();
    AudioFileModel track;
    track.importFile ("intro.wav");
    cwd.setAsCurrentWorkingDirectory();

    track.deleteTrack();

    // Here the folder the deletion empties is the media folder itself, and it is removed.
    EXPECT_FALSE (media.exists());
    EXPECT_TRUE (tracks().empty());
}

TEST_F (AudioFileModelTest, DeletingATrackKeepsAFileThatAnotherTrackStillNames)
{
    auto first = import (writeWav ("Gig/Intro.wav"));
    // A second row naming the same file, so the file must outlive the first track's deletion.
    runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES('Intro again', 'Gig/Intro.wav')");

    first.deleteTrack();

    EXPECT_EQ (tracks().size(), 1u);
    EXPECT_TRUE (mediaFile ("Gig/Intro.wav").existsAsFile());
}

TEST_F (AudioFileModelTest, DeletingATrackWhosePathLeavesTheMediaFolderTouchesNoFile)
{
    auto outside = folder.getChildFile ("outside.wav");
    outside.replaceWithText ("not the library's");
    media.createDirectory();
    // A stored path that climbs out of the media folder: the row goes but the file outside it is
    // not deleted.
    runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES('outside', '../../outside.wav')");

    AudioFileModel (1).deleteTrack();

    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (tracks().empty());
}

TEST_F (AudioFileModelTest, DeletingATrackLeavesNothingToUndoAndTheStepBeforeStaysReachable)
{
    makeTwoTracksInAShow();
    auto* database = KeDatabase::getInstance();
    // A user step taken before the deletion.
    database->beginUndoableAction ("Edit Show Name");
    keptShow.setString ("Name", "Renamed");
    database->endUndoableAction();

    gone.deleteTrack();

    // The first undo takes back the rename: the deletion put nothing on the undo history and did
    // not hide the step before it.
    EXPECT_TRUE (database->undo());
    EXPECT_EQ (keptShow.getString ("Name"), "Default lightshow");
    EXPECT_EQ (rows ("SELECT Name FROM AudioFiles"), (Rows{{"Kept"}}));
    // The set keeps only the song of the remaining track; the deleted track's song is gone.
    EXPECT_EQ (rows ("SELECT LightShowID FROM SetElements"), (Rows{{std::to_string (keptShow.getId())}}));
    // Nothing older remains, since setup cleared the history.
    EXPECT_FALSE (database->undo());
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}

TEST_F (AudioFileModelTest, UndoOfAStepBeforeATrackDeletionBringsBackWhatTheDeletionDidNotTake)
{
    makeTwoTracksInAShow();
    auto* database = KeDatabase::getInstance();
    // Three steps in order: the cues go, the set goes, then the track goes, which adds no step.
    goneShow.deleteAllCues();
    tour.deleteSet();
    gone.deleteTrack();

    // The show comes back with the song of the track that is still there; the cues of the
    // deleted track's light show stay deleted.
    EXPECT_TRUE (database->undo());
    EXPECT_EQ (rows ("SELECT Name FROM Sets"), (Rows{{"Tour"}}));
    EXPECT_EQ (rows ("SELECT SetID, LightShowID FROM SetElements"),
               (Rows{{std::to_string (tour.getId()), std::to_string (keptShow.getId())}}));
    // The second undo takes back the cue deletion, yet the cues stay gone with their light show.
    EXPECT_TRUE (database->undo());
    EXPECT_TRUE (rows ("SELECT * FROM LuxanCues").empty());
    // The deleted track's light show does not return through an undo.
    EXPECT_TRUE (rows ("SELECT * FROM LightShows WHERE LightShowID=" + std::to_string (goneShow.getId())).empty());
    EXPECT_FALSE (database->undo());

    // Both undone steps are redone, so the set is deleted again.
    EXPECT_TRUE (database->redo());
    EXPECT_TRUE (database->redo());
    EXPECT_TRUE (rows ("SELECT * FROM Sets").empty());
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}

TEST_F (AudioFileModelTest, MovingATrackMovesFileAndCacheThenTheRowAndRemovesTheEmptiedFolder)
{
    auto track = import (writeWav ("Rock'n'Roll/Don't Stop.wav"));
    // A cache file beside the track, which the move must carry along.
    mediaFile ("Rock'n'Roll/Don't Stop.wav.luxan").replaceWithText ("overview");

    // A folder name with an ampersand and an apostrophe, which must reach both the file system and
    // the stored path intact.
    ASSERT_TRUE (track.moveToFolder ("Ballads & B'sides"));

    EXPECT_EQ (track.getString ("Path"), "Ballads & B'sides/Don't Stop.wav");
    EXPECT_TRUE (mediaFile ("Ballads & B'sides/Don't Stop.wav").existsAsFile());
    EXPECT_EQ (mediaFile ("Ballads & B'sides/Don't Stop.wav.luxan").loadFileAsString(), "overview");
    // The folder the move emptied is removed.
    EXPECT_FALSE (mediaFile ("Rock'n'Roll").exists());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (AudioFileModelTest, MovingIntoTheFolderItIsInChangesNothing)
{
    auto track = import (writeWav ("Gig/Intro.wav"));

    // A move into the current folder succeeds without touching the file or the path.
    EXPECT_TRUE (track.moveToFolder ("Gig"));
    EXPECT_EQ (track.getString ("Path"), "Gig/Intro.wav");
    EXPECT_TRUE (mediaFile ("Gig/Intro.wav").existsAsFile());
}

TEST_F (AudioFileModelTest, FolderNamesThatWouldLeaveTheMediaFolderAreRefused)
{
    auto track = import (writeWav ("Gig/Intro.wav"));

    // Parent, escaping relative, absolute, nested, backslashed and current-folder names: each gets
    // the same refusal and leaves path and file as they were.
    for (auto name : {"..", "../Escaped", "/tmp", "a/b", "Gig\\Sub", "."})
    {
        dialogs.clear();
        EXPECT_FALSE (track.moveToFolder (name)) << name;

        ASSERT_EQ (dialogs.shown().size(), 1u) << name;
        EXPECT_EQ (dialogs.shown()[0].title, "Invalid folder name");
        EXPECT_EQ (dialogs.shown()[0].message,
                   "'" + juce::String (name) +
                       "' cannot be used as a folder of the Kestrune Setlist media folder.\n\nA folder name cannot "
                       "contain '/' or '\\' and cannot be '.' or '..'.");
        EXPECT_EQ (track.getString ("Path"), "Gig/Intro.wav") << name;
        EXPECT_TRUE (mediaFile ("Gig/Intro.wav").existsAsFile()) << name;
    }

    juce::Array<juce::File> found;
    folder.findChildFiles (found, juce::File::findFiles, true, "Intro.wav");
    // Only the source and its one media copy exist, so no refused move left a stray file anywhere
    // under the test folder.
    EXPECT_EQ (found.size(), 2) << "the source and its one media copy";
}

TEST_F (AudioFileModelTest, MovingOntoAnExistingFileIsRefusedAndChangesNothing)
{
    // Different levels give the two files different contents, so the identical-content check below
    // tells which file lies in "Old".
    auto track = import (writeWav ("Gig/Intro.wav", 0.25, 0.1f));
    auto other = writeWav ("Old/Intro.wav", 0.25, 0.2f);
    import (other);

    EXPECT_FALSE (track.moveToFolder ("Old"));

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "File Error");
    EXPECT_EQ (dialogs.shown()[0].message,
               "Could not move 'Intro.wav' into 'Old': a file of that name is already there.");
    EXPECT_EQ (track.getString ("Path"), "Gig/Intro.wav");
    // The file already in "Old" is the other track's, untouched.
    EXPECT_TRUE (mediaFile ("Old/Intro.wav").hasIdenticalContentTo (other));
    EXPECT_TRUE (mediaFile ("Gig/Intro.wav").existsAsFile());
}

TEST_F (AudioFileModelTest, AFailedMoveChangesNothingAndSaysSo)
{
    auto track = import (writeWav ("Gig/Intro.wav"));
    // A dangling link where the new folder should be cannot become a folder.
    folder.getChildFile ("nowhere").createSymbolicLink (media.getChildFile ("Broken"), true);

    EXPECT_FALSE (track.moveToFolder ("Broken"));

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "File Error");
    // A failure with no known cause gets the message without a reason.
    EXPECT_EQ (dialogs.shown()[0].message, "Could not move 'Intro.wav' into 'Broken'.");
    EXPECT_EQ (track.getString ("Path"), "Gig/Intro.wav");
    EXPECT_TRUE (mediaFile ("Gig/Intro.wav").existsAsFile());
}

// A file that another track also names is copied, not moved; on a drive too full for a whole
// copy the move fails and the track keeps its whole file.
TEST_F (AudioFileModelTest, MovingASharedFileOntoADriveTooFullForAWholeCopyFailsAndKeepsTheTrack)
{
    PrivateMounts mounts;
    // The test needs to mount drives and is skipped with the reason when it cannot.
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    ASSERT_TRUE (media.createDirectory());
    // The media folder becomes a 1 MiB memory drive.
    mounts.mountMemory (media, "size=1m");
    auto track = import (writeWav ("Gig/Intro.wav", 2.0));
    runSql (dbFile, "INSERT INTO AudioFiles (Name, Path) VALUES ('Intro again', 'Gig/Intro.wav')");
    const auto file = mediaFile ("Gig/Intro.wav");
    // A filler file sized from half the track's file, which the test relies on to leave too little
    // room for a second whole copy.
    PrivateMounts::fillDrive (media.getChildFile ("filler"), (size_t)file.getSize() / 2);

    EXPECT_FALSE (track.moveToFolder ("Old"));

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].message, "Could not move 'Intro.wav' into 'Old'.");
    EXPECT_EQ (track.getString ("Path"), "Gig/Intro.wav");
    // If a partial copy is left, the message gives its size beside the whole file's.
    EXPECT_FALSE (mediaFile ("Old/Intro.wav").exists())
        << "a copy of " << mediaFile ("Old/Intro.wav").getSize() << " of " << file.getSize() << " bytes";
}

// A folder of the media folder that is another drive, too full for the file: the move, which
// there is a copy, fails, and the track keeps its one whole file.
TEST_F (AudioFileModelTest, MovingOntoAnotherDriveTooFullForTheWholeFileFailsAndKeepsTheFile)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    const auto drive = folder.getChildFile ("Drive");
    ASSERT_TRUE (drive.createDirectory());
    // A separate 1 MiB memory drive, reached from the media folder as "Old" through the link
    // below, so the move there is a copy between drives.
    mounts.mountMemory (drive, "size=1m");
    auto track = import (writeWav ("Gig/Intro.wav", 2.0));
    const auto file = mediaFile ("Gig/Intro.wav");
    juce::MemoryBlock original, now;
    ASSERT_TRUE (file.loadFileAsData (original));
    ASSERT_TRUE (drive.createSymbolicLink (mediaFile ("Old"), false));
    PrivateMounts::fillDrive (drive.getChildFile ("filler"), (size_t)file.getSize() / 2);

    EXPECT_FALSE (track.moveToFolder ("Old"));

    EXPECT_EQ (track.getString ("Path"), "Gig/Intro.wav");
    // The original is byte for byte what it was before the failed move.
    EXPECT_TRUE (file.loadFileAsData (now) && now == original) << "a file of " << file.getSize() << " bytes";
    // No partial copy is left on the other drive.
    EXPECT_FALSE (drive.getChildFile ("Intro.wav").exists());
}

// A move into a folder that is another drive is a copy: the original goes once the copy is
// whole, and when the original cannot be deleted (its drive read-only) the copy goes instead and
// the move fails. One whole file is left either way.
TEST_F (AudioFileModelTest, AMoveOntoAnotherDriveLeavesExactlyOneWholeFile)
{
    PrivateMounts mounts;
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;

    ASSERT_TRUE (mediaFile ("Away").createDirectory());
    // "Away" is its own 4 MiB memory drive, so every move into it crosses drives.
    mounts.mountMemory (mediaFile ("Away"), "size=4m");

    struct Case
    {
        const char* path;
        bool originalDeletable;
    };
    // The first case can delete its original; the second cannot, because its folder is made a
    // read-only drive.
    for (auto c : {Case{"Gig/Intro.wav", true}, Case{"Set/Outro.wav", false}})
    {
        SCOPED_TRACE (c.path);
        auto track = import (writeWav (c.path, 1.0));
        const auto file = mediaFile (c.path);
        juce::MemoryBlock original, now;
        ASSERT_TRUE (file.loadFileAsData (original));
        if (!c.originalDeletable)
        {
            // Mounting over the file's folder hides the imported file, so it is written again onto
            // the new drive before that drive is made read-only.
            mounts.mountMemory (file.getParentDirectory(), "size=4m");
            ASSERT_TRUE (file.replaceWithData (original.getData(), original.getSize()));
            mounts.mountMemory (file.getParentDirectory(), "size=4m", MS_REMOUNT | MS_RDONLY);
        }
        const auto moved = mediaFile ("Away").getChildFile (file.getFileName());

        EXPECT_EQ (track.moveToFolder ("Away"), c.originalDeletable);

        // On success the copy in "Away" must be whole and the original gone; on failure the
        // reverse.
        const auto& kept = c.originalDeletable ? moved : file;
        const auto& gone = c.originalDeletable ? file : moved;
        EXPECT_TRUE (kept.loadFileAsData (now) && now == original) << kept.getFullPathName();
        EXPECT_FALSE (gone.exists()) << gone.getFullPathName();
        // The stored path changes only when the move succeeded.
        EXPECT_EQ (track.getString ("Path"),
                   c.originalDeletable ? "Away/" + file.getFileName() : juce::String (c.path));
    }
}

TEST_F (AudioFileModelTest, LocatingAMissingFileRefusesAnotherNameWithItsExactText)
{
    auto track = import (writeWav ("Live Set/Song.wav"));
    mediaFile ("Live Set/Song.wav").deleteFile();
    auto wrongCase = writeWav ("Elsewhere/Song.WAV");
    // The file chooser will return this file, whose name differs from the missing one only in
    // case.
    dialogs.answerChooser ({wrongCase});

    EXPECT_FALSE (track.locateMissingFile());

    // An info box, then the chooser, then the refusal, in that order.
    ASSERT_EQ (dialogs.shown().size(), 3u);
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::info);
    EXPECT_EQ (dialogs.shown()[0].title, "Audio file not found in Kestrune Setlist media folder");
    EXPECT_EQ (dialogs.shown()[0].message, "File 'Song.wav' not found - please locate it in the next window...");
    EXPECT_EQ (dialogs.shown()[1].kind, ScriptedDialogs::Kind::fileChooser);
    EXPECT_EQ (dialogs.shown()[1].title, "Locate Song.wav");
    EXPECT_EQ (dialogs.shown()[2].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[2].title, "Audio file not found");
    EXPECT_EQ (dialogs.shown()[2].message, "Could not find 'Song.wav' in your chosen location.");
    EXPECT_EQ (track.getString ("Path"), "Live Set/Song.wav");
}

TEST_F (AudioFileModelTest, LocatingCopiesThePickedFileIntoItsFolderAndRewritesThePath)
{
    // The missing file was in "Old Set"; the picked file lies in a folder named "Live Set".
    auto track = import (writeWav ("Old Set/intro.wav"));
    mediaFile ("Old Set/intro.wav").deleteFile();
    auto picked = writeWav ("Backup/Live Set/intro.wav");
    dialogs.answerChooser ({picked});

    EXPECT_TRUE (track.locateMissingFile());

    // The picked file's own folder name becomes the track's folder.
    EXPECT_EQ (track.getString ("Path"), "Live Set/intro.wav");
    EXPECT_TRUE (mediaFile ("Live Set/intro.wav").hasIdenticalContentTo (picked));
    EXPECT_TRUE (track.fileExists());
}

TEST_F (AudioFileModelTest, LocatingOntoAnotherTracksFileIsRefusedAndLeavesThatFile)
{
    auto missing = import (writeWav ("Old Set/intro.wav", 0.25, 0.1f));
    mediaFile ("Old Set/intro.wav").deleteFile();
    auto othersSource = writeWav ("Live Set/intro.wav", 0.25, 0.2f);
    import (othersSource);
    // The picked file would land on the file another track uses.
    dialogs.answerChooser ({writeWav ("Backup/Live Set/intro.wav", 0.25, 0.3f)});

    EXPECT_FALSE (missing.locateMissingFile());

    EXPECT_EQ (dialogs.titles().joinIntoString ("|"),
               "Audio file not found in Kestrune Setlist media folder|Locate intro.wav|File Error");
    EXPECT_EQ (dialogs.shown()[2].message,
               "Could not copy 'intro.wav' into 'Live Set': another track of the library uses the file of that name "
               "there.");
    // That other track's file is unchanged.
    EXPECT_TRUE (mediaFile ("Live Set/intro.wav").hasIdenticalContentTo (othersSource));
    EXPECT_EQ (missing.getString ("Path"), "Old Set/intro.wav");
}

TEST_F (AudioFileModelTest, LocatingReportsFailureWhenTheCopyFailed)
{
    auto track = import (writeWav ("Live Set/intro.wav"));
    mediaFile ("Live Set/intro.wav").deleteFile();
    auto picked = writeWav ("Backup/Live Set/intro.wav");
    // A folder where the cache file goes makes the copy fail with the same numbered error as at
    // import.
    mediaFile ("Live Set/intro.wav.luxan/inside").create();
    dialogs.answerChooser ({picked});

    EXPECT_FALSE (track.locateMissingFile());
    EXPECT_EQ (dialogs.titles().joinIntoString ("|"),
               "Audio file not found in Kestrune Setlist media folder|Locate intro.wav|File Error");
    EXPECT_EQ (dialogs.shown()[2].message, "[#2004] Could not remove old wave thumbnail file." + report);
    EXPECT_EQ (track.getString ("Path"), "Live Set/intro.wav");
}

TEST_F (AudioFileModelTest, ListingLightShowsEndsWithABoxWhenARowFails)
{
    auto track = import (writeWav ("Gig/Intro.wav"));

    // A view of the program's own connection stands in for the table; its second row fails.
    KeDatabase::getInstance()->execDML ("CREATE TEMP VIEW LightShows AS SELECT abs(v) AS LightShowID, " +
                                        juce::String (track.getId()) +
                                        " AS AudioFileID FROM (SELECT 7 AS v UNION ALL SELECT -9223372036854775808)");

    std::vector<LightShowModel> lightShows;
    // The failure does not throw out of the listing: the row read before it is kept and the error
    // is shown as a box.
    EXPECT_NO_THROW (lightShows = track.getLightShows());

    ASSERT_EQ (lightShows.size(), 1u);
    EXPECT_EQ (lightShows[0].getId(), 7);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("SQLITE_ERROR"));
}

TEST_F (AudioFileModelTest, LengthIsReadFromTheFileAndAnUnreadableFileLeavesItUnknown)
{
    auto track = import (writeWav ("Gig/Intro.wav", 1.5));

    // Measures the length from the audio and stores it: 1.5 seconds as written.
    track.ensureLengthSecs();
    EXPECT_FLOAT_EQ (track.getFloat ("LengthSecs"), 1.5f);

    auto notAudio = sources.getChildFile ("Gig/notes.wav");
    notAudio.replaceWithText ("text");
    // A text file named like audio is still copied in, but no length can be read from it.
    auto broken = import (notAudio);
    // The unknown length is reported and stored as 0.
    EXPECT_EQ (broken.updateLengthSecs(), 0.0f);
    EXPECT_EQ (broken.getFloat ("LengthSecs"), 0.0f);
}

// Reading a show measures each track whose length is not known yet. Each undo, with the show
// read again after it as the set player does, takes back the user's step before it: the
// songs, then the import. The lengths stay measured.
TEST_F (AudioFileModelTest, MeasuringATracksLengthIsNoStepForUndo)
{
    auto* database = KeDatabase::getInstance();
    tour.create ("Tour", "");
    // The set exists before the history starts, so the undos below never remove it.
    database->clearUndoHistory();

    // Both imports form one undoable step.
    database->beginUndoableAction ("Import Files");
    const auto intro = import (writeWav ("Gig/Intro.wav", 0.5));
    const auto outro = import (writeWav ("Gig/Outro.wav", 0.75));
    database->endUndoableAction();
    // Each insertion is its own step: the first undo takes back the outro's song, the second the
    // intro's.
    tour.insertElement (intro.getLightShows().at (0).getId(), 0, false, false, 0);
    tour.insertElement (outro.getLightShows().at (0).getId(), 1, false, false, 0);

    auto readTheShow = [&]
    {
        for (auto& song : tour.getElements())
            AudioFileModel (LightShowModel (song.getInt ("LightShowID")).getInt ("AudioFileID")).getLengthSecs();
    };
    readTheShow();
    EXPECT_EQ (rows ("SELECT Name, LengthSecs FROM AudioFiles ORDER BY Name"),
               (Rows{{"Intro", "0.5"}, {"Outro", "0.75"}}));

    // After the first undo only the intro's song remains, after the second no song, after the
    // third no track; wherever a track remains its length stays measured.
    const std::vector<Rows> afterEachUndo = {
        {{"Intro", "0.5"}, {"Outro", "0.75"}, {"song", std::to_string (intro.getId())}},
        {{"Intro", "0.5"}, {"Outro", "0.75"}},
        {},
    };
    for (auto& expected : afterEachUndo)
    {
        ASSERT_TRUE (database->undo());
        readTheShow();
        EXPECT_EQ (rows ("SELECT Name, LengthSecs FROM AudioFiles UNION ALL SELECT 'song', l.AudioFileID FROM "
                         "SetElements e JOIN LightShows l ON l.LightShowID = e.LightShowID ORDER BY 1"),
                   expected);
    }
    // The import was the oldest step, so nothing is left to undo.
    EXPECT_FALSE (database->undo());
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}
