#include "SqlText.h"

#include <charconv>
#include <cmath>

void escapeSqlText (juce::String& text)
{
    text = text.replace ("'", "''").replace ("\\", "/");
}

juce::String toStoredText (const juce::String& text)
{
    return text.replace ("\\", "/");
}

namespace
{
juce::String toChars (double value, std::chars_format format)
{
    // "inf" and "nan" would read as names of columns, and the statement would fail: a value
    // copied from a damaged row is written as SQLite reads and stores it.
    if (std::isnan (value))
        return "NULL";
    if (std::isinf (value))
        return value > 0.0 ? "1e999" : "-1e999";

    char buffer[400];
    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, 6);
    return juce::String (buffer, (size_t)(result.ptr - buffer));
}
} // namespace

juce::String formatSixDecimals (double value)
{
    return toChars (value, std::chars_format::fixed);
}

juce::String formatSixSignificant (double value)
{
    return toChars (value, std::chars_format::general);
}

SqlValue storedTextValue (const juce::String& text)
{
    return SqlValue::text (toStoredText (text).toStdString());
}

SqlValue containsPattern (const juce::String& text)
{
    return SqlValue::text (("%" + toStoredText (text) + "%").toStdString());
}
