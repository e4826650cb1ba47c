/*
 * Drives the undo log with a seeded random run of library edits and checks that undoing and then
 * redoing all of it is exact. UndoPropertyTest adds three tracks, and randomAction picks one of
 * sixteen user steps on light shows, cues, memos, sets, MIDI chunks, imports, track deletions or
 * relocations, returning false when the tables it needs are empty. The test counts an action as a
 * step when the UndoStack's highest rowid grew, and as a track deletion when only the track count
 * fell. It then undoes until undo refuses, compares the library with a copy of the start file from
 * which the deleted tracks were removed, and redoes back to the end state.
 */
#include "TrackFixture.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/MidiEventModel.h"
#include "datastore/SetModel.h"
#include "datastore/TrackImport.h"

#include <random>

namespace
{
class UndoPropertyTest : public TrackFixture
{
protected:
    // Three tracks from the start let the show-creating, track-deleting and relocating cases act
    // on the first attempts instead of returning false.
    void SetUp() override
    {
        // Every action commits; the file need not reach the disk in between for this test.
        database().execDML ("PRAGMA synchronous = OFF");
        for (auto* name : {"Opener", "Ballad", "Closer"})
            addTrack (name);
    }

    KeDatabase& database() const { return *KeDatabase::getInstance(); }

    // A random row id of a table, 0 when it has none.
    int anyOf (const std::string& table, const std::string& idColumn)
    {
        // Ordering by id keeps the list, and so the row a given draw picks, the same from run to
        // run; for three rows the draw is an index from 0 to 2, and [0] is the row's only column.
        auto ids = rows ("SELECT " + idColumn + " FROM " + table + " ORDER BY " + idColumn);
        // Without this check an empty table would give the distribution an upper bound of size() -
        // 1 wrapped round to the largest size_t.
        if (ids.empty())
            return 0;
        return std::stoi (ids[std::uniform_int_distribution<size_t> (0, ids.size() - 1) (random)][0]);
    }

    float anyTime() { return std::uniform_real_distribution<float> (0.0f, 300.0f) (random); }
    int anyInt (int from, int to) { return std::uniform_int_distribution<int> (from, to) (random); }

    juce::String anyText()
    {
        // Single and double quotes, a backslash path, a percent sign with doubled quotes, and the
        // empty string each have to come back unchanged through undo and redo; anyInt (0, 4)
        // reaches all five.
        static const char* const texts[] = {"Verse", "It's \"loud\"", "C:\\Shows\\intro", "100% ''", ""};
        return texts[anyInt (0, 4)];
    }

    // A chunk id for a memo to send, or -1 for none.
    int anyChunkOrNone() { return anyInt (0, 1) == 0 ? -1 : anyOf ("MidiEvents", "MidiEventID"); }

