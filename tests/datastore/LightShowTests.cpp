/*
 * Tests the light-show, cue and memo models against rows read back from the file. SetUp opens a
 * fresh library, adds the track "Opener" and creates the show "Main" at tempo 128. Every test
 * starts from that one show. addCues, cuesOf and memosOf build and read cues and memos without
 * their ids or show id, so the contents of two shows can be compared directly. Several tests clear
 * the undo history and take a dump first, so a single undo must restore that dump exactly.
 */
#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"

namespace
{
class LightShowTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        track = addTrack ("Opener");
        show.create (track, "Main", "Show A", "Note", 128.0f);
        ASSERT_NE (show.getId(), 0);
    }

    void addCues (const LightShowModel& target, std::initializer_list<float> times) const
    {
        for (auto t : times)
            LuxanCueModel().create (target.getId(), t, 1.0f, 0.5f, 0.25f, "Bank 1", "Preset " + juce::String (t));
    }

    Rows cuesOf (const LightShowModel& target) const
    {
        // Ordered by time, and without row or show ids, so cues of different shows compare equal
        // when their contents match.
        return rows ("SELECT CueTime, CueDuration, FadeInTime, FadeOutTime, BankName, PresetName FROM LuxanCues "
                     "WHERE LightShowID=" +
                     std::to_string (target.getId()) + " ORDER BY CueTime");
    }

    Rows memosOf (const LightShowModel& target) const
    {
        return rows ("SELECT MemoTime, ShortName, Memo, MemoLength, CountIn, StartMidiEventID, EndMidiEventID FROM "
                     "ShowMemos WHERE LightShowID=" +
                     std::to_string (target.getId()) + " ORDER BY MemoTime");
    }

    KeDatabase& database() const { return *KeDatabase::getInstance(); }

    int track = 0;
    LightShowModel show;
};
} // namespace

TEST_F (LightShowTest, CreateStoresTheRowWithDefaultTrimsAndVolume)
{
    EXPECT_EQ (rows ("SELECT AudioFileID, Name, LuxanShowName, Note, Tempo, TrimStart, TrimEnd, AudioVolume FROM "
                     "LightShows"),
               (Rows{{std::to_string (track), "Main", "Show A", "Note", "128.0", "0.0", "0.0", "0.0"}}));
}

TEST_F (LightShowTest, NumbersAreStoredInTheFormOfEachOperation)
{
    struct Case
    {
        float value;
        const char* sixDecimals;    // LuxanCueModel::create, addCue, addMemo
        const char* sixSignificant; // LuxanCueModel::update, ShowMemoModel::create
    };

    // 1234.5678f is held as about 1234.567749 in a float. Six decimals keep "1234.567749", while
    // six significant digits give "1234.57". For 12.5, 0.1 and 3.0 the two forms agree.
    for (auto c : {Case{12.5f, "12.5", "12.5"}, Case{1234.5678f, "1234.567749", "1234.57"}, Case{0.1f, "0.1", "0.1"},
                   Case{3.0f, "3.0", "3.0"}})
    {
        SCOPED_TRACE (c.value);
        // Clears earlier cases' rows so each pass sees one cue and only its own memos.
        runSql (dbFile, "DELETE FROM LuxanCues; DELETE FROM ShowMemos;");

        LuxanCueModel cue;
        cue.create (show.getId(), c.value, c.value, c.value, c.value, "B", "P");
        EXPECT_EQ (rows ("SELECT CueTime, CueDuration, FadeInTime, FadeOutTime FROM LuxanCues"),
                   (Rows{{c.sixDecimals, c.sixDecimals, c.sixDecimals, c.sixDecimals}}));

        cue.update (c.value, c.value, c.value, c.value, "B", "P");
        EXPECT_EQ (rows ("SELECT CueTime, CueDuration, FadeInTime, FadeOutTime FROM LuxanCues"),
                   (Rows{{c.sixSignificant, c.sixSignificant, c.sixSignificant, c.sixSignificant}}));

        // The first memo comes from ShowMemoModel::create (six significant digits) and the second
        // from addMemo (six decimals). Ordering by id keeps them in that order.
        ShowMemoModel().create (show.getId(), c.value, "S", "M", 0, 0, 0, c.value);
        show.addMemo ("A", "M", c.value, 0, -1, -1, c.value);
        show.addCue ("B", "P", c.value, c.value, c.value, c.value);
        EXPECT_EQ (rows ("SELECT MemoTime, MemoLength FROM ShowMemos ORDER BY ShowMemoID"),
                   (Rows{{c.sixSignificant, c.sixSignificant}, {c.sixDecimals, c.sixDecimals}}));
        // Row 1 is the cue made by addCue, after the cue created at the top of the pass.
        EXPECT_EQ (rows ("SELECT CueTime, FadeOutTime FROM LuxanCues ORDER BY LuxanCueID")[1],
                   (std::vector<std::string>{c.sixDecimals, c.sixDecimals}));
    }
}

