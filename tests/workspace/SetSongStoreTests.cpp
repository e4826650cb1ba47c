// A show's songs read from the library and their order, colours and deletions written back.
#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"
#include "workspace/SetSongStore.h"

namespace
{
class SetSongStoreTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        // The play order given to the three songs: Opener 0, Ballad 1, Closer 2.
        int place = 0;
        show.create ("Friday", "Club");
        for (const auto& [track, lightShow] : {std::pair{"Opener", "Default lightshow"},
                                               {"Ballad", "Acoustic"},
                                               std::pair{"Closer", "Default lightshow"}})
        {
            const int trackId = addTrack (track);
            // Every track lasts 200 s, so trims can be checked by plain subtraction.
            runSql (dbFile, "UPDATE AudioFiles SET LengthSecs=200 WHERE AudioFileID=" + std::to_string (trackId));
            LightShowModel lights;
            lights.create (trackId, lightShow, "", "", 120.0f);
            show.insertElement (lights.getId(), place++, false, false, 0);
        }
        for (const auto& row : show.getElements())
            ids.push_back (row.getId());
        // The setup's inserts are dropped from the undo history, so a later undo reverses only
        // what the test did.
        KeDatabase::getInstance()->clearUndoHistory();
    }

    Rows order() const
    {
        // Sorting by PlayOrder and then id keeps the row order fixed even if two rows share a
        // PlayOrder.
        return rows ("SELECT SetElementID, PlayOrder, Colour FROM SetElements ORDER BY PlayOrder, SetElementID");
    }

    SetModel show;
    std::vector<int> ids;
};
} // namespace

TEST_F (SetSongStoreTest, SongsAreReadInPlayOrderWithTheirNamesTrimmedLengthsAndFlags)
{
    runSql (dbFile, "UPDATE LightShows SET TrimStart=10, TrimEnd=5 WHERE Name='Acoustic'");
    runSql (dbFile,
            "UPDATE SetElements SET AutoStart=1, Loop=1, Colour=3 WHERE SetElementID=" + std::to_string (ids[1]));

    const auto songs = SetSongStore::readSongs (show.getId());
    ASSERT_EQ (songs.size(), 3u);
    EXPECT_EQ (songs[0].displayName, "Opener");
    // Only a light show not named "Default lightshow" adds its name in parentheses.
    EXPECT_EQ (songs[1].displayName, "Ballad (Acoustic)");
    EXPECT_EQ (songs[1].folder, "Folder");
    EXPECT_DOUBLE_EQ (songs[0].length, 200.0);
    // 200 s of track minus TrimStart 10 and TrimEnd 5 leaves 185 s.
    EXPECT_DOUBLE_EQ (songs[1].length, 185.0);
    EXPECT_TRUE (songs[1].autoStart && songs[1].loop);
    EXPECT_FALSE (songs[0].autoStart || songs[0].loop);
    EXPECT_EQ (songs[1].colour, 3);
    EXPECT_TRUE (songs[0].clickPath.isEmpty());
}

TEST_F (SetSongStoreTest, DeletingSongsIsOneUndoableStepAndTheRestKeepTheirOrder)
{
    auto songs = SetSongStore::readSongs (show.getId());
    const auto before = dumpLibrary();

    // Opener is deleted. Ballad and Closer are renumbered from 0, and their colours are written as
    // 0.
    SetSongStore::deleteSongs ({ids[0]}, {songs[1], songs[2]});
    EXPECT_EQ (order(), (Rows{{std::to_string (ids[1]), "0", "0"}, {std::to_string (ids[2]), "1", "0"}}));
    EXPECT_EQ (programRows ("SELECT DISTINCT Desc FROM UndoStack WHERE Desc IS NOT NULL"),
               (Rows{{"Delete Songs From Set"}}));

    // A single undo brings back the whole library dump, so the deletion and the renumbering formed
    // one step.
    ASSERT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_EQ (dumpLibrary(), before);
}

TEST_F (SetSongStoreTest, GridModeIsTheShowsType)
{
    EXPECT_FALSE (SetSongStore::readGridMode (show.getId()));
    SetSongStore::setGridMode (show.getId(), true);
    // Grid mode is stored as the set's Type, with 1 meaning grid.
    EXPECT_EQ (rows ("SELECT Type FROM Sets"), (Rows{{"1"}}));
    EXPECT_TRUE (SetSongStore::readGridMode (show.getId()));
}
