/*
 * Checks which model operations tell DbObserver instances about a changed row, and with which
 * table, id and extra value. The fixture builds a track, a light show, a cue and a set before
 * registering its Recorder, so setup changes are never seen. Each test wraps one operation in
 * told, which clears the record, runs the operation and returns exactly what was reported.
 */
#include "LibraryFixture.h"

#include "datastore/DbObserver.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"

namespace
{
struct Recorder final : DbObserver
{
    // Records every call as "table:id:extra", keeping order and duplicates so a wrong count shows
    // in comparisons.
    void databaseChanged (const char* table, int id, int extra) override
    {
        seen.push_back (std::string (table) + ":" + std::to_string (id) + ":" + std::to_string (extra));
    }
    std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

class RecordNotificationTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        track = addTrack ("Opener");
        show.create (track, "Main", "", "", 120.0f);
        cue.create (show.getId(), 1.0f, 0, 0, 0, "B", "P");
        set.create ("Tour", "");
        KeDatabase::getInstance()->addObserver (&recorder);
    }

    // The recorder is a fixture member that is destroyed afterwards, so it must leave the
    // database's observers first.
    void TearDown() override { KeDatabase::getInstance()->removeObserver (&recorder); }

    // What one operation told the observers.
    Seen told (const std::function<void()>& operation)
    {
        recorder.seen.clear();
        operation();
        return recorder.seen;
    }

    static std::string row (const char* table, int id)
    {
        // Expected entry for one row, always with extra 0.
        return std::string (table) + ":" + std::to_string (id) + ":0";
    }

    int track = 0;
    LightShowModel show;
    LuxanCueModel cue;
    SetModel set;
    Recorder recorder;
};
} // namespace

TEST_F (RecordNotificationTest, CreatorsTellTheirNewRow)
{
    LightShowModel newShow;
    auto seen = told ([&] { newShow.create (track, "Second", "", "", 120.0f); });
    // Each creator reports exactly one notification, for its own new row.
    EXPECT_EQ (seen, Seen{row ("LightShows", newShow.getId())});

    LuxanCueModel newCue;
    seen = told ([&] { newCue.create (show.getId(), 2.0f, 0, 0, 0, "B", "P"); });
    EXPECT_EQ (seen, Seen{row ("LuxanCues", newCue.getId())});

    ShowMemoModel memo;
    seen = told ([&] { memo.create (show.getId(), 2.0f, "S", "M", 0, 0, 0, 4.0f); });
    EXPECT_EQ (seen, Seen{row ("ShowMemos", memo.getId())});

    SetModel newSet;
    seen = told ([&] { newSet.create ("Festival", ""); });
    EXPECT_EQ (seen, Seen{row ("Sets", newSet.getId())});
    EXPECT_NE (newSet.getId(), 0);
}

TEST_F (RecordNotificationTest, DeletionsCueEditsAndAddedCuesTellNobody)
{
    // None of these report anything, including deleting the whole set and the show.
    EXPECT_TRUE (told ([&] { cue.update (3.0, 1.0, 0, 0, "B", "Q"); }).empty());
    EXPECT_TRUE (told ([&] { show.addCue ("B", "P", 4.0f, 0, 0, 0); }).empty());
    EXPECT_TRUE (told ([&] { cue.deleteRow(); }).empty());
    EXPECT_TRUE (told ([&] { show.deleteAllCues(); }).empty());
    EXPECT_TRUE (told ([&] { set.deleteSet(); }).empty());
    EXPECT_TRUE (told ([&] { show.deleteShow(); }).empty());
}

TEST_F (RecordNotificationTest, ActionsTellTheirLatestChangeOnceAtTheirEnd)
{
    auto seen = told ([&] { show.addMemo ("A", "", 1.0f, 0, -1, -1, 4.0f); });
    // The memo action reports once, with the id of the memo it created, the last one in getMemos.
    EXPECT_EQ (seen, Seen{row ("ShowMemos", show.getMemos().back().getId())});

    seen = told ([&] { set.insertElement (show.getId(), 0, false, false, 0); });
    // Inserting into an empty set reports nothing.
    EXPECT_TRUE (seen.empty());

    const int first = set.getElements()[0].getId();
    seen = told ([&] { set.insertElement (show.getId(), 0, false, false, 0); });
    // A second insertion at position 0 reports the id of the element that was first before it, not
    // the new element.
    EXPECT_EQ (seen, Seen{row ("SetElements", first)});
}
