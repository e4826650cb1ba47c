/*
 * Wraps one SQLite connection: it opens and closes the handle, keeps a busy timeout that applies
 * across opens, and runs SQL either as plain text or as prepared statements with bound parameters.
 * execQuery compiles, binds and steps once, then hands the statement to a CppSQLite3Query that is
 * either on its first row or at its end; execDML with parameters, and execScalar, are built on it.
 * Each call that needs the connection checks for an open handle first, and SQLite failures become
 * CppSQLite3Exception.
 */
#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"

#include <sqlite3.h>

#include <cstdlib>

CppSQLite3DB::~CppSQLite3DB()
{
    close();
}

void CppSQLite3DB::open (const char* fileName)
{
    const int result = sqlite3_open (fileName, &handle);

    if (result != SQLITE_OK)
        throw CppSQLite3Exception (result, sqlite3_errmsg (handle));

    // The timeout is stored even while no handle exists, so a value set before open takes effect
    // here.
    setBusyTimeout (busyTimeoutMs);
}

void CppSQLite3DB::close()
{
    if (handle != nullptr)
    {
        // Statements still held by stray cursors must not keep the file open.
        sqlite3_close_v2 (handle);
        handle = nullptr;
    }
}

void CppSQLite3DB::setBusyTimeout (int milliseconds)
{
    busyTimeoutMs = milliseconds;

    if (handle != nullptr)
        sqlite3_busy_timeout (handle, milliseconds);
}

void CppSQLite3DB::checkDB() const
{
    if (handle == nullptr)
        throw CppSQLite3Exception (cppSQLiteError, "Database not open");
}

int CppSQLite3DB::execDML (const char* sql)
{
    checkDB();
    char* error = nullptr;
    // sqlite3_exec runs every statement in the text, and sqlite3_changes then counts only the last
    // INSERT, UPDATE or DELETE to finish.
    const int result = sqlite3_exec (handle, sql, nullptr, nullptr, &error);

    if (result != SQLITE_OK)
        throw CppSQLite3Exception (result, error, true);

    return sqlite3_changes (handle);
}

int CppSQLite3DB::execDML (const char* sql, const SqlValues& parameters)
{
    auto query = execQuery (sql, parameters);

    // Stepping to the end finishes the statement, so the change count below covers all of it.
    while (!query.eof())
        query.nextRow();

    return sqlite3_changes (handle);
}

CppSQLite3Query CppSQLite3DB::execQuery (const char* sql)
{
    return execQuery (sql, {});
}

CppSQLite3Query CppSQLite3DB::execQuery (const char* sql, const SqlValues& parameters)
{
    checkDB();
    auto* statement = compile (sql);

    // A text of nothing but blanks or comments compiles to no statement at all.
    if (statement == nullptr)
        return CppSQLite3Query (handle, nullptr, true);

    try
    {
        bind (statement, parameters);
    }
    catch (...)
    {
        sqlite3_finalize (statement);
        throw;
    }

    // The first step happens here, so a row-returning query comes back on its first row and an
    // INSERT or UPDATE has already run.
    const int result = sqlite3_step (statement);

    if (result == SQLITE_DONE)
        return CppSQLite3Query (handle, statement, true);

    if (result == SQLITE_ROW)
        return CppSQLite3Query (handle, statement, false);

    // sqlite3_finalize returns the failed step's error code, which goes into the exception
    // together with the connection's message.
    const int code = sqlite3_finalize (statement);
    throw CppSQLite3Exception (code, sqlite3_errmsg (handle));
}

int CppSQLite3DB::execScalar (const char* sql)
{
    auto query = execQuery (sql);

    if (query.eof() || query.numFields() < 1)
        throw CppSQLite3Exception (cppSQLiteError, "Invalid scalar query");

    // atoi turns NULL or non-numeric text into 0 and stops at the first non-digit: "12abc" gives
    // 12.
    return std::atoi (query.fieldText (0).c_str());
}

bool CppSQLite3DB::tableExists (const char* table)
{
    checkDB();
    auto* statement = compile ("select count(*) from sqlite_master where type='table' and name=?");
    // The query holds the statement before bind runs, so the statement is already held if bind
    // throws.
    CppSQLite3Query query (handle, statement, true);
    bind (statement, {SqlValue::text (table)});

    if (sqlite3_step (statement) != SQLITE_ROW)
        throw CppSQLite3Exception (cppSQLiteError, "Invalid scalar query");

    return sqlite3_column_int (statement, 0) > 0;
}

long long CppSQLite3DB::lastInsertRowId() const
{
    checkDB();
    return sqlite3_last_insert_rowid (handle);
}

long long CppSQLite3DB::totalChanges() const
{
    checkDB();
    return sqlite3_total_changes (handle);
}

sqlite3_stmt* CppSQLite3DB::compile (const char* sql)
{
    checkDB();
    sqlite3_stmt* statement = nullptr;
    // A length of -1 reads up to the terminating zero. Only the first statement in the text is
    // compiled.
    const int result = sqlite3_prepare (handle, sql, -1, &statement, nullptr);

    if (result != SQLITE_OK)
        throw CppSQLite3Exception (result, nullptr);

    return statement;
}

void CppSQLite3DB::bind (sqlite3_stmt* statement, const SqlValues& parameters)
{
    // SQLite numbers parameters from 1, so the n-th value fills the n-th "?".
    int index = 1;

    for (auto& value : parameters)
    {
        int result = SQLITE_OK;

        switch (value.type)
        {
            case SqlValue::Type::null:
                result = sqlite3_bind_null (statement, index);
                break;
            case SqlValue::Type::integer:
                result = sqlite3_bind_int64 (statement, index, value.integerValue);
                break;
            case SqlValue::Type::real:
                result = sqlite3_bind_double (statement, index, value.realValue);
                break;
            case SqlValue::Type::text:
                // SQLITE_TRANSIENT makes SQLite keep its own copy, so the text does not need to
                // outlive the call.
                result = sqlite3_bind_text (statement, index, value.textValue.data(), (int)value.textValue.size(),
                                            SQLITE_TRANSIENT);
                break;
        }

        if (result != SQLITE_OK)
            throw CppSQLite3Exception (result, sqlite3_errmsg (handle));

        ++index;
    }
}
