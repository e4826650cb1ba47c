// Undo and redo of the library: temporary triggers log the statement that reverses every
// change of a tracked table into UndoStack; an undoable action is a marker row, the rows its
// statements logged, and its newest row carrying its description.
#include "KeDatabase.h"

void KeDatabase::beginUndoableAction (const juce::String& description)
{
    if (undoDepth++ > 0)
        return;

    suspendNotifications();
    execQuery ("BEGIN TRANSACTION");
    undoDescription = description;
    execQuery ("INSERT INTO UndoStack(Desc,Command) VALUES(?, '')", {SqlValue::text (description.toStdString())});
}

void KeDatabase::endUndoableAction()
{
    if (undoDepth == 0 || --undoDepth > 0)
        return;

    execQuery ("COMMIT");
    execQuery ("UPDATE UndoStack SET Desc = ? WHERE rowid = (SELECT MAX(rowid) FROM UndoStack)",
               {SqlValue::text (undoDescription.toStdString())});
    undoDescription.clear();
    resumeNotifications();
}

bool KeDatabase::undo()
{
    return false;
}

bool KeDatabase::redo()
{
    return false;
}
