// Undo and redo of the library: temporary triggers log the statement that reverses every
// change of a tracked table into UndoStack; an undoable action is a marker row, the rows its
// statements logged, and its newest row carrying its description. Undo pops rows and runs
// them (their own reversals go to RedoStack); redo does the opposite.
// Inside a replay every failure must reach the transaction's rollback, so this file reads
// the connection directly rather than through the box-showing forEachRow.
#include "CppSQLite3Exception.h"
#include "KeDatabase.h"

#include "platform/Dialogs.h"

#include <optional>

void KeDatabase::beginUndoableAction (const juce::String& description)
{
    if (undoDepth++ > 0)
        return;

    suspendNotifications();
    execQuery ("BEGIN TRANSACTION");
    undoDescription = description;
    undoMarkerRowid = 0;
    if (execDML ("INSERT INTO UndoStack(Desc,Command) VALUES(?, '')", {SqlValue::text (description.toStdString())}) > 0)
        undoMarkerRowid = db.lastInsertRowId();
    if (logsReady)
        execDML ("INSERT INTO MessageEditScope VALUES(1)");
}

void KeDatabase::endUndoableAction()
{
    if (undoDepth == 0 || --undoDepth > 0)
        return;

    // A marker still on top means the action logged nothing; left there, the next undo would
    // pop it and go on into the action before.
    long long top = 0;
    try
    {
        top = topRowid ("UndoStack");
    }
    catch (const CppSQLite3Exception&)
    {
        // No log to read (a closed or refused database): the statements below say so.
    }

    if (undoMarkerRowid != 0 && top == undoMarkerRowid)
        execDML ("DELETE FROM UndoStack WHERE rowid = " + juce::String (top));
    else
        execDML ("UPDATE UndoStack SET Desc = ? WHERE rowid = (SELECT MAX(rowid) FROM UndoStack)",
                 {SqlValue::text (undoDescription.toStdString())});

    if (logsReady)
        execDML ("DELETE FROM MessageEditScope");

    execQuery ("COMMIT");
    undoDescription.clear();
    undoMarkerRowid = 0;
    resumeNotifications();
}

void KeDatabase::commitUndoableActionSoFar()
{
    if (undoDepth == 0)
        return;

    execQuery ("COMMIT");
    execQuery ("BEGIN TRANSACTION");
}

long long KeDatabase::topRowid (const char* table)
{
    auto query = db.execQuery ((juce::String ("SELECT MAX(rowid) FROM ") + table).toRawUTF8());
    return query.eof() || isNullAt (query, 0) ? 0 : query.fieldInt64 (0);
}

void KeDatabase::undoStep (juce::String& description)
{
    auto top = db.execQuery ("SELECT rowid, Desc, Command FROM UndoStack ORDER BY rowid DESC LIMIT 1");
    if (top.eof())
    {
        description.clear();
        return;
    }

    const auto rowid = top.fieldInt64 (0);
    description = textAt (top, 1);
    const auto command = textAt (top, 2);
    top.finalize();

    // Running the command logs its own reversal: usually one row, several when it cascades.
    // Together, newest first, they are the step's redo.
    juce::StringArray redo;
    if (command.isNotEmpty())
    {
        db.execDML (command.toRawUTF8());

        const auto after = juce::String (rowid);
        auto logged = db.execQuery (
            ("SELECT Command FROM UndoStack WHERE rowid > " + after + " ORDER BY rowid DESC").toRawUTF8());
        for (; !logged.eof(); logged.nextRow())
            redo.add (textAt (logged, 0));
        logged.finalize();
        db.execDML (("DELETE FROM UndoStack WHERE rowid > " + after).toRawUTF8());
    }

    db.execDML (
        "INSERT INTO RedoStack(Desc,Command) VALUES(?,?)",
        {SqlValue::text (description.toStdString()), SqlValue::text (redo.joinIntoString (";\n").toStdString())});
    db.execDML (("DELETE FROM UndoStack WHERE rowid = " + juce::String (rowid)).toRawUTF8());
}

void KeDatabase::redoStep (juce::String& description)
{
    auto top = db.execQuery ("SELECT rowid, Desc, Command FROM RedoStack ORDER BY rowid DESC LIMIT 1");
    if (top.eof())
    {
        description.clear();
        return;
    }

    const auto rowid = top.fieldInt64 (0);
    description = textAt (top, 1);
    const auto command = textAt (top, 2);
    top.finalize();

    if (description.isNotEmpty() && command.isEmpty())
        db.execDML ("INSERT INTO UndoStack(Desc,Command) VALUES(?, '')", {SqlValue::text (description.toStdString())});

    if (command.isNotEmpty())
    {
        db.execDML (command.toRawUTF8());

        if (description.isNotEmpty())
            db.execDML ("UPDATE UndoStack SET Desc = ? WHERE rowid = (SELECT MAX(rowid) FROM UndoStack)",
                        {SqlValue::text (description.toStdString())});
    }

    db.execDML (("DELETE FROM RedoStack WHERE rowid = " + juce::String (rowid)).toRawUTF8());
}

void KeDatabase::dropTopRow (const char* log, juce::String& description)
{
    const juce::String table (log);
    auto top = db.execQuery (("SELECT rowid, Desc FROM " + table + " ORDER BY rowid DESC LIMIT 1").toRawUTF8());
    if (top.eof())
    {
        description.clear();
        return;
    }

    const auto rowid = top.fieldInt64 (0);
    description = textAt (top, 1);
    top.finalize();
    db.execDML (("DELETE FROM " + table + " WHERE rowid = " + juce::String (rowid)).toRawUTF8());
}

