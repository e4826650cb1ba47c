#pragma once

#include <string>

// An error of the SQLite layer: a primary SQLite result code (or 1000 for errors of the
// wrapper itself) and the text "<code name>[<code>]: <detail>".
class CppSQLite3Exception
{
public:
    // When freeDetail is true the detail text was allocated by SQLite and is released here.
    CppSQLite3Exception (int code, char* detail, bool freeDetail);
    CppSQLite3Exception (int code, const char* detail);
    virtual ~CppSQLite3Exception() = default;

    static const char* errorCodeAsString (int code);

    int errorCode;
    std::string message;
};

// The wrapper's own code, for errors SQLite never saw.
constexpr int cppSQLiteError = 1000;