    // One user step chosen at random; false when it found nothing to work on.
    bool randomAction()
    {
        // Sixteen equally likely choices; 15 falls to the default, which relocates a missing audio
        // file.
        switch (anyInt (0, 15))
        {
            case 0:
            {
                const int track = anyOf ("AudioFiles", "AudioFileID");
                if (track == 0)
                    return false;
                // Wrapping the show, its cues and its memos in one action lets a single undo take
                // all of them back.
                database().beginUndoableAction ("Create");
                LightShowModel show;
                show.create (track, anyText(), anyText(), anyText(), 120.0f);
                for (int i = anyInt (0, 3); i > 0; --i)
                    show.addCue ("Bank", anyText(), anyTime(), anyTime(), 0.5f, 0.5f);
                for (int i = anyInt (0, 2); i > 0; --i)
                    ShowMemoModel().create (show.getId(), anyTime(), anyText(), anyText(), anyInt (0, 4), 0, 0, 4.0f);
                database().endUndoableAction();
                return true;
            }
            // Cases that open no action of their own leave it to the model call what reaches the
            // undo log; the test does not assume one step per action but reads the log's top
            // before and after.
            case 1:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    LightShowModel().createAsCopyOf (id, anyText(), anyText());
                    return true;
                }
                return false;
            case 2:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    LightShowModel (id).deleteShow();
                    return true;
                }
                return false;
            case 3:
                if (int id = anyOf ("LuxanCues", "LuxanCueID"))
                {
                    database().beginUndoableAction ("Cue Move");
                    LuxanCueModel (id).update (anyTime(), anyTime(), 0.25, 1.5, anyText(), anyText());
                    database().endUndoableAction();
                    return true;
                }
                return false;
            case 4:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    database().beginUndoableAction ("Edit Show Name");
                    // The appended number usually makes the name new; an unchanged name leaves no
                    // step, which the counting in the test copes with.
                    LightShowModel (id).setString ("Name", anyText() + juce::String (anyInt (0, 1000)));
                    database().endUndoableAction();
                    return true;
                }
                return false;
            case 5:
            {
                int set = anyOf ("Sets", "SetID"), show = anyOf ("LightShows", "LightShowID");
                if (set == 0 || show == 0)
                    return false;
                SetModel (set).insertElement (show, anyInt (0, 6), anyInt (0, 1) == 1, anyInt (0, 1) == 1,
                                              anyInt (0, 4));
                return true;
            }
            case 6:
            {
                database().beginUndoableAction ("Copy Set");
                SetModel set;
                // Copying needs a source set, so an empty Sets table falls back to creating one
                // and this case never returns false.
                if (int source = anyOf ("Sets", "SetID"))
                    set.copyAs (source, anyText(), anyText());
                else
                    set.create (anyText(), anyText());
                database().endUndoableAction();
                return true;
            }
            case 7:
                if (int id = anyOf ("Sets", "SetID"))
                {
                    SetModel (id).deleteSet();
                    return true;
                }
                return false;
            case 8:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    // anyChunkOrNone can also give 0, when MidiEvents is empty, so the memo gets
                    // -1, 0 or a real chunk id for each of the two.
                    LightShowModel (id).addMemo (anyText(), anyText(), anyTime(), anyInt (0, 4), anyChunkOrNone(),
                                                 anyChunkOrNone(), 4.0f);
                    return true;
                }
                return false;
            case 9:
                if (int id = anyOf ("SetElements", "SetElementID"))
                {
                    database().beginUndoableAction ("Delete Songs From Set");
                    SetElementModel (id).deleteRow();
                    database().endUndoableAction();
                    return true;
                }
                return false;
            case 10:
            {
                int from = anyOf ("LightShows", "LightShowID"), to = anyOf ("LightShows", "LightShowID");
                // The same show drawn for both ends counts as nothing done.
                if (from == 0 || to == 0 || from == to)
                    return false;
                database().beginUndoableAction ("Clipboard Paste");
                LightShowModel (to).copyCuesAndMemos (LightShowModel (from));
                database().endUndoableAction();
                return true;
            }
            case 11:
            {
                // The counter gives every import a new name, "Imports/Track 1", "Imports/Track 2"
                // and so on, so no write replaces an earlier file; half the time a click file is
                // written beside it.
                const juce::String name = "Imports/Track " + juce::String (++imported);
                if (anyInt (0, 1) == 1)
                    writeWav (name + " click.wav");
                importAudioFileBatch ({writeWav (name + ".wav").getFullPathName()});
                return true;
            }
            case 12:
                if (int id = anyOf ("AudioFiles", "AudioFileID"))
                {
                    // Counted in the test as a track deletion when the log's top stays where it
                    // was and the track count drops.
                    AudioFileModel (id).deleteTrack();
                    return true;
                }
                return false;
            case 13:
            {
                MidiEventModel chunk;
                chunk.create (anyText(), anyText() + juce::String (anyInt (0, 1000)));
                for (int i = anyInt (0, 3); i > 0; --i)
                    chunk.addMessage (anyTime(), anyText(), anyInt (0, 15), 144, anyInt (0, 127), anyInt (0, 127));
                return true;
            }
            case 14:
                if (int id = anyOf ("MidiEvents", "MidiEventID"))
                {
                    MidiEventModel (id).deleteChunk();
                    return true;
                }
                return false;
            default:
                if (int id = anyOf ("AudioFiles", "AudioFileID"))
                {
                    AudioFileModel track (id);
                    // Deleting the file on disk is what makes the track's file missing for
                    // locateMissingFile.
                    juce::File (track.getFullPath()).deleteFile();
                    // The text after the stored path's last "/" keeps the replacement's file name
                    // equal to the old one.
                    const auto fileName = track.getString ("Path").fromLastOccurrenceOf ("/", false, false);
                    // Boxes left over from an earlier action would otherwise be taken for this
                    // relocation's and then cleared below.
                    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
                    // The chooser's answer is queued before the call that asks; with three
                    // "Located" folders two relocations can pick the same path, which gives the
                    // refusal described below.
                    dialogs.answerChooser ({writeWav ("Located " + juce::String (anyInt (0, 2)) + "/" + fileName)});
                    track.locateMissingFile();
                    // Its own boxes: the question, the chooser, and a refusal when the picked
                    // file would land on another track's file.
                    dialogs.clear();
                    return true;
                }
                return false;
        }
    }

    int trackCount() const { return std::stoi (rows ("SELECT COUNT(*) FROM AudioFiles").at (0).at (0)); }

    long long undoLogTop() const
    {
        // IFNULL turns the MAX of an empty stack into 0, so the first row pushed after a clear
        // still shows as growth.
        const auto top = programRows ("SELECT IFNULL(MAX(rowid), 0) FROM UndoStack");
        return std::stoll (top.at (0).at (0));
    }

    // A constant seed makes the run repeat with the same standard library, so a failure can be
    // reproduced.
    std::mt19937 random{20261212};
    int imported = 0;
};
} // namespace

