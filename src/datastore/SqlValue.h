#pragma once

#include <string>
#include <vector>

// A value bound to a "?" parameter of a statement, so that text typed by the user never
// becomes part of the SQL itself.
struct SqlValue
{
    enum class Type
    {
        null,
        integer,
        real,
        text
    };

    Type type = Type::null;
    long long integerValue = 0;
    double realValue = 0.0;
    std::string textValue; // UTF-8

    static SqlValue null() { return {}; }
    static SqlValue integer (long long v)
    {
        SqlValue s;
        s.type = Type::integer;
        s.integerValue = v;
        return s;
    }
    static SqlValue real (double v)
    {
        SqlValue s;
        s.type = Type::real;
        s.realValue = v;
        return s;
    }
    static SqlValue text (std::string v)
    {
        SqlValue s;
        s.type = Type::text;
        s.textValue = std::move (v);
        return s;
    }
};

using SqlValues = std::vector<SqlValue>;
