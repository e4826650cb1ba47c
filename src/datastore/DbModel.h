#pragma once

#include <juce_core/juce_core.h>

// A handle on one row of one library table: reads and writes single columns by name, each
// one SQL statement, and tells the database's observers after every write. A value: copies
// name the same row, and nothing is cached, so every getter reads the database again.
// Message thread, except that the backup task reads with getString from its worker.
class DbModel
{
public:
    DbModel (const juce::String& tableName, const juce::String& idColumn, int id);
    virtual ~DbModel() = default;

    DbModel (const DbModel&) = default;
    DbModel& operator= (const DbModel&) = default;

    int getId() const noexcept { return id; }
    const juce::String& getTableName() const noexcept { return tableName; }
    const juce::String& getIdColumn() const noexcept { return idColumn; }

    // "" / 0 / 0.0 for NULL, for a row that does not exist and when no statement could run.
    juce::String getString (const juce::String& field) const;
    int getInt (const juce::String& field) const;
    float getFloat (const juce::String& field) const;

    // Each writes only when the stored value differs, then notifies (table, id, extra).
    void setString (const juce::String& field, const juce::String& value, int extra = 0);
    void setInt (const juce::String& field, int value, int extra = 0);
    void setFloat (const juce::String& field, float value, int extra = 0);

    // Always writes, then notifies.
    void setNull (const juce::String& field, int extra = 0);

    bool operator== (const DbModel& other) const noexcept { return id == other.id && tableName == other.tableName; }

protected:
    juce::String selectFieldSql (const juce::String& field) const;
    void notifyChanged (int extra) const;

    int id = 0;
    juce::String tableName;
    juce::String idColumn;
    bool noDb = false;
};