void KeDatabase::takeStep (bool undoing, bool replayRows, juce::String& name)
{
    const char* log = undoing ? "UndoStack" : "RedoStack";
    auto pop = [&] (juce::String& description)
    {
        if (!replayRows)
            dropTopRow (log, description);
        else if (undoing)
            undoStep (description);
        else
            redoStep (description);
    };

    pop (name);
    if (name.isEmpty())
        return;

    juce::String popped;
    while (topRowid (log) != 0)
    {
        pop (popped);
        if (popped == name)
            break;
    }
}

bool KeDatabase::dropRowsOfDeletedParents()
{
    struct Orphan
    {
        juce::String table;
        long long rowid;
        int foreignKey;
    };

    std::vector<Orphan> orphans;
    {
        auto check = db.execQuery ("PRAGMA foreign_key_check");
        for (; !check.eof(); check.nextRow())
            orphans.push_back ({textAt (check, 0), check.fieldInt64 (1), check.fieldInt (3)});
    }

    const auto logTop = topRowid ("UndoStack");
    bool dropped = false;

    for (auto& orphan : orphans)
    {
        juce::String column, onDelete;
        {
            auto keys = db.execQuery (("PRAGMA foreign_key_list('" + orphan.table + "')").toRawUTF8());
            for (; !keys.eof(); keys.nextRow())
                if (keys.fieldInt (0) == orphan.foreignKey)
                {
                    column = textAt (keys, 3);
                    onDelete = textAt (keys, 6);
                }
        }

        const auto where = " WHERE rowid = " + juce::String (orphan.rowid);
        if (onDelete == "CASCADE")
            db.execDML (("DELETE FROM " + orphan.table + where).toRawUTF8());
        else if (onDelete == "SET NULL")
            db.execDML (("UPDATE " + orphan.table + " SET " + column + " = NULL" + where).toRawUTF8());
        else
            continue;

        dropped = true;
    }

    // What the triggers logged for these rows is no part of the step.
    db.execDML (("DELETE FROM UndoStack WHERE rowid > " + juce::String (logTop)).toRawUTF8());
    return dropped;
}

void KeDatabase::runReplayTransaction (const std::function<void()>& body)
{
    // The whole step is one transaction: rows come back in the reverse order of their
    // deletion, children before their parents, so foreign keys are checked at its end; any
    // failure puts both logs and every table back as they were.
    db.execDML ("BEGIN TRANSACTION");

    try
    {
        db.execDML ("PRAGMA defer_foreign_keys = ON");
        db.execDML ("INSERT INTO MessageEditScope VALUES(1)");
        body();
        db.execDML ("DELETE FROM MessageEditScope");

        try
        {
            db.execDML ("COMMIT");
        }
        catch (const CppSQLite3Exception&)
        {
            // A row can come back whose parent has been deleted for good since (tracks are
            // deleted without undo). It goes the way that deletion took its siblings, and
            // the rest of the step stands. The failed COMMIT left the transaction open.
            if (!dropRowsOfDeletedParents())
                throw;

            db.execDML ("COMMIT");
        }
    }
    catch (const CppSQLite3Exception&)
    {
        try
        {
            db.execDML ("ROLLBACK");
        }
        catch (const CppSQLite3Exception&)
        {
            // SQLite has already rolled the transaction back.
        }
        throw;
    }
}

bool KeDatabase::replay (bool undoing)
{
    juce::String name;
    std::optional<CppSQLite3Exception> failure;

    try
    {
        runReplayTransaction ([&] { takeStep (undoing, true, name); });
    }
    catch (const CppSQLite3Exception& e)
    {
        failure = e;
    }

    // Left on its log, a step that cannot be replayed would fail again at every request and
    // hide every step behind it: it is reported once and taken off.
    if (failure.has_value())
    {
        try
        {
            runReplayTransaction ([&] { takeStep (undoing, false, name); });
        }
        catch (const CppSQLite3Exception& e)
        {
            showError (e);
        }

        const auto step = name.isEmpty() ? juce::String ("The last change") : "'" + name + "'";
        const auto doneWord = undoing ? juce::String ("undone") : juce::String ("redone");
        const auto logWord = undoing ? juce::String ("undo") : juce::String ("redo");
        dialogs().showMessageBox (Dialogs::Icon::warning, undoing ? "Cannot undo" : "Cannot redo",
                                  step + " could not be " + doneWord + " and has been removed from the " + logWord +
                                      " history.\n\n" + juce::String::fromUTF8 (failure->message.c_str()),
                                  "OK", nullptr);
    }

    try
    {
        lastUndoTopRowid = (int)topRowid ("UndoStack");
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
    }

    return true;
}

bool KeDatabase::undo()
{
    if (!opened || !logsReady || undoDepth > 0)
        return false;

    try
    {
        if (topRowid ("UndoStack") == 0)
            return false;
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
        return false;
    }

    return replay (true);
}

bool KeDatabase::redo()
{
    if (!opened || !logsReady || undoDepth > 0)
        return false;

    try
    {
        // Anything logged since the last undo or redo makes the redo log stale.
        if (topRowid ("UndoStack") != lastUndoTopRowid)
            db.execDML ("DELETE FROM RedoStack");

        if (topRowid ("RedoStack") == 0)
            return false;
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
        return false;
    }

    return replay (false);
}
