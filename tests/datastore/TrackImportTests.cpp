/*
 * Tests importing audio files into the library's media folder. It covers importAudioFile for one
 * file, importAudioFileBatch for several, AudioFileModel::importFile for seeding earlier tracks,
 * and ImportRun's cleanup after a killed import. A source is copied to the media path made of its
 * own folder name and file name, so Old/Live Set/intro.wav and Music/Live Set/intro.wav both land
 * at Live Set/intro.wav. An import that lands on an existing track asks before overwriting. A file
 * named "<name> click.<ext>" beside the source becomes that track's click track, a row whose
 * MainAudioFileID is the main track's id instead of 0.
 */
#include "TrackFixture.h"
#include "datastore/AudioFileModel.h"
#include "datastore/DbObserver.h"
#include "datastore/ImportRun.h"
#include "datastore/KeDatabase.h"
#include "datastore/TrackImport.h"

namespace
{
// The tail of the overwrite question. The full message starts with a quote mark and the track's
// media path.
const juce::String overwriteQuestion =
    "' is already in your track library. Do you want to overwrite it?\n\n(You will need to edit the lightshows if "
    "the track's timing has changed)";

class TrackImportTest : public TrackFixture
{
protected:
    // MainAudioFileID is 0 for an ordinary track; for a click track it holds the id of its main
    // track.
    Rows tracks() const
    {
        return rows ("SELECT AudioFileID, Name, Path, MainAudioFileID FROM AudioFiles ORDER BY AudioFileID");
    }
};

struct RecordingObserver : DbObserver
{
    // Records "table:id" for every change notification; the third argument is ignored.
    void databaseChanged (const char* table, int id, int) override
    {
        seen.add (juce::String (table) + ":" + juce::String (id));
    }
    juce::StringArray seen;
};
} // namespace

TEST_F (TrackImportTest, ATrackAtTheSamePlaceAsksBeforeOverwritingAndOverwriteKeepsIdAndLightShows)
{
    AudioFileModel old;
    old.importFile (writeWav ("Old/Live Set/intro.wav", 0.25, 0.1f).getFullPathName());
    // The light show is added by raw SQL, so its survival shows that overwriting keeps the track's
    // id.
    runSql (dbFile, "INSERT INTO LightShows(AudioFileID, Name) VALUES(" + std::to_string (old.getId()) + ", 'Encore')");
    // A stale companion file beside the media file; the overwrite must remove it.
    mediaFile ("Live Set/intro.wav.luxan").replaceWithText ("stale overview");
    auto lightShowsBefore = rows ("SELECT * FROM LightShows");

    auto newer = writeWav ("Music/Live Set/intro.wav", 1.0, 0.3f);
    dialogs.answerOkCancel (true);
    importAudioFile (newer.getFullPathName());

    ASSERT_EQ (dialogs.shown().size(), 1u);
    auto& box = dialogs.shown()[0];
    EXPECT_EQ (box.kind, ScriptedDialogs::Kind::okCancel);
    EXPECT_EQ (box.icon, Dialogs::Icon::warning);
    EXPECT_EQ (box.title, "Overwrite existing audio track?");
    EXPECT_EQ (box.message, "'Live Set/intro.wav" + overwriteQuestion);
    EXPECT_EQ (box.buttons, juce::StringArray ({"Overwrite", "Cancel"}));

    // The row keeps its id, name and path, while its length, read through the old model below,
    // changes from 0.25 to 1.0 seconds.
    EXPECT_EQ (tracks(), (Rows{{std::to_string (old.getId()), "intro", "Live Set/intro.wav", "0"}}));
    EXPECT_EQ (rows ("SELECT * FROM LightShows"), lightShowsBefore);
    EXPECT_TRUE (mediaFile ("Live Set/intro.wav").hasIdenticalContentTo (newer));
    EXPECT_FALSE (mediaFile ("Live Set/intro.wav.luxan").exists());
    EXPECT_FLOAT_EQ (old.getFloat ("LengthSecs"), 1.0f);
}

TEST_F (TrackImportTest, CancelKeepsTheOldFileButStillAttachesTheClickFileBesideTheNewSource)
{
    AudioFileModel old;
    auto original = writeWav ("Old/Live Set/intro.wav", 0.25, 0.1f);
    old.importFile (original.getFullPathName());

    auto newer = writeWav ("Music/Live Set/intro.wav", 0.25, 0.3f);
    writeWav ("Music/Live Set/intro click.wav");
    // Answering Cancel keeps the old media file, yet the click file beside the new source is still
    // imported.
    dialogs.answerOkCancel (false);
    importAudioFile (newer.getFullPathName());

    EXPECT_TRUE (mediaFile ("Live Set/intro.wav").hasIdenticalContentTo (original));
    const auto oldId = std::to_string (old.getId());
    // The click row takes the next id and points at the old track, with its name and path taken
    // from the click file.
    EXPECT_EQ (tracks(), (Rows{{oldId, "intro", "Live Set/intro.wav", "0"},
                               {std::to_string (old.getId() + 1), "intro click", "Live Set/intro click.wav", oldId}}));
    EXPECT_EQ (old.getDisplayName(), "intro | CLICK");
}

