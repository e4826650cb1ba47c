/*
 * Checks the undo log step by step on a fresh library holding one track and one light show. Tests
 * make edits inside or outside beginUndoableAction and endUndoableAction, call undo and redo, and
 * compare dumpLibrary, the Desc column of UndoStack and RedoStack as logOf reads it, and the
 * dialogs shown. Cases cover grouping, nesting, lone setters, MIDI messages kept off the log,
 * quoting, actions that change nothing, refusals while an action is open, replays that fail, and a
 * closed or never opened database.
 */
#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/MidiMessageModel.h"
#include "datastore/SetModel.h"

namespace
{
class UndoRedoTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        track = addTrack ("Opener");
        // The show exists before each test; the tests that count log rows clear the history first
        // so its creation is not a step.
        show.create (track, "Main", "Show A", "", 120.0f);
    }

    // Ordered by rowid, the rows come in the order they were written, so a test sees how many rows
    // an action left and where its description sits.
    Rows logOf (const char* table) const
    {
        return programRows (juce::String ("SELECT Desc FROM ") + table + " ORDER BY rowid");
    }

    KeDatabase& database() const { return *KeDatabase::getInstance(); }

    int track = 0;
    LightShowModel show;
};

// How a NULL Desc reads in Rows.
const std::string null = "NULL";
} // namespace

