#include "KeDatabase.h"
#include "AudioFileModel.h"
#include "CppSQLite3Exception.h"
#include "SetModel.h"
#include "SqlText.h"

#include "platform/Dialogs.h"
#include "platform/WholeFileWrites.h"

#include <juce_events/juce_events.h>

#include <sqlite3.h>

JUCE_IMPLEMENT_SINGLETON (KeDatabase)

namespace
{
// The tables whose changes undo and redo replay, in the order their triggers are made.
const char* const trackedTables[] = {"AudioFiles",  "LuxanCues", "LightShows", "MidiEvents",
                                     "SetElements", "Sets",      "ShowMemos"};
} // namespace

KeDatabase::KeDatabase() = default;

KeDatabase::~KeDatabase()
{
    close();
    clearSingletonInstance();
}

KeDatabase::ErrorsToLog::ErrorsToLog()
{
    ++getInstance()->errorsToLog;
}

KeDatabase::ErrorsToLog::~ErrorsToLog()
{
    --getInstance()->errorsToLog;
}

void KeDatabase::showError (const CppSQLite3Exception& e) const
{
    const juce::String title (CppSQLite3Exception::errorCodeAsString (e.errorCode));
    const auto text = juce::String::fromUTF8 (e.message.c_str());

    if (errorsToLog > 0)
    {
        // A statement that does not compile carries no detail of its own; the connection
        // still knows what went wrong.
        auto logged = "Library database: " + text;
        if (db.isConnected())
        {
            const auto detail = juce::String::fromUTF8 (sqlite3_errmsg (db.getHandle()));
            if (!text.contains (detail))
                logged << " (" << detail << ")";
        }
        juce::Logger::writeToLog (logged);
        return;
    }

    auto show = [&] { dialogs().showMessageBox (Dialogs::Icon::none, title, text, "OK", nullptr); };

    // The backup task reads from its worker thread; its errors are shown on the message
    // thread, and the worker waits until the box has been dismissed.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        show();
        return;
    }

    messageManager->callFunctionOnMessageThread (
        [] (void* context) -> void*
        {
            (*static_cast<decltype (show)*> (context))();
            return nullptr;
        },
        &show);
}

bool KeDatabase::open (const juce::String& path)
{
    if (path.isEmpty() || !juce::File (path).exists())
        return false;

    close();

    try
    {
        db.open (path.toRawUTF8());
        execQuery ("PRAGMA foreign_keys = ON;");
        createUndoTables();
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
    }

    opened = true;
    ++openings;
    undoDepth = 0;
    undoDescription.clear();
    lastUndoTopRowid = 0;
    changesAtOpen = db.isConnected() ? db.totalChanges() : 0;
    return true;
}

void KeDatabase::close()
{
    // An action still open ends here, as its own end would end it: what it did is kept and
    // the notification it held is delivered while the library can still be read.
    if (undoDepth > 0 && opened)
    {
        undoDepth = 1;
        endUndoableAction();
    }
    else if (undoDepth > 0)
    {
        undoDepth = 0;
        undoDescription.clear();
        resumeNotifications();
    }

    if (opened)
    {
        // Compacting rewrites the file; a session that wrote nothing leaves it byte for byte
        // as it was (a refused file, a check before an upgrade).
        const bool written = db.isConnected() && db.totalChanges() != changesAtOpen;
        if (logsReady)
        {
            execQuery ("DELETE FROM UndoStack");
            execQuery ("DELETE FROM RedoStack");
        }
        if (written)
            execQuery ("VACUUM");
    }

    db.close();
    opened = false;
    logsReady = false;
    undoDepth = 0;
}

int KeDatabase::execDML (const juce::String& sql)
{
    try
    {
        return db.execDML (sql.toRawUTF8());
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
        return 0;
    }
}

int KeDatabase::execDML (const juce::String& sql, const SqlValues& parameters)
{
    try
    {
        return db.execDML (sql.toRawUTF8(), parameters);
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
        return 0;
    }
}

CppSQLite3Query KeDatabase::execQuery (const juce::String& sql)
{
    return execQuery (sql, {});
}

CppSQLite3Query KeDatabase::execQuery (const juce::String& sql, const SqlValues& parameters)
{
    try
    {
        return db.execQuery (sql.toRawUTF8(), parameters);
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
        return {};
    }
}

void KeDatabase::advance (CppSQLite3Query& query)
{
    try
    {
        query.nextRow();
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
    }
}

int KeDatabase::insertRow (const juce::String& sql, const SqlValues& parameters)
{
    try
    {
        db.execDML (sql.toRawUTF8(), parameters);
        return (int)db.lastInsertRowId();
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
        return 0;
    }
}