TEST_F (TrackImportTest, AClickFileBesideTheSourceBecomesItsClickTrack)
{
    importAudioFile (writeWav ("Gig/Intro.wav").getFullPathName());
    // The click file is written only after the first import, so that import attaches nothing.
    writeWav ("Gig/Intro click.wav");

    EXPECT_EQ (tracks(), (Rows{{"1", "Intro", "Gig/Intro.wav", "0"}}));

    // Importing the same source again asks about the overwrite and then finds the click file. It
    // becomes row 2 with MainAudioFileID 1.
    importAudioFile (sources.getChildFile ("Gig/Intro.wav").getFullPathName());
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Overwrite existing audio track?"}));
    EXPECT_EQ (tracks(),
               (Rows{{"1", "Intro", "Gig/Intro.wav", "0"}, {"2", "Intro click", "Gig/Intro click.wav", "1"}}));
    // Each new row, the click track included, gets its own "Default lightshow".
    EXPECT_EQ (rows ("SELECT AudioFileID, Name FROM LightShows ORDER BY AudioFileID"),
               (Rows{{"1", "Default lightshow"}, {"2", "Default lightshow"}}));

    // Importing again neither adds a second click row nor a second file.
    importAudioFile (sources.getChildFile ("Gig/Intro.wav").getFullPathName());
    EXPECT_EQ (tracks().size(), 2u);
}

TEST_F (TrackImportTest, AnUnreadableClickFileIsIgnoredSilently)
{
    writeWav ("Gig/Intro.wav");
    // A click file that cannot be read as audio is skipped with no dialog, and the main track
    // imports alone.
    sources.getChildFile ("Gig/Intro click.wav").replaceWithText ("not audio");

    importAudioFile (sources.getChildFile ("Gig/Intro.wav").getFullPathName());

    EXPECT_EQ (tracks(), (Rows{{"1", "Intro", "Gig/Intro.wav", "0"}}));
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (TrackImportTest, AClickFileImportedOnItsOwnIsAnOrdinaryTrack)
{
    // Imported on its own, a click file has no main track, so its MainAudioFileID stays 0.
    importAudioFile (writeWav ("Gig/Intro click.wav").getFullPathName());

    EXPECT_EQ (tracks(), (Rows{{"1", "Intro click", "Gig/Intro click.wav", "0"}}));
}

TEST_F (TrackImportTest, AFailedImportAttachesNoClickTrack)
{
    writeWav ("Gig/Intro.wav");
    writeWav ("Gig/Intro click.wav");
    // Creating "inside" makes the media file's .luxan companion path a folder. That makes the
    // import fail with a "File Error" dialog, leaving neither track nor click row.
    mediaFile ("Gig/Intro.wav.luxan/inside").create();

    importAudioFile (sources.getChildFile ("Gig/Intro.wav").getFullPathName());

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"File Error"}));
    EXPECT_TRUE (tracks().empty());
}

TEST_F (TrackImportTest, ABatchWithXAndXClickImportsEachFileOnceInEitherOrder)
{
    // Both orders run in one test, so the rows, the copied media and the scripted dialogs are
    // reset before each run.
    for (bool clickFirst : {true, false})
    {
        SCOPED_TRACE (clickFirst ? "click file first" : "click file second");
        runSql (dbFile, "DELETE FROM AudioFiles");
        media.deleteRecursively();
        dialogs.clear();

        auto x = writeWav ("Gig/X.wav");
        auto xClick = writeWav ("Gig/X click.wav");
        importAudioFileBatch (clickFirst ? juce::StringArray{xClick.getFullPathName(), x.getFullPathName()}
                                         : juce::StringArray{x.getFullPathName(), xClick.getFullPathName()});

        EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
        // The third column compares MainAudioFileID with X's id, so 1 means "is X's click track"
        // whatever ids the rows got.
        auto all = rows ("SELECT Name, Path, MainAudioFileID = (SELECT AudioFileID FROM AudioFiles WHERE Name='X') "
                         "FROM AudioFiles ORDER BY Name");
        EXPECT_EQ (all, (Rows{{"X", "Gig/X.wav", "0"}, {"X click", "Gig/X click.wav", "1"}}));
    }
}

