/*
 * Implements a forward-only cursor over a single compiled SQLite statement. nextRow steps the
 * statement and the field readers read the current row, each after checking that a statement is
 * present and that the column index is in range. Moving a cursor hands its statement to the target
 * and leaves the source empty. The destructor and move assignment finalize an owned statement and
 * swallow any error that finalize throws. A failed step finalizes the statement at once, so the
 * cursor becomes empty.
 */
#include "CppSQLite3Query.h"
#include "CppSQLite3Exception.h"

#include <sqlite3.h>

// The column count is read only here. A null statement gives 0, so every field reader on it
// throws.
CppSQLite3Query::CppSQLite3Query (sqlite3* c, sqlite3_stmt* s, bool eof, bool owns)
    : connection (c), statement (s), endOfRows (eof), columnCount (s != nullptr ? sqlite3_column_count (s) : 0),
      ownsStatement (owns)
{
}

CppSQLite3Query::CppSQLite3Query (CppSQLite3Query&& other) noexcept
    : connection (other.connection), statement (other.statement), endOfRows (other.endOfRows),
      columnCount (other.columnCount), ownsStatement (other.ownsStatement)
{
    // Emptying the source stops both destructors from finalizing the same statement. The source
    // then reports hasStatement false.
    other.statement = nullptr;
}

CppSQLite3Query& CppSQLite3Query::operator= (CppSQLite3Query&& other) noexcept
{
    if (this == &other)
        return *this;

    // Errors are swallowed because this operator is noexcept. finalize has already nulled the old
    // statement before it throws, so the move still completes.
    try
    {
        finalize();
    }
    catch (const CppSQLite3Exception&)
    {
    }

    connection = other.connection;
    statement = other.statement;
    endOfRows = other.endOfRows;
    columnCount = other.columnCount;
    ownsStatement = other.ownsStatement;
    other.statement = nullptr;
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    try
    {
        finalize();
    }
    catch (const CppSQLite3Exception&)
    {
    }
}

void CppSQLite3Query::checkStatement() const
{
    if (statement == nullptr)
        throw CppSQLite3Exception (cppSQLiteError, "Null Virtual Machine pointer");
}

void CppSQLite3Query::checkColumn (int column) const
{
    checkStatement();

    // The bound is the count captured at construction. With 2 columns, indices 0 and 1 pass and 2
    // throws.
    if (column < 0 || column >= columnCount)
        throw CppSQLite3Exception (cppSQLiteError, "Invalid field index requested");
}

bool CppSQLite3Query::eof() const
{
    checkStatement();
    return endOfRows;
}

void CppSQLite3Query::nextRow()
{
    checkStatement();
    const int result = sqlite3_step (statement);

    // The statement is kept after SQLITE_DONE, so eof keeps answering until the cursor is
    // finalized.
    if (result == SQLITE_DONE)
    {
        endOfRows = true;
        return;
    }

    if (result == SQLITE_ROW)
        return;

    // Any result other than a row or done finalizes the statement and throws the code from
    // finalize. The cursor is left empty, so hasStatement then reports false.
    const int code = sqlite3_finalize (statement);
    statement = nullptr;
    throw CppSQLite3Exception (code, sqlite3_errmsg (connection));
}

int CppSQLite3Query::fieldDataType (int column) const
{
    checkColumn (column);
    return sqlite3_column_type (statement, column);
}

std::string CppSQLite3Query::fieldText (int column) const
{
    checkColumn (column);
    auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
    // A NULL column gives a null pointer and so an empty string. Taking the length from the byte
    // count keeps any embedded zero bytes.
    if (text == nullptr)
        return {};
    return std::string (text, (size_t)sqlite3_column_bytes (statement, column));
}

int CppSQLite3Query::fieldInt (int column) const
{
    checkColumn (column);
    return sqlite3_column_int (statement, column);
}

long long CppSQLite3Query::fieldInt64 (int column) const
{
    checkColumn (column);
    return sqlite3_column_int64 (statement, column);
}

double CppSQLite3Query::fieldDouble (int column) const
{
    checkColumn (column);
    return sqlite3_column_double (statement, column);
}

void CppSQLite3Query::finalize()
{
    // A cursor made with ownsStatement false never finalizes its statement. A second call also
    // does nothing, because the statement is already null.
    if (statement == nullptr || !ownsStatement)
        return;

    const int code = sqlite3_finalize (statement);
    statement = nullptr;

    if (code != SQLITE_OK)
        throw CppSQLite3Exception (code, sqlite3_errmsg (connection));
}
