// Saving timeline objects back to their tables.
#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"

namespace
{
// Each test starts from a fresh library that holds one light show, "Show A", on a new track
// "Opener".
class TimelineSave : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        show.create (addTrack ("Opener"), "Main", "Show A", "", 120.0f);
        // Clearing the undo history after setup leaves UndoStack with only the steps a test makes,
        // so the DISTINCT Desc check can expect "Edit Memo" alone.
        KeDatabase::getInstance()->clearUndoHistory();
    }

    LightShowModel show;
};
} // namespace

TEST_F (TimelineSave, NewCueIsCreatedThenUpdatedAndKeepsItsRowId)
{
    // Id 0 marks the cue as new, so the first save inserts a row and writes its row id back into
    // cue.id; 12.345678 reads back from the row as "12.3457".
    TimelineCue cue (show.getId(), 0, "Wash", "Red", 12.345678, 4.0, 0.5, 1.25);
    cue.saveToDatabase();

    const auto stored = rows ("SELECT LuxanCueID, LightShowID, CueTime, CueDuration, FadeInTime, FadeOutTime, "
                              "BankName, PresetName FROM LuxanCues");
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_EQ (std::to_string (cue.id), stored[0][0]);
    EXPECT_EQ (stored[0], (std::vector<std::string>{stored[0][0], std::to_string (show.getId()), "12.3457", "4.0",
                                                    "0.5", "1.25", "Wash", "Red"}));

    // cue.id is now set, so this save updates that row in place: the query still finds one row,
    // under the same id.
    cue.time = 20.0;
    cue.saveToDatabase();
    EXPECT_EQ (rows ("SELECT LuxanCueID, CueTime FROM LuxanCues"), (Rows{{std::to_string (cue.id), "20.0"}}));
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (TimelineSave, NewMemoIsInsertedAsOneEditMemoStepAndKeepsItsRowId)
{
    const auto before = dumpLibrary();
    TimelineMemo memo (show.getId(), 0, "Verse", "All the words", 2, 0, 0, 8.0, 4.0);
    memo.saveToDatabase();

    // The insert gives the memo its row id, which the second save needs in order to update rather
    // than insert.
    ASSERT_NE (memo.id, 0);
    EXPECT_EQ (rows ("SELECT ShowMemoID, ShortName, Memo, MemoTime, MemoLength, CountIn, StartMidiEventID FROM "
                     "ShowMemos"),
               (Rows{{std::to_string (memo.id), "Verse", "All the words", "8.0", "4.0", "2", "NULL"}}));
    EXPECT_EQ (programRows ("SELECT DISTINCT Desc FROM UndoStack WHERE Desc IS NOT NULL"), (Rows{{"Edit Memo"}}));

    // Saved again with its id: the same row changes, and one undo takes back only that.
    memo.shortName = "Chorus";
    memo.saveToDatabase();
    EXPECT_EQ (rows ("SELECT ShowMemoID, ShortName FROM ShowMemos"), (Rows{{std::to_string (memo.id), "Chorus"}}));

    auto& database = *KeDatabase::getInstance();
    // The first undo takes back only the rename and the second only the insert; this holds only if
    // each save made exactly one undo step.
    ASSERT_TRUE (database.undo());
    EXPECT_EQ (rows ("SELECT ShortName FROM ShowMemos"), (Rows{{"Verse"}}));
    ASSERT_TRUE (database.undo());
    EXPECT_EQ (dumpLibrary(), before);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (TimelineSave, SavingAnExistingMemoLeavesItsChunksAlone)
{
    // A MIDI event row, so the memo's start event 1 names a real row; the save below passes -1 for
    // it, and the stored 1 must survive.
    runSql (dbFile, "INSERT INTO MidiEvents(Name, Category) VALUES('Start', 'Keys')");
    show.addMemo ("Verse", "", 8.0f, 0, 1, -1, 4.0f);
    const int id = std::stoi (rows ("SELECT ShowMemoID FROM ShowMemos")[0][0]);

    TimelineMemo memo (show.getId(), id, "Verse", "", 0, -1, -1, 9.5, 4.0);
    memo.saveToDatabase();

    EXPECT_EQ (rows ("SELECT MemoTime, StartMidiEventID FROM ShowMemos"), (Rows{{"9.5", "1"}}));
}
