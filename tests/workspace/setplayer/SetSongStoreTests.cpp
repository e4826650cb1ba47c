// A show's songs read from the library and their order, colours and deletions written back.
#include "LibraryFixture.h"
#include "TrackFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"
#include "workspace/setplayer/SetSongStore.h"

#include <functional>

namespace
{
// A fresh library holding one show, "Friday", with three songs, each a track with its own light
// show; the tests treat ids[i] as the song at place i.
class SetSongStoreTest : public LibraryFixture
{
protected:
    // The library is opened before any model call. The undo history is cleared last, so the
    // setup's inserts are not undo steps and an undo in a test reverts only what that test did.
    void SetUp() override
    {
        openFreshLibrary();
        // Counts up as each song is inserted, giving the songs play orders 0, 1 and 2.
        int place = 0;
        show.create ("Friday", "Club");
        for (const auto& [track, lightShow] : {std::pair{"Opener", "Default lightshow"},
                                               {"Ballad", "Acoustic"},
                                               std::pair{"Closer", "Default lightshow"}})
        {
            const int trackId = addTrack (track);
            // Stores a length of 200 s so that the songs have a length without any file being
            // measured.
            runSql (dbFile, "UPDATE AudioFiles SET LengthSecs=200 WHERE AudioFileID=" + std::to_string (trackId));
            LightShowModel lights;
            lights.create (trackId, lightShow, "", "", 120.0f);
            show.insertElement (lights.getId(), place++, false, false, 0);
        }
        // Collected in the order getElements returns them; the tests rely on that being play
        // order.
        for (const auto& row : show.getElements())
            ids.push_back (row.getId());
        // Without this, the UndoStack check in the delete test would also see the steps taken
        // during setup.
        KeDatabase::getInstance()->clearUndoHistory();
    }

    // Sorted by PlayOrder and then by id, so the rows come out in a fixed order even if two songs
    // share a place, and any gap left in the numbering shows up.
    Rows order() const
    {
        return rows ("SELECT SetElementID, PlayOrder, Colour FROM SetElements ORDER BY PlayOrder, SetElementID");
    }

    SetModel show;
    std::vector<int> ids;
};
} // namespace

TEST_F (SetSongStoreTest, SongsAreReadInPlayOrderWithTheirNamesTrimmedLengthsAndFlags)
{
    // Trims of 10 s at the start and 5 s at the end on the Ballad's light show give 200 − 10 − 5 =
    // 185 s, the length checked below.
    runSql (dbFile, "UPDATE LightShows SET TrimStart=10, TrimEnd=5 WHERE Name='Acoustic'");
    // Only the middle song gets flags and a colour, so song 0 shows what an untouched song reads
    // as.
    runSql (dbFile,
            "UPDATE SetElements SET AutoStart=1, Loop=1, Colour=3 WHERE SetElementID=" + std::to_string (ids[1]));

    const auto songs = SetSongStore::readSongs (show.getId());
    ASSERT_EQ (songs.size(), 3u);
    EXPECT_EQ (songs[0].displayName, "Opener");
    EXPECT_EQ (songs[1].displayName, "Ballad (Acoustic)");
    EXPECT_EQ (songs[1].folder, "Folder");
    EXPECT_DOUBLE_EQ (songs[0].length, 200.0);
    EXPECT_DOUBLE_EQ (songs[1].length, 185.0);
    EXPECT_TRUE (songs[1].autoStart && songs[1].loop);
    EXPECT_FALSE (songs[0].autoStart || songs[0].loop);
    EXPECT_EQ (songs[1].colour, 3);
    // None of these tracks has a click track, so the path stays empty.
    EXPECT_TRUE (songs[0].clickPath.isEmpty());
}

TEST_F (SetSongStoreTest, DeletingSongsIsOneUndoableStepAndTheRestKeepTheirOrder)
{
    auto songs = SetSongStore::readSongs (show.getId());
    // A snapshot of the whole library, taken to compare against after the undo.
    const auto before = dumpLibrary();

    // Deletes the first song and passes the two remaining songs in their order. Their play orders
    // are written as 0 and 1, which closes the gap at place 0.
    SetSongStore::deleteSongs ({ids[0]}, {songs[1], songs[2]});
    EXPECT_EQ (order(), (Rows{{std::to_string (ids[1]), "0", "0"}, {std::to_string (ids[2]), "1", "0"}}));
    // A single distinct description means the deletion and the renumbering were recorded as one
    // undo step.
    EXPECT_EQ (programRows ("SELECT DISTINCT Desc FROM UndoStack WHERE Desc IS NOT NULL"),
               (Rows{{"Delete Songs From Set"}}));

    // One undo has to bring back the deleted row and the old play orders, leaving the library
    // exactly as it was.
    ASSERT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_EQ (dumpLibrary(), before);
}