TEST_F (UndoRedoTest, ActionIsUndoneAndRedoneAsOneStep)
{
    database().clearUndoHistory();
    // Taken after clearing, so it is the state a full undo has to return to.
    const auto before = dumpLibrary();

    database().beginUndoableAction ("Cue Move");
    LuxanCueModel().create (show.getId(), 1.5f, 0.0f, 0.0f, 0.0f, "Bank", "Red");
    show.setString ("Name", "Renamed");
    database().endUndoableAction();
    const auto after = dumpLibrary();
    // Two edits in one action leave three rows: the description at each end and an undescribed row
    // between.
    EXPECT_EQ (logOf ("UndoStack"), (Rows{{"Cue Move"}, {null}, {"Cue Move"}}));

    // All three rows leave the undo stack in one call and land on the redo stack, so the action is
    // a single step.
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (dumpLibrary(), before);
    EXPECT_TRUE (logOf ("UndoStack").empty());
    EXPECT_EQ (logOf ("RedoStack").size(), 3u);

    EXPECT_TRUE (database().redo());
    EXPECT_EQ (dumpLibrary(), after);
    EXPECT_EQ (logOf ("UndoStack"), (Rows{{"Cue Move"}, {null}, {"Cue Move"}}));
    EXPECT_TRUE (logOf ("RedoStack").empty());

    // The redo stack is empty again after the redo, so a second redo has nothing to do, while undo
    // still works.
    EXPECT_FALSE (database().redo());
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (dumpLibrary(), before);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (UndoRedoTest, NestedActionsShareOneMarkerAndCommitAtTheOuterEnd)
{
    database().clearUndoHistory();
    database().beginUndoableAction ("Outer");
    // The inner begin joins the outer action, and its end does not commit.
    database().beginUndoableAction ("Inner");
    show.setString ("Name", "Changed");
    database().endUndoableAction();

    // Still inside the outer transaction: another connection sees the old name.
    EXPECT_EQ (rows ("SELECT Name FROM LightShows")[0][0], "Main");
    database().endUndoableAction();
    // Only the outer end commits, making the new name visible to the other connection.
    EXPECT_EQ (rows ("SELECT Name FROM LightShows")[0][0], "Changed");

    // The inner name is not written: both rows carry the outer one.
    EXPECT_EQ (logOf ("UndoStack"), (Rows{{"Outer"}, {"Outer"}}));
    // An end with no action open leaves the log as it was.
    database().endUndoableAction();
    EXPECT_EQ (logOf ("UndoStack").size(), 2u);
}

TEST_F (UndoRedoTest, SetterOutsideAnActionIsUndoneAlone)
{
    database().beginUndoableAction ("Edit Memo");
    show.setString ("Name", "First");
    database().endUndoableAction();
    // No action is open, so this setter is a step of its own and the undo below reverts only the
    // note.
    show.setString ("Note", "Second");

    EXPECT_TRUE (database().undo());
    EXPECT_EQ (show.getString ("Note"), "");
    EXPECT_EQ (show.getString ("Name"), "First");
}

TEST_F (UndoRedoTest, RedoAfterANewChangeHasNothingToRedo)
{
    show.setString ("Name", "One");
    // Undoing the rename puts it on the redo stack; the new note that follows empties that stack,
    // so the rename cannot come back.
    EXPECT_TRUE (database().undo());
    show.setString ("Note", "Two");
    EXPECT_FALSE (database().redo());
    EXPECT_EQ (show.getString ("Name"), "Main");
}

TEST_F (UndoRedoTest, MidiMessagesAreNotUndone)
{
    database().clearUndoHistory();
    database().beginUndoableAction ("Edit Chunk Name");
    // Written inside the action, yet the undo below takes back only the set.
    database().execDML ("INSERT INTO MidiMessages(MidiMessageID, Time) VALUES(1, 0.5)");
    SetModel().create ("Tour", "");
    database().endUndoableAction();

    EXPECT_TRUE (database().undo());
    EXPECT_TRUE (rows ("SELECT * FROM Sets").empty());
    EXPECT_EQ (rows ("SELECT MidiMessageID FROM MidiMessages"), (Rows{{"1"}}));
}

TEST_F (UndoRedoTest, MessageEditsInsideAnActionAreUndoneAndRedoneWithItButASingleEditIsNot)
{
    // runSql writes past the undo log, so these two rows are the starting point.
    runSql (dbFile, "INSERT INTO MidiEvents(MidiEventID, Name, Category) VALUES(1, 'Fill', 'Drums');"
                    "INSERT INTO MidiMessages(MidiMessageID, MidiEventID, OutDevice) VALUES(1, 1, ''), (2, 1, 'Old');");
    database().clearUndoHistory();

    // A message edit outside an action is not logged: there is nothing to undo.
    MidiMessageModel (1).setString ("OutDevice", "Alone");
    EXPECT_FALSE (database().undo());

    database().beginUndoableAction ("Set MIDI Device");
    MidiMessageModel (1).setString ("OutDevice", "Synth");
    MidiMessageModel (2).setString ("OutDevice", "Synth");
    database().endUndoableAction();
    const Rows changed{{"1", "Synth"}, {"2", "Synth"}};
    const auto devices = [this] { return rows ("SELECT MidiMessageID, OutDevice FROM MidiMessages ORDER BY 1"); };

    EXPECT_TRUE (database().undo());
    EXPECT_EQ (devices(), (Rows{{"1", "Alone"}, {"2", "Old"}}));
    EXPECT_TRUE (database().redo());
    EXPECT_EQ (devices(), changed);
    // The action's step is undone; the lone edit before it never reached the log, so the next undo
    // finds nothing and "Alone" stays.
    EXPECT_TRUE (database().undo());
    EXPECT_FALSE (database().undo()) << "the single edit before stays";
    EXPECT_EQ (devices(), (Rows{{"1", "Alone"}, {"2", "Old"}}));
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (UndoRedoTest, QuotesAndBackslashesInValuesSurviveUndoAndRedo)
{
    // Single and double quotes, a semicolon, an SQL comment marker, a percent sign and doubled
    // quotes in one value.
    const juce::String text = "It's \"quoted\"; -- 100% '' done";
    // The C++ literal holds C:\Shows\old.txt; written with runSql, it is the value the undo has to
    // restore.
    runSql (dbFile, "UPDATE LightShows SET Note='C:\\Shows\\old.txt'");
    database().beginUndoableAction ("Edit Memo");
    show.setString ("Name", text);
    show.setString ("Note", "new");
    database().endUndoableAction();

    EXPECT_TRUE (database().undo());
    EXPECT_EQ (rows ("SELECT Name, Note FROM LightShows"), (Rows{{"Main", "C:\\Shows\\old.txt"}}));
    EXPECT_TRUE (database().redo());
    EXPECT_EQ (show.getString ("Name"), text);
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (rows ("SELECT Note FROM LightShows")[0][0], "C:\\Shows\\old.txt");
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (UndoRedoTest, ActionThatChangedNothingLeavesNoStep)
{
    database().clearUndoHistory();
    database().beginUndoableAction ("Edit Show Name");
    show.setString ("Name", "Renamed");
    database().endUndoableAction();

    database().beginUndoableAction ("Cue Move");
    // The same value again changes no row, so this action leaves no step and one undo goes
    // straight back to "Main".
    show.setString ("Name", "Renamed");
    database().endUndoableAction();

    EXPECT_TRUE (database().undo());
    EXPECT_EQ (show.getString ("Name"), "Main");
    EXPECT_FALSE (database().undo());
}

TEST_F (UndoRedoTest, UndoAfterAnActionThatChangedNothingUndoesOnlyTheStepBeforeIt)
{
    database().clearUndoHistory();
    for (auto* name : {"A", "B"})
    {
        database().beginUndoableAction ("Edit Show Name");
        show.setString ("Name", name);
        database().endUndoableAction();
    }
    // An empty action must not stand in front of the earlier steps: the first undo reverts "B" to
    // "A".
    database().beginUndoableAction ("Cue Move");
    database().endUndoableAction();

    EXPECT_TRUE (database().undo());
    EXPECT_EQ (show.getString ("Name"), "A");
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (show.getString ("Name"), "Main");
}

TEST_F (UndoRedoTest, UndoAndRedoAreRefusedWhileAnActionIsOpen)
{
    show.setString ("Name", "One");
    // The rename is undone before the action opens, so it sits on the redo stack while the note is
    // written.
    EXPECT_TRUE (database().undo());

    database().beginUndoableAction ("Edit Memo");
    show.setString ("Note", "Two");
    // Both are refused while the action is open, and neither touches the unfinished note.
    EXPECT_FALSE (database().undo());
    EXPECT_FALSE (database().redo());
    database().endUndoableAction();

    EXPECT_EQ (show.getString ("Note"), "Two");
    EXPECT_EQ (show.getString ("Name"), "Main");
    // Once closed, the action is the next step to undo.
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (show.getString ("Note"), "");
}

TEST_F (UndoRedoTest, FailedReplayIsReportedOnceAndTheStepBeforeStaysReachable)
{
    database().clearUndoHistory();
    database().beginUndoableAction ("Edit Show Name");
    show.setString ("Name", "Renamed");
    database().endUndoableAction();
    database().beginUndoableAction ("Delete Lightshow");
    show.deleteShow();
    database().endUndoableAction();

    // A row with the deleted light show's id appears behind the log's back: its replay fails.
    runSql (dbFile, "INSERT INTO LightShows(LightShowID, AudioFileID, Name) VALUES(" + std::to_string (show.getId()) +
                        ", " + std::to_string (track) + ", 'Squatter')");

    // Undo reports that it did something even though the replay failed.
    EXPECT_TRUE (database().undo());
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[0].title, "Cannot undo");
    EXPECT_EQ (dialogs.shown()[0].message,
               "'Delete Lightshow' could not be undone and has been removed from the undo history.\n\n"
               "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: LightShows.LightShowID");
    // The failed step is gone from both stacks; only the rename's two rows are left.
    EXPECT_EQ (logOf ("UndoStack"), (Rows{{"Edit Show Name"}, {"Edit Show Name"}}));
    EXPECT_TRUE (logOf ("RedoStack").empty());
    // The row put in behind the log stays as it was.
    EXPECT_EQ (rows ("SELECT Name FROM LightShows"), (Rows{{"Squatter"}}));

    // The next Undo reaches the step before (it writes the row with that id back), without a
    // further box.
    EXPECT_TRUE (database().undo());
    EXPECT_EQ (rows ("SELECT Name FROM LightShows"), (Rows{{"Main"}}));
    EXPECT_EQ (dialogs.shown().size(), 1u);
    // Once the rename is undone, the log is empty.
    EXPECT_FALSE (database().undo());
}

TEST_F (UndoRedoTest, FailedRedoIsReportedOnceAndTakenOffTheRedoHistory)
{
    database().clearUndoHistory();
    database().beginUndoableAction ("Add Song To Set");
    SetModel().create ("Tour", "");
    database().endUndoableAction();
    // The set's creation now waits on the redo stack.
    ASSERT_TRUE (database().undo());

    // The set's id is taken behind the log's back: the replayed insert fails.
    runSql (dbFile, "INSERT INTO Sets(SetID, Name) VALUES(1, 'Squatter')");

    // As with undo, a failed redo returns true and shows one box.
    EXPECT_TRUE (database().redo());
    ASSERT_EQ (dialogs.titles(), juce::StringArray ("Cannot redo"));
    EXPECT_TRUE (dialogs.shown()[0].message.startsWith (
        "'Add Song To Set' could not be redone and has been removed from the redo history."));
    // The step was removed, so there is nothing more to redo and no second box.
    EXPECT_FALSE (database().redo());
    EXPECT_EQ (dialogs.shown().size(), 1u);
}

TEST_F (UndoRedoTest, NothingToUndoOnAnEmptyLogOrAClosedDatabase)
{
    database().clearUndoHistory();
    EXPECT_FALSE (database().undo());
    EXPECT_FALSE (database().redo());
    // After close, both calls return false without a box.
    database().close();
    EXPECT_FALSE (database().undo());
    EXPECT_FALSE (database().redo());
    EXPECT_TRUE (dialogs.shown().empty());
}

// No fixture opens a library here, so the setter's SQL fails and each failure shows a
// CPPSQLITE_ERROR box.
TEST (UndoOnClosedDatabase, ActionShowsItsErrorsAndNothingIsUndone)
{
    ScriptedDialogs dialogs;
    auto* database = KeDatabase::getInstance();

    database->beginUndoableAction ("Edit Show Name");
    SetModel (1).setString ("Name", "x");
    database->endUndoableAction();

    EXPECT_FALSE (dialogs.shown().empty());
    for (auto& title : dialogs.titles())
        EXPECT_EQ (title, "CPPSQLITE_ERROR");
    // The end still closes the action despite the errors.
    EXPECT_FALSE (database->isInUndoableAction());
    EXPECT_FALSE (database->undo());
    // Deleting the instance leaves the next test to get a new one.
    KeDatabase::deleteInstance();
}
