#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A forward-only cursor over one compiled statement. Cursors are handed around by value:
// moving one moves the statement, and only the holder finalizes it.
class CppSQLite3Query
{
public:
    CppSQLite3Query() = default;
    CppSQLite3Query (sqlite3* connection, sqlite3_stmt* statement, bool endOfRows, bool ownsStatement = true);
    CppSQLite3Query (CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator= (CppSQLite3Query&& other) noexcept;
    CppSQLite3Query (const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator= (const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    // False for the empty cursor a failed statement leaves behind; every other call then
    // throws "Null Virtual Machine pointer".
    bool hasStatement() const noexcept { return statement != nullptr; }

    // True when there is a statement and it stands on a row: the check every reader makes.
    bool hasRow() const noexcept { return statement != nullptr && !endOfRows; }

    bool eof() const;
    void nextRow();
    int numFields() const noexcept { return columnCount; }
    int fieldDataType (int column) const;
    std::string fieldText (int column) const;
    int fieldInt (int column) const;
    long long fieldInt64 (int column) const;
    double fieldDouble (int column) const;
    void finalize();

private:
    void checkStatement() const;
    void checkColumn (int column) const;

    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
    bool endOfRows = true;
    int columnCount = 0;
    bool ownsStatement = false;
};