// Grid mode is off for a new show. Turning it on writes 1 into Sets.Type, which is the only show
// row.
TEST_F (SetSongStoreTest, GridModeIsTheShowsType)
{
    EXPECT_FALSE (SetSongStore::readGridMode (show.getId()));
    SetSongStore::setGridMode (show.getId(), true);
    EXPECT_EQ (rows ("SELECT Type FROM Sets"), (Rows{{"1"}}));
    EXPECT_TRUE (SetSongStore::readGridMode (show.getId()));
}

namespace
{
// Every field a song is read with, one to a line, so that a difference names the field.
juce::String fieldsOf (const SetSong& s)
{
    // "%.17g" prints enough digits for a double to round-trip, so two values that differ in the
    // last bit still print differently.
    const auto number = [] (double v) { return juce::String::formatted ("%.17g", v); };
    return juce::StringArray{"element " + juce::String (s.setElementId),
                             "light show " + juce::String (s.lightShowId),
                             "track " + juce::String (s.audioFileId),
                             "name " + s.displayName,
                             "folder " + s.folder,
                             "audio " + s.audioPath,
                             "click " + s.clickPath,
                             "file there " + juce::String ((int)s.fileExists),
                             "missing " + juce::String ((int)s.missing),
                             "opening " + juce::String (s.libraryOpening),
                             "trims " + number (s.trimStart) + " " + number (s.trimEnd),
                             "length " + number (s.length),
                             "position " + number (s.position),
                             "auto-start " + juce::String ((int)s.autoStart),
                             "loop " + juce::String ((int)s.loop),
                             "order " + number (s.playOrder),
                             "colour " + juce::String (s.colour),
                             "flags " + juce::String ((int)s.selected) + juce::String ((int)s.loaded) +
                                 juce::String ((int)s.playing)}
        .joinIntoString ("\n");
}

// The fixture adds no rows of its own; the test below writes every row itself.
class SetSongStoreReadTest : public TrackFixture
{
};
} // namespace

