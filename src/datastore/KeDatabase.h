#pragma once

#include "AudioFileModel.h"
#include "CppSQLite3DB.h"
#include "DbObservable.h"
#include "MidiEventModel.h"
#include "RowReading.h"
#include "SetModel.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class CppSQLite3Exception;

// The process's one connection to the library database. Runs SQL for everybody else and
// shows any SQL error in a box (callers never see an exception), records undo and redo,
// and tells observers which row changed.
// Message thread, except that the backup task reads tracks from its worker thread; the
// holder's lock guards only the creation of the instance.
class KeDatabase final : public DbObservable
{
public:
    KeDatabase();
    ~KeDatabase() override;

    JUCE_DECLARE_SINGLETON (KeDatabase, false)

    // False, without a message, when the path names nothing; the file is never created.
    // True otherwise, even when statements failed (their boxes have been shown).
    bool open (const juce::String& path);

    // Empties the undo and redo logs and, when anything was written, compacts the file.
    void close();

    bool isOpen() const noexcept { return opened; }
    // How many times a library was opened: a restore opens another one, in which the same ids
    // may stand for other rows.
    int getOpenings() const noexcept { return openings; }

    // On an SQL error: its box, then 0 or a cursor without a statement.
    int execDML (const juce::String& sql);
    int execDML (const juce::String& sql, const SqlValues& parameters);
    CppSQLite3Query execQuery (const juce::String& sql);
    CppSQLite3Query execQuery (const juce::String& sql, const SqlValues& parameters);

    // Steps a cursor from execQuery to its next row. A failure mid-way (a damaged file) shows
    // its box and leaves the cursor without a statement, so a reading loop ends there.
    void advance (CppSQLite3Query& query);

    // Calls readRow with the cursor standing on each row of the query in turn. Stepping
    // goes through advance: a row that fails mid-way shows its box and ends the reading
    // there, and no exception reaches the caller.
    template <typename ReadRow>
    void forEachRow (const juce::String& sql, const SqlValues& parameters, ReadRow&& readRow)
    {
        for (auto query = execQuery (sql, parameters); query.hasRow(); advance (query))
            readRow (std::as_const (query));
    }

    // One record per row, bound to the id in the row's first column, in the rows' order.
    template <typename Record> std::vector<Record> listOf (const juce::String& sql, const SqlValues& parameters = {})
    {
        std::vector<Record> records;
        forEachRow (sql, parameters,
                    [&records] (const CppSQLite3Query& row) { records.emplace_back (intAt (row, 0)); });
        return records;
    }

    // Runs an INSERT and returns the new row's id, or 0 when the INSERT failed, so that a
    // failed insert never hands out the id of an earlier one.
    int insertRow (const juce::String& sql, const SqlValues& parameters = {});

    // Every track / show whose name contains the text, by name; empty when closed.
    std::vector<AudioFileModel> searchAudioFiles (juce::String text);
    std::vector<SetModel> searchSets (juce::String text);

    // Every MIDI chunk, by category, then name; empty when closed.
    std::vector<MidiEventModel> getAllMidiEvents();

    // Upgrades the file at `path` from `version` (1 to 6) to 7 in one transaction, after
    // copying it to path + ".backup". False, with the file as it was, when the copy or any
    // statement failed. Leaves the database closed.
    bool upgradeSchema (const juce::String& path, int version);

    // Undo and redo of the tracked tables, recorded by temporary triggers.
    void createUndoTables();

    // Bracket one user step; they nest, and a nested action joins the outer one. An action
    // that changed nothing leaves nothing in the log.
    void beginUndoableAction (const juce::String& description);
    void endUndoableAction();
    // Puts what the open action has changed so far on the disk; the action goes on, still one
    // step for undo. A long action (an import) keeps its work this way should the program end.
    void commitUndoableActionSoFar();

    // False when there was nothing to undo (or redo), or while an action is open. A step
    // whose replay fails is rolled back whole, reported in one box and taken off its log, so
    // that the next request reaches the step behind it; the result is then true, because the
    // request was answered.
    bool undo();
    bool redo();
    void clearUndoHistory();
    bool isInUndoableAction() const noexcept { return undoDepth > 0; }

    // Runs a change that no undo can take back (a track deletion also deletes its media
    // files): whatever it logged is taken off the undo log, and the redo log, which it makes
    // stale, is emptied.
    void runWithoutUndo (const std::function<void()>& change);

    void showError (const CppSQLite3Exception&) const;

    // While one of these exists, SQL errors are written to the log instead of a box. For steps
    // whose caller explains a failure in a box of its own: a file that is no library fails
    // every statement, and the user should see one clear message, not the raw texts.
    class ErrorsToLog
    {
    public:
        ErrorsToLog();
        ~ErrorsToLog();

        JUCE_DECLARE_NON_COPYABLE (ErrorsToLog)
    };

private:
    void createUndoTriggers (const juce::String& table);
    void createUpdateTrigger (const juce::String& table, const juce::StringArray& columns,
                              const juce::String& condition);
    void createReinsertTrigger (const juce::String& table, const juce::StringArray& columns, bool keepRowid,
                                const juce::String& condition);
    void undoStep (juce::String& description);
    void redoStep (juce::String& description);
    void dropTopRow (const char* log, juce::String& description);
    void takeStep (bool undoing, bool replayRows, juce::String& name);
    void runReplayTransaction (const std::function<void()>& body);
    bool dropRowsOfDeletedParents();
    bool replay (bool undoing);
    long long topRowid (const char* table);

    juce::String undoDescription;
    int lastUndoTopRowid = 0;
    CppSQLite3DB db;
    bool opened = false;
    int openings = 0;
    int undoDepth = 0;
    long long undoMarkerRowid = 0;
    long long changesAtOpen = 0;
    bool logsReady = false; // the undo and redo logs exist on this connection
    std::atomic<int> errorsToLog{0};
};