TEST_F (TrackImportTest, InABatchAClickFileWhoseTrackFailedIsImportedAsATrackOfItsOwn)
{
    auto x = writeWav ("Gig/X.wav");
    auto xClick = writeWav ("Gig/X click.wav");
    // Only X fails. Its click file then imports as an ordinary track, with MainAudioFileID 0 and
    // its content copied intact.
    mediaFile ("Gig/X.wav.luxan/inside").create();

    importAudioFileBatch ({x.getFullPathName(), xClick.getFullPathName()});

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"File Error"}));
    EXPECT_EQ (rows ("SELECT Name, Path, MainAudioFileID FROM AudioFiles"),
               (Rows{{"X click", "Gig/X click.wav", "0"}}));
    EXPECT_TRUE (mediaFile ("Gig/X click.wav").hasIdenticalContentTo (xClick));
}

TEST_F (TrackImportTest, AnOrdinaryTrackAtTheClickFilesPlaceBecomesTheClickTrackOnlyAfterTheOverwriteQuestion)
{
    for (bool overwrite : {false, true})
    {
        SCOPED_TRACE (overwrite ? "Overwrite" : "Cancel");
        runSql (dbFile, "DELETE FROM AudioFiles");
        media.deleteRecursively();
        dialogs.clear();

        auto ordinary = writeWav ("First/Gig/X click.wav", 0.25, 0.1f);
        // The first import stores "Gig/X click.wav" as an ordinary track. Importing X from
        // Second/Gig then finds a click file whose media path is already taken, and the one dialog
        // asks about that path.
        importAudioFile (ordinary.getFullPathName());
        auto click = writeWav ("Second/Gig/X click.wav", 0.5, 0.3f);
        dialogs.answerOkCancel (overwrite);
        importAudioFile (writeWav ("Second/Gig/X.wav").getFullPathName());

        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_EQ (dialogs.shown()[0].title, "Overwrite existing audio track?");
        EXPECT_EQ (dialogs.shown()[0].message, "'Gig/X click.wav" + overwriteQuestion);
        auto all = rows ("SELECT Name, Path, MainAudioFileID = (SELECT AudioFileID FROM AudioFiles WHERE Name='X') "
                         "FROM AudioFiles ORDER BY Name");
        // With Cancel, X imports but the old row stays ordinary and keeps the first file's
        // content. With Overwrite, that row becomes X's click track and its file is replaced.
        EXPECT_EQ (all, (Rows{{"X", "Gig/X.wav", "0"}, {"X click", "Gig/X click.wav", overwrite ? "1" : "0"}}));
        EXPECT_TRUE (mediaFile ("Gig/X click.wav").hasIdenticalContentTo (overwrite ? click : ordinary));
    }
}

TEST_F (TrackImportTest, ABatchIsOneImportFilesStepWithOneNotificationAndSkipsUnreadableFiles)
{
    RecordingObserver observer;
    // The observer is attached only around the batch, so it sees just the batch's notifications.
    KeDatabase::getInstance()->addObserver (&observer);

    auto text = sources.getChildFile ("Gig/notes.txt");
    text.replaceWithText ("not audio");
    // Windows Media has no reader here: such a file is skipped like any unreadable one.
    auto windowsMedia = sources.getChildFile ("Gig/D.wma");
    const juce::uint8 asfHeader[] = {0x30, 0x26, 0xb2, 0x75, 0x8e, 0x66, 0xcf, 0x11,
                                     0xa6, 0xd9, 0x00, 0xaa, 0x00, 0x62, 0xce, 0x6c};
    windowsMedia.replaceWithData (asfHeader, sizeof (asfHeader));
    importAudioFileBatch ({writeWav ("Gig/A.wav").getFullPathName(), text.getFullPathName(),
                           writeWav ("Gig/B.wav").getFullPathName(), windowsMedia.getFullPathName(),
                           writeWav ("Gig/C.wav").getFullPathName()});

    KeDatabase::getInstance()->removeObserver (&observer);

    EXPECT_EQ (rows ("SELECT Name FROM AudioFiles ORDER BY Name"), (Rows{{"A"}, {"B"}, {"C"}}));
    // The whole batch sends one notification for AudioFiles, carrying 3, the id of C, the last row
    // added to the fresh library.
    EXPECT_EQ (observer.seen, juce::StringArray ({"AudioFiles:3"}));
    EXPECT_TRUE (dialogs.shown().empty());

    // The undo log is the connection's own: the marker row first, the newest row last, both
    // carrying the description, and nothing else described in between.
    juce::StringArray descriptions;
    // Desc values of type code 5 are recorded as "NULL", so they can be told apart from described
    // rows and then removed.
    for (auto query = KeDatabase::getInstance()->execQuery ("SELECT Desc FROM UndoStack ORDER BY rowid");
         query.hasRow(); query.nextRow())
        descriptions.add (query.fieldDataType (0) == 5 ? "NULL" : juce::String (query.fieldText (0)));

    ASSERT_GT (descriptions.size(), 2);
    EXPECT_EQ (descriptions[0], "Import Files");
    EXPECT_EQ (descriptions[descriptions.size() - 1], "Import Files");
    descriptions.removeString ("NULL");
    // Apart from the undefined rows between them, only the two "Import Files" rows carry a
    // description.
    EXPECT_EQ (descriptions, juce::StringArray ({"Import Files", "Import Files"}));
}