// The show read in one query gives every song exactly as reading it alone does, for songs whole,
// damaged or gone in every way the library can hold them.
TEST_F (SetSongStoreReadTest, TheShowReadAtOnceGivesEachSongAsReadingItAloneDoes)
{
    // What a song read from the show should give: its SetElements id, the light show it resolves
    // to, its display name, the file name of its click track and its length.
    struct Case
    {
        const char* what;
        std::string rows; // the song is SetElements row `element`, show 1
        int element, lightShowId;
        juce::String displayName, clickFile;
        double length;
    };
    // Tracks without a file here have a stored length; the track never measured has a file.
    const Case cases[] = {
        {"a track with a click track, a named light show and its trims",
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(10, 'Ballad', 'Gig/Ballad.wav', 200);"
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs, MainAudioFileID) "
         "VALUES(11, 'Ballad click', 'Gig/Ballad click.wav', 200, 10);"
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID, TrimStart, TrimEnd) VALUES(10, 'Acoustic', 10, 10.25, "
         "4.5);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder, AutoStart, Loop, Colour) "
         "VALUES(1, 1, 10, 0, 1, 1, 3)",
         1, 10, "Ballad (Acoustic)", "Ballad click.wav", 185.25},
        {"a track never measured, measured from its file",
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(20, 'Opener', 'Gig/Opener.wav', 0);"
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID) VALUES(20, 'Default lightshow', 20);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(2, 1, 20, 1)",
         2, 20, "Opener", "", 2.0},
        {"two click tracks of one track: the one with the lower id",
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(30, 'Twice', 'Gig/Twice.wav', 100);"
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs, MainAudioFileID) "
         "VALUES(32, 'Later click', 'Gig/Later click.wav', 100, 30);"
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs, MainAudioFileID) "
         "VALUES(31, 'Earlier click', 'Gig/Earlier click.wav', 100, 30);"
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID) VALUES(30, 'Default lightshow', 30);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(3, 1, 30, 2)",
         3, 30, "Twice", "Earlier click.wav", 100.0},
        {"a trim beyond the track and one stored as text count as 0",
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(40, 'Short', 'Gig/Short.wav', 100);"
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID, TrimStart, TrimEnd) VALUES(40, 'Cut', 40, 150, 'x');"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(4, 1, 40, 3)",
         4, 40, "Short (Cut)", "", 100.0},
        {"a damaged length and no file: no length, trims kept within the longest track",
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(50, 'Damaged', 'Gig/Damaged.wav', -5);"
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID, TrimStart) VALUES(50, 'Default lightshow', 50, 30);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(5, 1, 50, 4)",
         5, 50, "Damaged", "", 0.0},
        {"a track in the media folder itself",
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(60, 'Root', '/Root.wav', 100);"
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID) VALUES(60, 'Default lightshow', 60);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(6, 1, 60, 5)",
         6, 60, "Root", "", 100.0},
        {"a path written on Windows",
         "INSERT INTO AudioFiles(AudioFileID, Name, Path, LengthSecs) VALUES(70, 'Win', 'Live Set\\Win.wav', 100);"
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID) VALUES(70, 'Default lightshow', 70);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(7, 1, 70, 6)",
         7, 70, "Win", "", 100.0},
        {"its light show gone",
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(8, 1, 999, 7)", 8, 999,
         "missing song", "", 0.0},
        {"its track gone: the light show's name is left",
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID) VALUES(90, 'Encore', 888);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(9, 1, 90, 8)",
         9, 90, "Encore", "", 0.0},
        {"its track gone and its light show unnamed",
         "INSERT INTO LightShows(LightShowID, Name, AudioFileID) VALUES(100, NULL, 889);"
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(10, 1, 100, 9)",
         10, 100, "missing song", "", 0.0},
        {"a light show id stored as a fraction: the light show its whole part names",
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(11, 1, 10.5, 10)", 11, 10,
         "Ballad (Acoustic)", "Ballad click.wav", 185.25},
        {"the same light show again, flags other than 1, a colour beyond the palette, a fractional place",
         "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder, AutoStart, Loop, Colour) "
         "VALUES(12, 1, 20, 10.5, 2, 0, 9)",
         12, 20, "Opener", "", 2.0},
    };

    // Show 2 holds a song with element 50. Reading show 1 must leave it out, which the size check
    // below verifies.
    runSql (dbFile, "INSERT INTO Sets(SetID, Name) VALUES(1, 'Friday'), (2, 'Other');"
                    "INSERT INTO AudioFiles(AudioFileID, Name, Path) VALUES(5, 'Elsewhere', 'Gig/Elsewhere.wav');"
                    "INSERT INTO LightShows(LightShowID, Name, AudioFileID) VALUES(5, 'Default lightshow', 5);"
                    "INSERT INTO SetElements(SetElementID, SetID, LightShowID, PlayOrder) VALUES(50, 2, 5, 0)");
    // The rows are inserted in case order. Later cases reuse light shows 10 and 20, which earlier
    // cases created.
    for (const auto& c : cases)
        runSql (dbFile, c.rows);
    // Writes 2 * 48000 samples at 48000 Hz, so the one track stored with a length of 0 measures as
    // 2 s.
    writeWavFile (mediaFile ("Gig/Opener.wav"), juce::AudioBuffer<float> (1, 2 * 48000), 48000);

    // Reading the whole show also writes the measured length back to the track, as the next check
    // confirms.
    const auto songs = SetSongStore::readSongs (1);
    EXPECT_EQ (rows ("SELECT LengthSecs FROM AudioFiles WHERE AudioFileID=20"), (Rows{{"2.0"}}))
        << "the track never measured is measured and stored by the read of the show";

    // There are twelve cases, so one more song would mean the song from show 2 had been read in.
    ASSERT_EQ (songs.size(), std::size (cases)) << "the songs of the show, not of another";
    for (size_t i = 0; i < songs.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        // Every field of the song read in one query must equal the same song read alone by its
        // element and light show. Case 11 stores 10.5 but is read alone as light show 10.
        EXPECT_EQ (fieldsOf (songs[i]), fieldsOf (SetSongStore::read (c.element, c.lightShowId)));
        EXPECT_EQ (songs[i].setElementId, c.element);
        EXPECT_EQ (songs[i].displayName, c.displayName);
        // Only the part after the last "/" is compared, so the media folder's path does not
        // matter; the result is empty when the song has no click track.
        EXPECT_EQ (songs[i].clickPath.fromLastOccurrenceOf ("/", false, false), c.clickFile);
        // In case one, 200 − 10.25 − 4.5 gives 185.25. In case four, both trims count as 0, so the
        // full 100 s. A missing light show or a missing track gives 0.
        EXPECT_DOUBLE_EQ (songs[i].length, c.length);
    }
}
