/*
 * Implements the row handle on top of the KeDatabase singleton. Each getter runs a one-column
 * SELECT for this row and reads column 0 of the first row. Each setter except setNull first reads
 * the current value, writes an UPDATE only when it differs, and then notifies observers with the
 * table, id and extra. Every setter returns at once when noDb is set.
 */
#include "DbModel.h"
#include "KeDatabase.h"
#include "SqlText.h"

DbModel::DbModel (const juce::String& table, const juce::String& idCol, int rowId)
    : id (rowId), tableName (table), idColumn (idCol)
{
}

juce::String DbModel::selectFieldSql (const juce::String& field) const
{
    // Field, table and id column names are pasted into the text, and only the id is a number. For
    // example, table Sets, id column SetID, id 5 and field Name give "SELECT Name FROM Sets WHERE
    // SetID = 5".
    return "SELECT " + field + " FROM " + tableName + " WHERE " + idColumn + " = " + juce::String (id);
}

juce::String DbModel::getString (const juce::String& field) const
{
    auto query = KeDatabase::getInstance()->execQuery (selectFieldSql (field));

    // hasRow is false both for the empty cursor of a failed statement and for a missing row, so
    // both return an empty string.
    return query.hasRow() && query.numFields() > 0 ? textAt (query, 0) : juce::String();
}

int DbModel::getInt (const juce::String& field) const
{
    auto query = KeDatabase::getInstance()->execQuery (selectFieldSql (field));

    return firstIntOf (query);
}

float DbModel::getFloat (const juce::String& field) const
{
    auto query = KeDatabase::getInstance()->execQuery (selectFieldSql (field));

    return query.hasRow() && query.numFields() > 0 ? floatAt (query, 0) : 0.0f;
}

void DbModel::notifyChanged (int extra) const
{
    KeDatabase::getInstance()->notify (tableName, id, extra);
}

void DbModel::setString (const juce::String& field, const juce::String& value, int extra)
{
    if (noDb)
        return;

    // The comparison uses the converted text that the UPDATE would store, so a value that is equal
    // after conversion causes no write and no notification.
    const auto stored = toStoredText (value);

    if (getString (field) == stored)
        return;

    // The text is bound as a "?" parameter, while the field and table names are still pasted in.
    KeDatabase::getInstance()->execDML ("UPDATE " + tableName + " SET " + field + "=? WHERE " + idColumn + "=" +
                                            juce::String (id),
                                        {SqlValue::text (stored.toStdString())});
    notifyChanged (extra);
}

void DbModel::setInt (const juce::String& field, int value, int extra)
{
    if (noDb)
        return;

    if (getInt (field) == value)
        return;

    KeDatabase::getInstance()->execDML ("UPDATE " + tableName + " SET " + field + "=" + juce::String (value) +
                                        " WHERE " + idColumn + "=" + juce::String (id));
    notifyChanged (extra);
}

void DbModel::setFloat (const juce::String& field, float value, int extra)
{
    if (noDb)
        return;

    // The current value is read as a double rather than through getFloat. A NULL field counts as
    // 0.0, so setting 0 on a NULL field writes nothing.
    double current = 0.0;
    {
        auto query = KeDatabase::getInstance()->execQuery (selectFieldSql (field));
        if (query.hasRow() && query.numFields() > 0 && !isNullAt (query, 0))
            current = query.fieldDouble (0);
    }

    if (current == (double)value)
        return;

    KeDatabase::getInstance()->execDML ("UPDATE " + tableName + " SET " + field + "=" + formatSixDecimals (value) +
                                        " WHERE " + idColumn + "=" + juce::String (id));
    notifyChanged (extra);
}

void DbModel::setNull (const juce::String& field, int extra)
{
    if (noDb)
        return;

    // No comparison is made here, so observers are told even when the field was already NULL.
    KeDatabase::getInstance()->execDML ("UPDATE " + tableName + " SET " + field + "=NULL WHERE " + idColumn + "=" +
                                        juce::String (id));
    notifyChanged (extra);
}
