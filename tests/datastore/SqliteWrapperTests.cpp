/*
 * Tests the CppSQLite3 wrapper on an in-memory SQLite database. It checks error-code names and the
 * "NAME[code]: detail" text of CppSQLite3Exception, and the errors for a closed connection, an
 * out-of-range field index, a moved-from cursor and an empty scalar query. It also covers walking
 * rows, table lookup and bound parameters. messageOf turns a throwing action into the message
 * string, so each expectation is one string comparison. MemoryDb gives each test a table T holding
 * (1,'one') and (2,'two').
 */
#include "datastore/CppSQLite3DB.h"
#include "datastore/CppSQLite3Exception.h"

#include <gtest/gtest.h>

namespace
{
// Only CppSQLite3Exception is caught, so any other exception escapes and fails the test. An action
// that returns normally yields "(nothing thrown)", which matches no expected error text.
std::string messageOf (const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CppSQLite3Exception& e)
    {
        return e.message;
    }
    return "(nothing thrown)";
}

struct MemoryDb
{
    MemoryDb()
    {
        db.open (":memory:");
        db.execDML ("CREATE TABLE T (a integer, b varchar(20)); INSERT INTO T VALUES (1, 'one'); "
                    "INSERT INTO T VALUES (2, 'two');");
    }
    CppSQLite3DB db;
};
} // namespace

TEST (SqliteWrapper, CodeNamesFollowSqliteAndUnknownCodesAreUnknownError)
{
    struct Case
    {
        int code;
        const char* name;
    };
    // Codes between the known ones (26 to 99) and negative codes all name UNKNOWN_ERROR, while
    // 1000 is the wrapper's own CPPSQLITE_ERROR.
    for (auto c :
         {Case{0, "SQLITE_OK"}, Case{1, "SQLITE_ERROR"}, Case{14, "SQLITE_CANTOPEN"}, Case{19, "SQLITE_CONSTRAINT"},
          Case{25, "SQLITE_RANGE"}, Case{26, "UNKNOWN_ERROR"}, Case{99, "UNKNOWN_ERROR"}, Case{100, "SQLITE_ROW"},
          Case{101, "SQLITE_DONE"}, Case{1000, "CPPSQLITE_ERROR"}, Case{-1, "UNKNOWN_ERROR"}})
        EXPECT_STREQ (CppSQLite3Exception::errorCodeAsString (c.code), c.name) << c.code;
}

TEST (SqliteWrapper, ExceptionTextIsNameCodeAndDetail)
{
    EXPECT_EQ (CppSQLite3Exception (19, "UNIQUE constraint failed").message,
               "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed");
    // A null detail leaves nothing after the ": ", not a crash.
    EXPECT_EQ (CppSQLite3Exception (5, nullptr).message, "SQLITE_BUSY[5]: ");
}

TEST (SqliteWrapper, ClosedConnectionSaysDatabaseNotOpen)
{
    CppSQLite3DB db;
    EXPECT_EQ (messageOf ([&] { db.execQuery ("SELECT 1"); }), "CPPSQLITE_ERROR[1000]: Database not open");
    EXPECT_EQ (messageOf ([&] { db.execDML ("SELECT 1"); }), "CPPSQLITE_ERROR[1000]: Database not open");
}

TEST (SqliteWrapper, CompileErrorCarriesNoExplanationButStepErrorDoes)
{
    MemoryDb m;
    // A statement that fails to compile throws with an empty detail. A NOT NULL failure carries
    // SQLite's explanation, and execQuery raises it at once, so the first step already runs inside
    // execQuery.
    EXPECT_EQ (messageOf ([&] { m.db.execQuery ("SELECT nothing FROM Nowhere"); }), "SQLITE_ERROR[1]: ");
    m.db.execDML ("CREATE TABLE U (x integer NOT NULL)");
    EXPECT_EQ (messageOf ([&] { m.db.execQuery ("INSERT INTO U VALUES (NULL)"); }),
               "SQLITE_CONSTRAINT[19]: NOT NULL constraint failed: U.x");
    EXPECT_EQ (messageOf ([&] { m.db.execDML ("INSERT INTO U VALUES (NULL)"); }),
               "SQLITE_CONSTRAINT[19]: NOT NULL constraint failed: U.x");
}