TEST_F (TrackImportTest, OneUndoRemovesTheWholeBatchWithItsClickTracksAndLightShowsAndKeepsTheFiles)
{
    AudioFileModel earlier;
    // A track imported before the batch, which the undo must leave in place.
    earlier.importFile (writeWav ("Old/Earlier.wav").getFullPathName());
    const auto before = tracks();

    // With "B click.wav" beside B, the batch adds four rows: A, B, B's click track and C. Together
    // with Earlier that makes the five checked below.
    writeWav ("Gig/B click.wav");
    importAudioFileBatch ({writeWav ("Gig/A.wav").getFullPathName(), writeWav ("Gig/B.wav").getFullPathName(),
                           writeWav ("Gig/C.wav").getFullPathName()});
    ASSERT_EQ (tracks().size(), 5u);

    EXPECT_TRUE (KeDatabase::getInstance()->undo());

    EXPECT_EQ (tracks(), before);
    EXPECT_EQ (rows ("SELECT AudioFileID, Name FROM LightShows"),
               (Rows{{std::to_string (earlier.getId()), "Default lightshow"}}));
    // Undo removes the rows and light shows but leaves every copied file on disk, without showing
    // any dialog.
    for (auto name : {"Gig/A.wav", "Gig/B.wav", "Gig/B click.wav", "Gig/C.wav"})
        EXPECT_TRUE (mediaFile (name).existsAsFile()) << name;
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}

// The journal of an import that was killed lies in the media folder, where anything may be
// written: at the next start it removes a file it lists only when the file lies inside the
// media folder and no track names it, and every partial copy it lists.
TEST_F (TrackImportTest, AKilledImportsJournalRemovesOnlyUnnamedCopiesInsideTheMediaFolder)
{
    AudioFileModel kept;
    ASSERT_TRUE (kept.importFile (writeWav ("Gig/Kept.wav").getFullPathName()));
    ASSERT_TRUE (mediaFile ("Gig/Lost.wav").replaceWithText ("copied, never named"));
    ASSERT_TRUE (mediaFile ("Gig/.Lost.wav.partial").replaceWithText ("cut short"));
    ASSERT_TRUE (mediaFile ("New/.Half.wav.partial").create());
    const auto outside = media.getSiblingFile ("Outside");
    ASSERT_TRUE (outside.getChildFile ("x.wav").create());
    // "Linked" inside the media folder is a symbolic link to Outside, so "Linked/x.wav" resolves
    // to a file outside the media folder.
    ASSERT_TRUE (outside.createSymbolicLink (mediaFile ("Linked"), false));
    // The journal lists a named file (Kept), an unnamed copy (Lost), a copy that exists only as a
    // partial (Half), a path that climbs out through "..", and one that leaves through the link.
    mediaFile (".kestrune-import")
        .replaceWithText ("Gig/Kept.wav\nGig/Lost.wav\nNew/Half.wav\n../Outside/x.wav\nLinked/x.wav\n");

    ImportRun::removeCopiesOfAnUnfinishedImport();

    EXPECT_TRUE (mediaFile ("Gig/Kept.wav").existsAsFile());
    EXPECT_FALSE (mediaFile ("Gig/Lost.wav").exists());
    EXPECT_FALSE (mediaFile ("Gig/.Lost.wav.partial").exists());
    // Once its only partial copy is removed, the New folder itself is gone too.
    EXPECT_FALSE (mediaFile ("New").exists());
    EXPECT_TRUE (outside.getChildFile ("x.wav").existsAsFile());
    // The journal file is removed after it has been processed.
    EXPECT_FALSE (mediaFile (".kestrune-import").exists());
    EXPECT_EQ (rows ("SELECT Name FROM AudioFiles"), (Rows{{"Kept"}}));
}
