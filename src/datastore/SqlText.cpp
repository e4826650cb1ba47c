#include "SqlText.h"

#include <charconv>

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
