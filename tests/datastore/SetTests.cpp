/*
 * Tests SetModel, which keeps a set and its ordered songs as SetElements rows with a PlayOrder,
 * against a fresh library database. The fixture makes one track with five light shows and one set,
 * "Tour". Tests seed songs either by raw SQL or through insertElement, then read them back with
 * running(). That helper renders each element in getElements() order as "name:PlayOrder", so order
 * and numbering are checked in one comparison. The cases cover renumbering on insertion, stored
 * flags and colour, undo of an insert or a delete, copying a whole set or only its songs, a copy
 * refused by a trigger, and names stored as typed.
 */
#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"

namespace
{
class SetTest : public LibraryFixture
{
protected:
    // Every test starts from an empty library. Light show ids are kept by name in lightShows, so
    // cases can say "X" or "New" instead of a numeric id.
    void SetUp() override
    {
        openFreshLibrary();
        const int track = addTrack ("Opener");
        for (auto* name : {"X", "Y", "Z", "W", "New"})
        {
            LightShowModel show;
            show.create (track, name, "", "", 120.0f);
            lightShows[name] = show.getId();
        }
        tour.create ("Tour", "2025");
    }

    // The show's songs in play order as "light show name:PlayOrder".
    std::vector<std::string> running (const SetModel& set) const
    {
        std::vector<std::string> result;
        for (auto& song : set.getElements())
            result.push_back (LightShowModel (song.getInt ("LightShowID")).getString ("Name").toStdString() + ":" +
                              std::to_string (song.getInt ("PlayOrder")));
        return result;
    }

    // Writes the row straight to SetElements with the PlayOrder given, bypassing insertElement, so
    // a case can start from gaps or repeated orders. The columns not named here take the table's
    // defaults.
    void addSongWithOrder (const char* lightShow, int order)
    {
        runSql (dbFile, "INSERT INTO SetElements(SetID, LightShowID, PlayOrder) VALUES(" +
                            std::to_string (tour.getId()) + ", " + std::to_string (lightShows[lightShow]) + ", " +
                            std::to_string (order) + ")");
    }

    KeDatabase& database() const { return *KeDatabase::getInstance(); }

    std::map<std::string, int> lightShows;
    SetModel tour;
};
} // namespace