TEST_F (LightShowTest, CopyHasTheSourcesCuesAndMemosAndOneUndoRemovesIt)
{
    // Gives the source non-default trims and volume, so the check below shows that the copy does
    // not take them.
    runSql (dbFile, "UPDATE LightShows SET TrimStart=4, TrimEnd=2, AudioVolume=-6");
    runSql (dbFile, "INSERT INTO MidiEvents(MidiEventID, Name) VALUES (7, 'Chunk')");
    addCues (show, {1.0f, 2.5f, 1234.5678f});
    ShowMemoModel().create (show.getId(), 10.0f, "Verse", "It's \"here\"", 4, 7, 0, 8.0f);
    ShowMemoModel().create (show.getId(), 20.0f, "Chorus", "", 0, 0, 7, 4.0f);
    // Clearing the history leaves the copy as the only step that undo can reverse.
    database().clearUndoHistory();
    const auto before = dumpLibrary();

    LightShowModel copy;
    // The copy takes its new name and note but keeps the source's track, second name and tempo
    // 128. Its trims and volume are reset to 0.0.
    copy.createAsCopyOf (show.getId(), "Copy", "Copied");

    EXPECT_EQ (rows ("SELECT AudioFileID, Name, LuxanShowName, Note, Tempo, TrimStart, TrimEnd, AudioVolume FROM "
                     "LightShows WHERE LightShowID=" +
                     std::to_string (copy.getId())),
               (Rows{{std::to_string (track), "Copy", "Show A", "Copied", "128.0", "0.0", "0.0", "0.0"}}));
    EXPECT_EQ (cuesOf (copy), cuesOf (show));
    EXPECT_EQ (memosOf (copy), memosOf (show));
    // Both memos come across, with their quoted text and their chunk id 7.
    EXPECT_EQ (memosOf (copy).size(), 2u);

    EXPECT_TRUE (database().undo());
    EXPECT_EQ (dumpLibrary(), before);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (LightShowTest, CopyingCuesAndMemosReplacesWhatTheTargetHad)
{
    LightShowModel other;
    other.create (track, "Other", "", "", 120.0f);
    addCues (show, {1.0f, 2.0f});
    show.addMemo ("Verse", "Words", 3.0f, 0, -1, -1, 4.0f);
    addCues (other, {5.0f, 6.0f, 7.0f});
    other.addMemo ("Old", "Old", 1.0f, 0, -1, -1, 4.0f);

    // The target's three cues and its memo are replaced by the source's two cues and one memo, not
    // added to.
    other.copyCuesAndMemos (show);

    EXPECT_EQ (cuesOf (other), cuesOf (show));
    EXPECT_EQ (memosOf (other), memosOf (show));
}

TEST_F (LightShowTest, DeleteAllNotesLeavesTheCues)
{
    addCues (show, {1.0f, 2.0f});
    show.addMemo ("Verse", "Words", 3.0f, 0, -1, -1, 4.0f);
    // Deleting notes removes only memos. Both cues stay until deleteAllCues.
    show.deleteAllNotes();
    EXPECT_TRUE (show.getMemos().empty());
    EXPECT_EQ (show.getCues().size(), 2u);

    show.deleteAllCues();
    EXPECT_TRUE (show.getCues().empty());
}

TEST_F (LightShowTest, ChunkIdsOfNoneAreStoredAsNull)
{
    runSql (dbFile, "INSERT INTO MidiEvents(MidiEventID, Name) VALUES (7, 'Chunk')");
    // Start ids of -1 and 0 are both stored as NULL. For create, an end id of -1 is also NULL,
    // while 7 stays 7, as the four expected rows show.
    show.addMemo ("A", "", 1.0f, 0, -1, 7, 4.0f);
    show.addMemo ("B", "", 2.0f, 0, 0, 7, 4.0f);
    ShowMemoModel().create (show.getId(), 3.0f, "C", "", 0, 0, -1, 4.0f);
    ShowMemoModel().create (show.getId(), 4.0f, "D", "", 0, 7, 7, 4.0f);

    EXPECT_EQ (rows ("SELECT ShortName, StartMidiEventID, EndMidiEventID FROM ShowMemos ORDER BY MemoTime"),
               (Rows{{"A", "NULL", "7"}, {"B", "NULL", "7"}, {"C", "NULL", "NULL"}, {"D", "7", "7"}}));
}

TEST_F (LightShowTest, MarkerLikeTextsAreStoredAsTyped)
{
    ShowMemoModel memo;
    // Texts that look like "$n" markers are stored as typed and not replaced by other arguments.
    memo.create (show.getId(), 1.0f, "Intro $5 $6", "Costs $6, not $1 or '$4'", 2, 0, 0, 4.0f);
    EXPECT_EQ (rows ("SELECT ShortName, Memo, CountIn FROM ShowMemos"),
               (Rows{{"Intro $5 $6", "Costs $6, not $1 or '$4'", "2"}}));
    EXPECT_EQ (memo.getString ("Memo"), "Costs $6, not $1 or '$4'");
}

TEST_F (LightShowTest, DuplicatesAreOffsetAndTheRecordKeepsItsRow)
{
    LightShowModel other;
    other.create (track, "Other", "", "", 120.0f);
    LuxanCueModel cue;
    cue.create (show.getId(), 10.0f, 2.0f, 0.5f, 0.25f, "Bank", "Red");
    const int cueId = cue.getId();
    ShowMemoModel memo;
    memo.create (show.getId(), 10.0f, "Verse", "Sing", 4, 0, 0, 6.0f);
    const int memoId = memo.getId();

    // Each duplicate is a new row in the other show at the original time plus the offset, 10 + 5.5
    // = 15.5. The models keep their own rows.
    cue.duplicate (other.getId(), 5.5f);
    memo.duplicate (other.getId(), 5.5f);

    EXPECT_EQ (cue.getId(), cueId);
    EXPECT_EQ (memo.getId(), memoId);
    EXPECT_FLOAT_EQ (cue.getFloat ("CueTime"), 10.0f);
    EXPECT_EQ (cuesOf (other), (Rows{{"15.5", "2.0", "0.5", "0.25", "Bank", "Red"}}));
    // The duplicated memo keeps its count-in of 4. Its chunk ids, created as 0, read back as NULL.
    EXPECT_EQ (memosOf (other), (Rows{{"15.5", "Verse", "Sing", "6.0", "4", "NULL", "NULL"}}));
}

TEST_F (LightShowTest, DuplicatesOfADamagedRowKeepItsInfiniteTimes)
{
    LightShowModel other;
    other.create (track, "Other", "", "", 120.0f);
    LuxanCueModel cue;
    cue.create (show.getId(), 10.0f, 2.0f, 0.5f, 0.25f, "Bank", "Red");
    ShowMemoModel memo;
    memo.create (show.getId(), 10.0f, "Verse", "Sing", 0, 0, 0, 6.0f);
    // 1e999 is out of range for a double, so SQLite stores infinity. The cue time becomes minus
    // infinity.
    database().execDML ("UPDATE LuxanCues SET CueTime=-1e999, FadeOutTime=1e999");
    database().execDML ("UPDATE ShowMemos SET MemoLength=1e999");

    cue.duplicate (other.getId(), 5.5f);
    memo.duplicate (other.getId(), 5.5f);

    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
    const auto otherId = std::to_string (other.getId());
    // Infinite columns are checked with SQL comparisons, which give 1 when equal, instead of
    // comparing their text.
    EXPECT_EQ (rows ("SELECT CueTime = -1e999, CueDuration, FadeInTime, FadeOutTime = 1e999 FROM LuxanCues "
                     "WHERE LightShowID=" +
                     otherId),
               (Rows{{"1", "2.0", "0.5", "1"}}));
    // The infinite memo length is kept, and the finite time 10 still shifts to 15.5.
    EXPECT_EQ (rows ("SELECT MemoTime, MemoLength = 1e999 FROM ShowMemos WHERE LightShowID=" + otherId),
               (Rows{{"15.5", "1"}}));
}

TEST_F (LightShowTest, CuesAtTheSameTimeAreOrderedByDuration)
{
    LuxanCueModel late, longer, shorter;
    // The three cues are created out of order on purpose: the two at time 2 go in long first.
    late.create (show.getId(), 9.0f, 0.0f, 0, 0, "B", "late");
    longer.create (show.getId(), 2.0f, 5.0f, 0, 0, "B", "long");
    shorter.create (show.getId(), 2.0f, 1.0f, 0, 0, "B", "short");

    std::vector<juce::String> order;
    for (auto& cue : show.getCues())
        order.push_back (cue.getString ("PresetName"));
    // Ordered by time, then by duration: short (2, 1) comes before long (2, 5), and late (9) comes
    // last.
    EXPECT_EQ (order, (std::vector<juce::String>{"short", "long", "late"}));
}

TEST_F (LightShowTest, DeletingALightShowUsedInShowsRemovesItsSongsAndUndoBringsAllBack)
{
    addCues (show, {1.0f, 2.0f});
    show.addMemo ("Verse", "Words", 3.0f, 0, -1, -1, 4.0f);
    SetModel tour, festival;
    tour.create ("Tour", "");
    festival.create ("Festival", "");
    // The show is placed in two sets, so its use count is 2 before the delete.
    tour.insertElement (show.getId(), 0, true, false, 2);
    festival.insertElement (show.getId(), 0, false, true, 1);
    database().clearUndoHistory();
    const auto before = dumpLibrary();

    EXPECT_EQ (show.getUseCount(), 2);
    // Deleting the show also removes its set entries and its cues.
    show.deleteShow();
    const auto after = dumpLibrary();
    EXPECT_TRUE (rows ("SELECT * FROM SetElements").empty());
    EXPECT_TRUE (rows ("SELECT * FROM LuxanCues").empty());
    EXPECT_EQ (show.getUseCount(), 0);

    // Undo, redo and undo again must each give back exactly the matching dump. A further undo
    // returns false because only the delete was recorded.
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (dumpLibrary(), before);
    EXPECT_TRUE (database().redo());
    EXPECT_EQ (dumpLibrary(), after);
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (dumpLibrary(), before);
    EXPECT_FALSE (database().undo());
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}

TEST_F (LightShowTest, CueOrMemoOfAMissingLightShowIsRefused)
{
    LuxanCueModel cue;
    // No light show 999 exists, so the insert breaks the foreign key. The model's id stays 0 and
    // one constraint box is shown.
    cue.create (999, 1.0f, 0, 0, 0, "B", "P");
    EXPECT_EQ (cue.getId(), 0);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("SQLITE_CONSTRAINT"));
    EXPECT_TRUE (rows ("SELECT * FROM LuxanCues").empty());
}
