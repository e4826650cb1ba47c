// Undo and redo of the library: temporary triggers log the statement that reverses every
// change of a tracked table into UndoStack; an undoable action is a marker row, the rows its
// statements logged, and its newest row carrying its description. Undo pops rows and runs
// them (their own reversals go to RedoStack); redo does the opposite.
#include "CppSQLite3Exception.h"
#include "KeDatabase.h"

namespace
{
juce::String textOf (const CppSQLite3Query& query, int column)
{
    return query.fieldDataType (column) == 5 ? juce::String()
                                             : juce::String::fromUTF8 (query.fieldText (column).c_str());
}
} // namespace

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

    execQuery ("COMMIT");
    undoDescription.clear();
    undoMarkerRowid = 0;
    resumeNotifications();
}

long long KeDatabase::topRowid (const char* table)
{
    auto query = db.execQuery ((juce::String ("SELECT MAX(rowid) FROM ") + table).toRawUTF8());
    return query.eof() || query.fieldDataType (0) == 5 ? 0 : query.fieldInt64 (0);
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
    description = textOf (top, 1);
    const auto command = textOf (top, 2);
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
            redo.add (textOf (logged, 0));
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
    description = textOf (top, 1);
    const auto command = textOf (top, 2);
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

bool KeDatabase::replay (bool undoing)
{
    const char* log = undoing ? "UndoStack" : "RedoStack";

    // The whole step is one transaction: rows come back in the reverse order of their
    // deletion, children before their parents, so foreign keys are checked at its end; any
    // failure puts both logs and every table back as they were.
    try
    {
        db.execDML ("BEGIN TRANSACTION");

        try
        {
            db.execDML ("PRAGMA defer_foreign_keys = ON");

            juce::String name, popped;
            undoing ? undoStep (name) : redoStep (name);

            if (name.isNotEmpty())
            {
                while (topRowid (log) != 0)
                {
                    undoing ? undoStep (popped) : redoStep (popped);
                    if (popped == name)
                        break;
                }
            }

            db.execDML ("COMMIT");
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
