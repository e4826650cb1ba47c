#pragma once

#include "SqlValue.h"

#include <juce_core/juce_core.h>

// The rules by which values reach the library's SQL and its stored texts.

// The quoting rule for user text placed between single quotes in SQL: quotes doubled and
// every backslash turned into "/", in place.
void escapeSqlText (juce::String& text);

// User text as it is stored when it is bound rather than quoted: backslashes become "/",
// so stored paths always use "/" and no stored text holds a backslash.
juce::String toStoredText (const juce::String& text);

// A floating-point value with six decimals ("%f"), independent of the C locale.
// Infinities are written "1e999" and "-1e999", and a value that is not a number "NULL", as
// SQLite stores them.
juce::String formatSixDecimals (double value);

// A floating-point value in the general form with at most six significant digits ("%g"),
// independent of the C locale: 12.5, 1234.57, 0.1. Infinities and a value that is not a
// number as above.
juce::String formatSixSignificant (double value);

// User text as a bound value, in its stored form.
SqlValue storedTextValue (const juce::String& text);

// The bound LIKE pattern of a name search: every stored text that contains the user's text.
SqlValue containsPattern (const juce::String& text);
