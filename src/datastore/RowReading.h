#pragma once

#include "CppSQLite3Query.h"

#include <juce_core/juce_core.h>

// Reading the columns of a cursor the way every record does: NULL reads as empty text, 0 or
// 0.0. The cursor must stand on a row.

// SQLite's type code of a NULL column (SQLITE_NULL).
constexpr int sqliteNullType = 5;

inline bool isNullAt (const CppSQLite3Query& query, int column)
{
    return query.fieldDataType (column) == sqliteNullType;
}

inline juce::String textAt (const CppSQLite3Query& query, int column)
{
    return isNullAt (query, column) ? juce::String() : juce::String::fromUTF8 (query.fieldText (column).c_str());
}

inline int intAt (const CppSQLite3Query& query, int column)
{
    return isNullAt (query, column) ? 0 : query.fieldInt (column);
}

// Numbers as the 32-bit values the rest of the program keeps.
inline float floatAt (const CppSQLite3Query& query, int column)
{
    return isNullAt (query, column) ? 0.0f : (float)query.fieldDouble (column);
}

// The first column of the first row; 0 when there is no row (a failed statement included).
inline int firstIntOf (const CppSQLite3Query& query)
{
    return query.hasRow() && query.numFields() > 0 ? intAt (query, 0) : 0;
}
