#include "ShowMemoModel.h"
#include "KeDatabase.h"
#include "SqlText.h"

namespace
{
SqlValue chunkValue (int chunkId)
{
    return chunkId > 0 ? SqlValue::integer (chunkId) : SqlValue::null();
}
} // namespace

void ShowMemoModel::create (int lightShowId, float memoTime, const juce::String& shortName, const juce::String& memo,
                            int countIn, int startChunkId, int endChunkId, float memoLength)
{
    // The texts are bound, so a "$5" in a name or memo reaches the row as it was typed; the
    // chunk references go in with the row rather than as two updates after it.
    auto* database = KeDatabase::getInstance();
    const int newId = database->insertRow (
        "INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, Memo, CountIn, StartMidiEventID, "
        "EndMidiEventID) VALUES(" +
            juce::String (lightShowId) + ", " + formatSixSignificant (memoTime) + ", " +
            formatSixSignificant (memoLength) + ", ?, ?, " + juce::String (countIn) + ", ?, ?)",
        {storedTextValue (shortName), storedTextValue (memo), chunkValue (startChunkId), chunkValue (endChunkId)});
    if (newId == 0)
        return;

    id = newId;
    database->notify (tableName, id, 0);
}

void ShowMemoModel::duplicate (int targetLightShowId, float timeOffset)
{
    const int ownId = id;
    create (targetLightShowId, getFloat ("MemoTime") + timeOffset, getString ("ShortName"), getString ("Memo"),
            getInt ("CountIn"), getInt ("StartMidiEventID"), getInt ("EndMidiEventID"), getFloat ("MemoLength"));
    id = ownId;
}

void ShowMemoModel::deleteRow()
{
    KeDatabase::getInstance()->execDML ("DELETE FROM ShowMemos WHERE ShowMemoID=" + juce::String (id));
}