std::vector<AudioFileModel> KeDatabase::searchAudioFiles (juce::String text)
{
    if (!opened)
        return {};

    return listOf<AudioFileModel> ("SELECT AudioFileID FROM AudioFiles WHERE Name LIKE ? ORDER BY Name",
                                   {containsPattern (text)});
}

std::vector<SetModel> KeDatabase::searchSets (juce::String text)
{
    if (!opened)
        return {};

    return listOf<SetModel> ("SELECT SetID FROM Sets WHERE Name LIKE ? ORDER BY Name", {containsPattern (text)});
}

bool KeDatabase::upgradeSchema (const juce::String& path, int version)
{
    if (version < 1 || version > 6)
        return false;

    close();

    const juce::File file (path);
    const juce::File backup (path + ".backup");
    if (!copyFileWhole (file, backup))
        return false;

    juce::StringArray steps;
    if (version < 2)
    {
        steps.add ("CREATE TABLE MidiEvents ( MidiEventID  integer PRIMARY KEY AUTOINCREMENT NOT NULL, Name         "
                   "varchar(50), Category     varchar(50)) ;");
        steps.add ("CREATE TABLE MidiMessages ( MidiMessageID  integer PRIMARY KEY NOT NULL, MidiEventID    integer, "
                   "Time         float(50) NOT NULL DEFAULT 0, OutDevice      varchar(50), Channel        integer NOT "
                   "NULL DEFAULT 0, Message        integer NOT NULL DEFAULT 192, Data1          integer NOT NULL "
                   "DEFAULT 0, Data2          integer NOT NULL DEFAULT 0, FOREIGN KEY (MidiEventID) REFERENCES "
                   "MidiEvents(MidiEventID) ON DELETE CASCADE ON UPDATE CASCADE );");
        steps.add ("ALTER TABLE ShowMemos ADD COLUMN StartMidiEventID integer REFERENCES MidiEvents(MidiEventID) ON "
                   "DELETE SET NULL ON UPDATE CASCADE");
        steps.add ("ALTER TABLE ShowMemos ADD COLUMN EndMidiEventID integer REFERENCES MidiEvents(MidiEventID) ON "
                   "DELETE SET NULL ON UPDATE CASCADE");
    }
    if (version < 3)
    {
        steps.add ("ALTER TABLE LightShows ADD COLUMN TrimStart float(50) DEFAULT 0");
        steps.add ("ALTER TABLE LightShows ADD COLUMN TrimEnd float(50) DEFAULT 0");
    }
    if (version < 4)
        steps.add ("ALTER TABLE LightShows ADD COLUMN AudioVolume float(50) DEFAULT 0");
    if (version < 5)
        steps.add ("ALTER TABLE SetElements ADD COLUMN Loop integer NOT NULL DEFAULT 0");
    if (version < 6)
        steps.add ("ALTER TABLE AudioFiles ADD COLUMN MainAudioFileID integer NOT NULL DEFAULT 0");
    steps.add ("ALTER TABLE SetElements ADD COLUMN Colour integer NOT NULL DEFAULT 0");
    steps.add ("ALTER TABLE Sets ADD COLUMN Type integer NOT NULL DEFAULT 0");
    steps.add ("UPDATE Things SET Value=7 WHERE Name='SchemaVersion'");

    // All or nothing: a file left half upgraded would read as version 7 without its columns.
    bool succeeded = false;
    try
    {
        db.open (path.toRawUTF8());
        db.execDML ("BEGIN TRANSACTION");

        try
        {
            for (auto& step : steps)
                db.execDML (step.toRawUTF8());

            db.execDML ("COMMIT");
            succeeded = true;
        }
        catch (const CppSQLite3Exception&)
        {
            db.execDML ("ROLLBACK");
            throw;
        }
    }
    catch (const CppSQLite3Exception& e)
    {
        showError (e);
    }

    db.close();
    return succeeded;
}