TEST_F (SetTest, InsertingRenumbersTheSongsAroundTheNewOne)
{
    struct Case
    {
        std::vector<std::pair<const char*, int>> songs;
        int position;
        std::vector<std::string> expected;
    };

    // In the third case, orders 0,5,5,9 are compacted to 0..3 and New is placed at 4. In the
    // fourth case, position 10 on a three-song set is kept as 10, not pulled down to 3. An empty
    // set gives New:0.
    const std::vector<Case> cases{
        {{{"X", 0}, {"Y", 1}, {"Z", 2}}, 0, {"New:0", "X:1", "Y:2", "Z:3"}},
        {{{"X", 0}, {"Y", 1}, {"Z", 2}}, 2, {"X:0", "Y:1", "New:2", "Z:3"}},
        {{{"X", 0}, {"Y", 5}, {"Z", 5}, {"W", 9}}, 4, {"X:0", "Y:1", "Z:2", "W:3", "New:4"}},
        {{{"X", 0}, {"Y", 1}, {"Z", 2}}, 10, {"X:0", "Y:1", "Z:2", "New:10"}},
        {{}, 0, {"New:0"}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        // The set from SetUp is reused for every case, so its songs are cleared first or earlier
        // cases would pile up.
        runSql (dbFile, "DELETE FROM SetElements");
        for (auto& [name, order] : c.songs)
            addSongWithOrder (name, order);

        tour.insertElement (lightShows["New"], c.position, false, false, 0);
        EXPECT_EQ (running (tour), c.expected);
    }
}

TEST_F (SetTest, InsertedSongCarriesItsFlagsAndColourAndIsOneUndoStep)
{
    // Clearing the history means the single undo below can only reach the insert, not the creates
    // in SetUp.
    database().clearUndoHistory();
    tour.insertElement (lightShows["X"], 0, true, true, 3);
    // Note is left NULL, the two true flags are stored as 1, and colour 3 is stored as given.
    EXPECT_EQ (rows ("SELECT SetID, PlayOrder, Note, AutoStart, Loop, Colour FROM SetElements"),
               (Rows{{std::to_string (tour.getId()), "0", "NULL", "1", "1", "3"}}));
    // One undo removes the whole row, so the insert's writes form a single undo step.
    EXPECT_TRUE (database().undo());
    EXPECT_TRUE (rows ("SELECT * FROM SetElements").empty());
}

TEST_F (SetTest, DeletingASongLeavesAGapUntilTheNextInsertion)
{
    int position = 0;
    for (auto* name : {"X", "Y", "Z"})
        tour.insertElement (lightShows[name], position++, false, false, 0);

    // Deleting the middle song leaves X at 0 and Z at 2: nothing is renumbered on delete.
    tour.getElements()[1].deleteRow();
    EXPECT_EQ (running (tour), (std::vector<std::string>{"X:0", "Z:2"}));

    // The next insert compacts first, so Z moves from 2 to 1, and then New takes position 2.
    tour.insertElement (lightShows["New"], 2, false, false, 0);
    EXPECT_EQ (running (tour), (std::vector<std::string>{"X:0", "Z:1", "New:2"}));
}

// The set's Type of 1 must reach the copy along with each song's AutoStart, Loop and Colour, while
// notes on the set and on its songs are dropped.
TEST_F (SetTest, CopyOfAGridShowKeepsLayoutFlagsAndColoursButNotNotes)
{
    tour.setInt ("Type", 1);
    tour.insertElement (lightShows["X"], 0, true, false, 1);
    tour.insertElement (lightShows["Y"], 1, false, true, 4);
    // Position 7 on a two-song set is stored as 7, but the copy renumbers the songs to 0, 1, 2.
    tour.insertElement (lightShows["Z"], 7, true, true, 0);
    // The first row now has a Note and AutoStart 2. In the copy its Note is NULL and its AutoStart
    // reads 0, while the third row's AutoStart of 1 stays 1.
    runSql (dbFile, "UPDATE SetElements SET Note='remember', AutoStart=2 WHERE PlayOrder=0");

    SetModel copy;
    // Fills `copy` with a new Sets row named "Tour copy" in folder "Archive", built from the set
    // whose id is given.
    copy.copyAs (tour.getId(), "Tour copy", "Archive");

    EXPECT_EQ (rows ("SELECT Name, Folder, Type, Note FROM Sets WHERE SetID=" + std::to_string (copy.getId())),
               (Rows{{"Tour copy", "Archive", "1", "NULL"}}));
    EXPECT_EQ (running (copy), (std::vector<std::string>{"X:0", "Y:1", "Z:2"}));
    EXPECT_EQ (rows ("SELECT AutoStart, Loop, Colour, Note FROM SetElements WHERE SetID=" +
                     std::to_string (copy.getId()) + " ORDER BY PlayOrder"),
               (Rows{{"0", "0", "1", "NULL"}, {"0", "1", "4", "NULL"}, {"1", "1", "0", "NULL"}}));
}

TEST_F (SetTest, CopyingSongsReplacesThoseTheShowHad)
{
    SetModel other;
    other.create ("Other", "");
    other.insertElement (lightShows["W"], 0, false, false, 0);
    tour.insertElement (lightShows["X"], 0, false, false, 2);

    // The songs of the target set are replaced, not appended to: W is gone and only X remains, at
    // order 0.
    other.copyElementsFrom (tour);
    EXPECT_EQ (running (other), (std::vector<std::string>{"X:0"}));
}

TEST_F (SetTest, CopyWhoseShowCannotBeCreatedLeavesTheShowTheRecordNamedAlone)
{
    tour.insertElement (lightShows["X"], 0, false, false, 0);
    SetModel other;
    other.create ("Other", "");
    other.insertElement (lightShows["W"], 0, false, false, 0);
    // Any insert into Sets now aborts, so copyAs cannot create the new set row.
    runSql (dbFile, "CREATE TRIGGER RefuseShows BEFORE INSERT ON Sets BEGIN SELECT RAISE(ABORT, 'refused'); END");

    // `copy` starts as a copy of `other`. A failed copy that still wrote songs under copy's id
    // would therefore show up in other's running order.
    SetModel copy = other;
    copy.copyAs (tour.getId(), "Tour copy", "");

    EXPECT_EQ (copy.getId(), other.getId());
    EXPECT_EQ (running (other), (std::vector<std::string>{"W:0"}));
    // The failure is reported through one dialog, and other keeps its single song W.
    EXPECT_EQ (dialogs.shown().size(), 1u); // the refused INSERT
}

TEST_F (SetTest, DeletingAShowRemovesItsSongsAndUndoBringsBothBack)
{
    tour.insertElement (lightShows["X"], 0, true, false, 1);
    tour.insertElement (lightShows["Y"], 1, false, true, 2);
    // The two inserts are cleared from the history, so the undo below reverts only the delete.
    database().clearUndoHistory();
    const auto before = dumpLibrary();

    // Deleting the set removes both its Sets row and every SetElements row.
    tour.deleteSet();
    EXPECT_TRUE (rows ("SELECT * FROM Sets").empty());
    EXPECT_TRUE (rows ("SELECT * FROM SetElements").empty());

    EXPECT_TRUE (database().undo());
    // A single undo restores the library dump taken before the delete, songs included, without
    // showing any dialog.
    EXPECT_EQ (dumpLibrary(), before);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (SetTest, ShowNamesAndFoldersAreStoredAsTyped)
{
    SetModel set;
    // The backslash is stored as a forward slash, the apostrophes in both name and folder are
    // kept, and Type defaults to 0.
    set.create ("Rock'n'Roll \\ Live", "It's");
    EXPECT_EQ (rows ("SELECT Name, Folder, Type FROM Sets WHERE SetID=" + std::to_string (set.getId())),
               (Rows{{"Rock'n'Roll / Live", "It's", "0"}}));
}