TEST_F (UndoPropertyTest, UndoingEveryStepRestoresTheStartLessDeletedTracksAndRedoingEveryOneTheEnd)
{
    // Clearing first makes the steps counted below the whole undo history.
    database().clearUndoHistory();
    const auto startCopy = folder.getChildFile ("start.db");
    // The start file is copied so the later comparison can be made against it, less the deleted
    // tracks.
    ASSERT_TRUE (dbFile.copyFileTo (startCopy));
    const auto startTracks = rows ("SELECT AudioFileID FROM AudioFiles");

    // A step is whatever an action left on the undo log: a track deletion leaves nothing.
    int actions = 0, steps = 0, trackDeletions = 0;
    // The attempt bound ends the loop if too many draws find nothing to work on; otherwise it
    // stops at 300 actions.
    for (int attempt = 0; actions < 300 && attempt < 3000; ++attempt)
    {
        const auto top = undoLogTop();
        const auto tracksBefore = trackCount();
        if (!randomAction())
            continue;
        ++actions;
        // An action that both pushed a log row and removed a track counts only as a step; one that
        // did neither counts as neither.
        if (undoLogTop() > top)
            ++steps;
        else if (trackCount() < tracksBefore)
            ++trackDeletions;
    }
    const auto end = dumpLibrary();
    ASSERT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
    // More than three deletions make sure the run exercised track deletion several times before
    // the comparison.
    ASSERT_GT (trackDeletions, 3);
    ASSERT_FALSE (rows ("SELECT 1 FROM MidiMessages").empty());

    // The bound keeps a step that could be replayed for ever from looping the test.
    int undone = 0;
    // Undo has to return false right after steps calls for the count check to pass.
    while (undone <= actions && database().undo())
        ++undone;
    EXPECT_EQ (undone, steps);

    // What the deleted tracks took stays deleted; everything else is as it was at the start.
    std::string deletedTracks;
    // The ids are joined with commas, e.g. "2,3" when tracks 2 and 3 are gone.
    for (auto& row : startTracks)
        if (rows ("SELECT 1 FROM AudioFiles WHERE AudioFileID=" + row[0]).empty())
            deletedTracks += (deletedTracks.empty() ? "" : ",") + row[0];
    // With foreign keys on, the schema's foreign key actions apply to the start copy's rows that
    // refer to the removed tracks.
    runSql (startCopy, "PRAGMA foreign_keys = ON; DELETE FROM AudioFiles WHERE AudioFileID IN (" + deletedTracks + ")");
    EXPECT_EQ (dumpLibrary(), dumpLibraryOf (startCopy));

    int redone = 0;
    // Redo is bounded the same way and must replay exactly the undone steps to reach the end dump.
    while (redone <= actions && database().redo())
        ++redone;
    EXPECT_EQ (redone, steps);
    EXPECT_EQ (dumpLibrary(), end);

    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}