TEST (SqliteWrapper, CursorWalksRowsAndReportsNullType)
{
    MemoryDb m;
    m.db.execDML ("INSERT INTO T VALUES (NULL, NULL)");
    auto q = m.db.execQuery ("SELECT a, b FROM T ORDER BY rowid");
    std::vector<std::string> seen;
    // Columns are read in one pass: type code 5 is treated as null, and otherwise the integer of
    // column 0 is joined to the text of column 1.
    for (; !q.eof(); q.nextRow())
        seen.push_back (q.fieldDataType (0) == 5 ? "null" : std::to_string (q.fieldInt (0)) + q.fieldText (1));
    EXPECT_EQ (seen, (std::vector<std::string>{"1one", "2two", "null"}));
    // The column count is still available once the cursor has passed its last row.
    EXPECT_EQ (q.numFields(), 2);
}

TEST (SqliteWrapper, QueryWithoutRowsIsAtItsEndAndDataChangesRunInOneStep)
{
    MemoryDb m;
    EXPECT_TRUE (m.db.execQuery ("SELECT a FROM T WHERE a > 5").eof());
    // A DELETE run through execQuery executes at once and leaves the cursor at its end. The count
    // of 0 below shows it ran.
    EXPECT_TRUE (m.db.execQuery ("DELETE FROM T").eof());
    EXPECT_EQ (m.db.execScalar ("SELECT COUNT(*) FROM T"), 0);
}

TEST (SqliteWrapper, MovedCursorLeavesItsSourceWithoutStatement)
{
    MemoryDb m;
    CppSQLite3Query target;
    // A default-constructed query holds no statement, so any access throws.
    EXPECT_EQ (messageOf ([&] { target.eof(); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");

    {
        auto source = m.db.execQuery ("SELECT b FROM T ORDER BY a");
        // After the move the source holds no statement, while the target carries on at the
        // source's current row.
        target = std::move (source);
        EXPECT_FALSE (source.hasStatement());
        EXPECT_EQ (messageOf ([&] { source.fieldText (0); }), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    }

    // Rows are ordered by a, so the first row is "one" and the next is "two".
    EXPECT_EQ (target.fieldText (0), "one");
    target.nextRow();
    EXPECT_EQ (target.fieldText (0), "two");

    auto& self = target;
    // Moving a query onto itself keeps its statement and its position on "two".
    target = std::move (self);
    EXPECT_EQ (target.fieldText (0), "two");
}

TEST (SqliteWrapper, FieldIndexOutsideTheColumnsIsRefused)
{
    MemoryDb m;
    auto q = m.db.execQuery ("SELECT a FROM T");
    // Only indexes 0 to numFields()-1 are accepted. With one column, both 1 and -1 throw.
    EXPECT_EQ (messageOf ([&] { q.fieldInt (1); }), "CPPSQLITE_ERROR[1000]: Invalid field index requested");
    EXPECT_EQ (messageOf ([&] { q.fieldInt (-1); }), "CPPSQLITE_ERROR[1000]: Invalid field index requested");
}

TEST (SqliteWrapper, ScalarAndTableExists)
{
    MemoryDb m;
    EXPECT_EQ (m.db.execScalar ("SELECT COUNT(*) FROM T"), 2);
    // The first column of the first row is read as an integer: '12abc' gives its leading 12, and
    // 'abc' gives 0.
    EXPECT_EQ (m.db.execScalar ("SELECT '12abc'"), 12);
    EXPECT_EQ (m.db.execScalar ("SELECT 'abc'"), 0);
    // A scalar query that returns no row throws rather than returning 0.
    EXPECT_EQ (messageOf ([&] { m.db.execScalar ("SELECT a FROM T WHERE a > 5"); }),
               "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    EXPECT_TRUE (m.db.tableExists ("T"));
    EXPECT_FALSE (m.db.tableExists ("Missing"));
    // The whole quoted text is looked up as one table name, so the OR clause inside it never makes
    // the lookup true.
    EXPECT_FALSE (m.db.tableExists ("x' OR '1'='1"));
}

TEST (SqliteWrapper, BoundTextReachesTheRowUnchanged)
{
    MemoryDb m;
    const std::string text = "it's 100% \"quoted\"; DROP TABLE T; --";
    // Bound values pass quotes, percent signs and semicolons into the row unchanged. T has no
    // integer primary key, so this third insert gets rowid 3.
    m.db.execDML ("INSERT INTO T VALUES (?, ?)", {SqlValue::integer (3), SqlValue::text (text)});
    auto q = m.db.execQuery ("SELECT b FROM T WHERE a = ?", {SqlValue::integer (3)});
    EXPECT_EQ (q.fieldText (0), text);
    EXPECT_EQ (m.db.lastInsertRowId(), 3);
}