void KeDatabase::createUndoTables()
{
    // Reading the schema first turns a file that is no database into one error, not one
    // per statement below.
    db.execScalar ("SELECT COUNT(*) FROM sqlite_master");

    // The logs are temporary tables: they belong to the connection like their triggers,
    // and opening a file writes nothing into it.
    db.execDML ("CREATE TEMP TABLE UndoStack (Desc varchar(50),Command varchar(1000));");
    db.execDML ("CREATE TEMP TABLE RedoStack (Desc varchar(50),Command varchar(1000));");
    // Holds a row while an action is open or a step is replayed.
    db.execDML ("CREATE TEMP TABLE MessageEditScope (Open integer);");
    logsReady = true;

    for (auto* table : trackedTables)
        createUndoTriggers (table);

    // Edits of single messages are not undone, but a chunk's messages go with the chunk: the
    // foreign key removes them after their chunk, and only then are they logged, so that an
    // undo of the chunk's deletion brings them back. Nothing refers to a message's id, and
    // new messages may have taken it since, so a message comes back under a new one.
    juce::StringArray messageColumns;
    forEachRow ("PRAGMA main.table_info('MidiMessages')", {},
                [&messageColumns] (const CppSQLite3Query& row) { messageColumns.add (textAt (row, 1)); });
    messageColumns.removeString ("MidiMessageID");
    if (!messageColumns.isEmpty())
        createReinsertTrigger ("MidiMessages", messageColumns, false,
                               "old.MidiEventID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM MidiEvents WHERE "
                               "MidiEventID=old.MidiEventID)");

    // Nor is a single message's edit, but one change of many messages at once (a device set for
    // a whole chunk or more) is made inside an action and undone as that step: message updates
    // are logged only while an action is open or a step is replayed.
    if (!messageColumns.isEmpty())
        createUpdateTrigger ("MidiMessages", messageColumns, "EXISTS (SELECT 1 FROM MessageEditScope)");
}

void KeDatabase::createUndoTriggers (const juce::String& table)
{
    juce::StringArray columns;
    forEachRow ("PRAGMA main.table_info('" + table + "')", {},
                [&columns] (const CppSQLite3Query& row) { columns.add (textAt (row, 1)); });

    // A table the file lacks gets no triggers; the version check refuses such a file.
    if (columns.isEmpty())
        return;

    execQuery ("CREATE TEMP TRIGGER _" + table + "_it AFTER INSERT ON " + table + " BEGIN " +
               "INSERT INTO UndoStack VALUES(NULL, 'DELETE FROM " + table + " WHERE rowid='||new.rowid); " + "END;");

    // A track's length is measured from its file whenever it is not known (reading a show does
    // it): no edit of the user's, so it never becomes a step, nor does undoing a step put back
    // a length measured since. An update that changes only it is not logged at all.
    const juce::StringArray measured = table == "AudioFiles" ? juce::StringArray ("LengthSecs") : juce::StringArray();
    auto edited = columns;
    for (auto& column : measured)
        edited.removeString (column);

    juce::StringArray changes;
    if (!measured.isEmpty())
        for (auto& column : edited)
            changes.add ("old." + column + " IS NOT new." + column);

    createUpdateTrigger (table, edited, changes.joinIntoString (" OR "));
    createReinsertTrigger (table, columns, true, {});
}

void KeDatabase::createUpdateTrigger (const juce::String& table, const juce::StringArray& columns,
                                      const juce::String& condition)
{
    juce::String update = "CREATE TEMP TRIGGER _" + table + "_ut AFTER UPDATE ON " + table +
                          (condition.isEmpty() ? juce::String() : " WHEN " + condition) + " BEGIN " +
                          "INSERT INTO UndoStack VALUES(NULL, 'UPDATE " + table + " " + "SET ";
    for (int i = 0; i < columns.size(); ++i)
    {
        if (i > 0)
            update << ",";
        update << columns[i] << "='||quote(old." << columns[i] << ")||'";
    }
    update << " WHERE rowid='||old.rowid); END;";
    execQuery (update);
}

void KeDatabase::createReinsertTrigger (const juce::String& table, const juce::StringArray& columns, bool keepRowid,
                                        const juce::String& condition)
{
    juce::String remove = "CREATE TEMP TRIGGER _" + table + "_dt BEFORE DELETE ON " + table +
                          (condition.isEmpty() ? juce::String() : " WHEN " + condition) + " BEGIN " +
                          "INSERT INTO UndoStack VALUES(NULL, 'INSERT INTO " + table + "(" +
                          (keepRowid ? "rowid," : "") + columns.joinIntoString (",") + ") VALUES(" +
                          (keepRowid ? "'||old.rowid||','" : "'");
    for (int i = 0; i < columns.size(); ++i)
    {
        if (i > 0)
            remove << "','";
        remove << "||quote(old." << columns[i] << ")||";
    }
    remove << "')'); END;";
    execQuery (remove);
}

void KeDatabase::clearUndoHistory()
{
    if (!opened || !logsReady)
        return;

    execQuery ("DELETE FROM UndoStack");
    execQuery ("DELETE FROM RedoStack");
}

void KeDatabase::runWithoutUndo (const std::function<void()>& change)
{
    long long top = -1;
    if (opened && logsReady)
    {
        try
        {
            top = topRowid ("UndoStack");
        }
        catch (const CppSQLite3Exception& e)
        {
            showError (e);
        }
    }

    change();

    if (top < 0)
        return;

    execDML ("DELETE FROM UndoStack WHERE rowid > " + juce::String (top));
    execDML ("DELETE FROM RedoStack");
}
