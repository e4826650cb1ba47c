/*
 * Creates, updates, copies and deletes LuxanCues rows through the record's id. create rebinds the
 * record to the new row it inserts, and duplicate relies on create while keeping the record on its
 * original row.
 */
#include "LuxanCueModel.h"
#include "KeDatabase.h"
#include "SqlText.h"

void LuxanCueModel::create (int lightShowId, float cueTime, float cueDuration, float fadeInTime, float fadeOutTime,
                            const juce::String& bankName, const juce::String& presetName)
{
    auto* database = KeDatabase::getInstance();
    const int newId = database->insertRow (
        "INSERT INTO LuxanCues(LightShowID, CueTime, CueDuration, FadeInTime, FadeOutTime, BankName, PresetName) "
        "VALUES(" +
            juce::String (lightShowId) + ", " + formatSixDecimals (cueTime) + ", " + formatSixDecimals (cueDuration) +
            ", " + formatSixDecimals (fadeInTime) + ", " + formatSixDecimals (fadeOutTime) + ", ?, ?)",
        {storedTextValue (bankName), storedTextValue (presetName)});
    // A failed insert, which gives 0, leaves id unchanged and notifies no one.
    if (newId == 0)
        return;

    id = newId;
    database->notify (tableName, id, 0);
}

void LuxanCueModel::update (double cueTime, double cueDuration, double fadeInTime, double fadeOutTime,
                            const juce::String& bankName, const juce::String& presetName)
{
    // Unlike create, the times go through formatSixSignificant, so a cue time of 1234.5678 would
    // be stored as 1234.57.
    KeDatabase::getInstance()->execDML (
        "UPDATE LuxanCues SET BankName=?,PresetName=?,CueTime=" + formatSixSignificant (cueTime) +
            ",CueDuration=" + formatSixSignificant (cueDuration) + ",FadeInTime=" + formatSixSignificant (fadeInTime) +
            ",FadeOutTime=" + formatSixSignificant (fadeOutTime) + " WHERE LuxanCueID=" + juce::String (id),
        {storedTextValue (bankName), storedTextValue (presetName)});
}

void LuxanCueModel::duplicate (int targetLightShowId, float timeOffset)
{
    // The getters run before create rebinds id, because arguments are evaluated before the call,
    // and restoring ownId afterwards keeps this record on its own cue; for example a cue at 12.5 s
    // with an offset of 4 lands at 16.5 s in the target show.
    const int ownId = id;
    create (targetLightShowId, getFloat ("CueTime") + timeOffset, getFloat ("CueDuration"), getFloat ("FadeInTime"),
            getFloat ("FadeOutTime"), getString ("BankName"), getString ("PresetName"));
    id = ownId;
}

void LuxanCueModel::deleteRow()
{
    KeDatabase::getInstance()->execDML ("DELETE FROM LuxanCues WHERE LuxanCueID=" + juce::String (id));
}
