#pragma once

#include "CppSQLite3Query.h"
#include "SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

// The one connection to an SQLite file. Every failure is thrown as CppSQLite3Exception;
// nothing here talks to the user. No lock of its own: SQLite serialises one connection.
class CppSQLite3DB
{
public:
    CppSQLite3DB() = default;
    virtual ~CppSQLite3DB();

    CppSQLite3DB (const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator= (const CppSQLite3DB&) = delete;

    void open (const char* fileName);
    void close();
    bool isConnected() const noexcept { return handle != nullptr; }

    void setBusyTimeout (int milliseconds);

    // Runs every statement of the text; returns the rows changed by the last one.
    int execDML (const char* sql);

    // Runs one statement with its "?" parameters bound, to its end; returns the rows changed.
    int execDML (const char* sql, const SqlValues& parameters);

    // Compiles one statement and steps it once; the cursor stands on the first row, or at
    // its end when there is none (a data-changing statement has then run completely).
    CppSQLite3Query execQuery (const char* sql);
    CppSQLite3Query execQuery (const char* sql, const SqlValues& parameters);

    int execScalar (const char* sql);
    bool tableExists (const char* table);

    // The row id of the last successful INSERT on this connection.
    long long lastInsertRowId() const;

    // Rows changed since the connection was opened, temporary tables included.
    long long totalChanges() const;

    sqlite3* getHandle() const noexcept { return handle; }

private:
    void checkDB() const;
    sqlite3_stmt* compile (const char* sql);
    void bind (sqlite3_stmt*, const SqlValues&);

    sqlite3* handle = nullptr;
    int busyTimeoutMs = 60000;
};
