#include "LightShowModel.h"
#include "KeDatabase.h"
#include "LuxanCueModel.h"
#include "ShowMemoModel.h"
#include "SqlText.h"

namespace
{
template <typename Record> std::vector<Record> listOf (const juce::String& sql)
{
    std::vector<Record> records;
    auto query = KeDatabase::getInstance()->execQuery (sql);
    for (; query.hasRow(); KeDatabase::getInstance()->advance (query))
        records.emplace_back (query.fieldDataType (0) == 5 ? 0 : query.fieldInt (0));
    return records;
}

// Reads a column the way a getter does: NULL as empty text or 0, numbers as 32-bit floats.
juce::String textAt (const CppSQLite3Query& q, int column)
{
    return q.fieldDataType (column) == 5 ? juce::String() : juce::String::fromUTF8 (q.fieldText (column).c_str());
}

float floatAt (const CppSQLite3Query& q, int column)
{
    return q.fieldDataType (column) == 5 ? 0.0f : (float)q.fieldDouble (column);
}

int intAt (const CppSQLite3Query& q, int column)
{
    return q.fieldDataType (column) == 5 ? 0 : q.fieldInt (column);
}
} // namespace

void LightShowModel::create (int audioFileId, const juce::String& name, const juce::String& luxanShowName,
                             const juce::String& note, float tempo)
{
    auto* database = KeDatabase::getInstance();
    const int newId =
        database->insertRow ("INSERT INTO LightShows(AudioFileID, Name, LuxanShowName, Note, Tempo) "
                             "VALUES(" +
                                 juce::String (audioFileId) + ",?,?,?," + formatSixDecimals (tempo) + ")",
                             {storedTextValue (name), storedTextValue (luxanShowName), storedTextValue (note)});
    if (newId == 0)
        return;

    id = newId;
    database->notify (tableName, id, 0);
}

void LightShowModel::createAsCopyOf (int sourceId, const juce::String& name, const juce::String& note)
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Copy Lightshow");

    const LightShowModel source (sourceId);
    const int before = id;
    create (source.getInt ("AudioFileID"), name, source.getString ("LuxanShowName"), note, source.getFloat ("Tempo"));

    // Without a row of its own the copy would pour the source's cues into whatever it named before.
    if (id != before)
        copyCuesAndMemos (source);

    database->endUndoableAction();
}

void LightShowModel::copyCuesAndMemos (const LightShowModel& source)
{
    auto* database = KeDatabase::getInstance();
    deleteAllCues();
    deleteAllNotes();

    // One query per table reads what the getters of every cue and memo would.
    {
        auto cues = database->execQuery ("SELECT CueTime, CueDuration, FadeInTime, FadeOutTime, BankName, PresetName "
                                         "FROM LuxanCues WHERE LightShowID=" +
                                         juce::String (source.getId()) + " ORDER BY CueTime,CueDuration");
        for (; cues.hasRow(); KeDatabase::getInstance()->advance (cues))
            LuxanCueModel().create (id, floatAt (cues, 0), floatAt (cues, 1), floatAt (cues, 2), floatAt (cues, 3),
                                    textAt (cues, 4), textAt (cues, 5));
    }

    auto memos = database->execQuery ("SELECT MemoTime, ShortName, Memo, CountIn, StartMidiEventID, EndMidiEventID, "
                                      "MemoLength FROM ShowMemos WHERE LightShowID=" +
                                      juce::String (source.getId()) + " ORDER BY MemoTime");
    for (; memos.hasRow(); KeDatabase::getInstance()->advance (memos))
        ShowMemoModel().create (id, floatAt (memos, 0), textAt (memos, 1), textAt (memos, 2), intAt (memos, 3),
                                intAt (memos, 4), intAt (memos, 5), floatAt (memos, 6));
}

void LightShowModel::deleteAllCues()
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Delete All Cues");
    database->execDML ("DELETE FROM LuxanCues WHERE LightShowID=" + juce::String (id));
    database->endUndoableAction();
}

void LightShowModel::deleteAllNotes()
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Delete All Notes");
    database->execDML ("DELETE FROM ShowMemos WHERE LightShowID=" + juce::String (id));
    database->endUndoableAction();
}

void LightShowModel::deleteShow()
{
    auto* database = KeDatabase::getInstance();
    const auto rowId = juce::String (id);
    database->beginUndoableAction ("Delete Lightshow");
    database->execQuery ("DELETE FROM LuxanCues WHERE lightShowID=" + rowId);
    database->execQuery ("DELETE FROM ShowMemos WHERE lightShowID=" + rowId);
    database->execQuery ("DELETE FROM LightShows WHERE lightShowID=" + rowId);
    database->endUndoableAction();
}

void LightShowModel::addCue (const juce::String& bankName, const juce::String& presetName, float cueTime,
                             float cueDuration, float fadeInTime, float fadeOutTime)
{
    KeDatabase::getInstance()->execDML (
        "INSERT INTO LuxanCues(LightShowID,BankName,PresetName,CueTime,CueDuration,FadeInTime,FadeOutTime) VALUES(" +
            juce::String (id) + ",?,?, " + formatSixDecimals (cueTime) + ", " + formatSixDecimals (cueDuration) + ", " +
            formatSixDecimals (fadeInTime) + ", " + formatSixDecimals (fadeOutTime) + ")",
        {storedTextValue (bankName), storedTextValue (presetName)});
}

void LightShowModel::addMemo (const juce::String& shortName, const juce::String& memo, float memoTime, int countIn,
                              int startChunkId, int endChunkId, float memoLength)
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Add Memo");

    const int memoId =
        database->insertRow ("INSERT INTO ShowMemos(LightShowID,ShortName,Memo,MemoTime,MemoLength,CountIn) VALUES(" +
                                 juce::String (id) + ",?,?," + formatSixDecimals (memoTime) + "," +
                                 formatSixDecimals (memoLength) + "," + juce::String (countIn) + ")",
                             {storedTextValue (shortName), storedTextValue (memo)});

    if (memoId != 0)
    {
        ShowMemoModel added (memoId);

        if (startChunkId == -1)
            added.setNull ("StartMidiEventID");
        else
            added.setInt ("StartMidiEventID", startChunkId);

        if (endChunkId == -1)
            added.setNull ("EndMidiEventID");
        else
            added.setInt ("EndMidiEventID", endChunkId);
    }

    database->endUndoableAction();
}

std::vector<LuxanCueModel> LightShowModel::getCues() const
{
    return listOf<LuxanCueModel> ("SELECT LuxanCueID FROM LuxanCues WHERE LightShowID=" + juce::String (id) +
                                  " ORDER BY CueTime,CueDuration");
}

std::vector<ShowMemoModel> LightShowModel::getMemos() const
{
    return listOf<ShowMemoModel> ("SELECT ShowMemoID FROM ShowMemos WHERE LightShowID=" + juce::String (id) +
                                  " ORDER BY MemoTime");
}

int LightShowModel::getUseCount() const
{
    auto query = KeDatabase::getInstance()->execQuery ("SELECT COUNT(SetElementID) FROM SetElements WHERE "
                                                       "LightShowID=" +
                                                       juce::String (id));
    return query.hasRow() ? intAt (query, 0) : 0;
}
