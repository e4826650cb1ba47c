/*
 * Reads and writes one LightShows row through DbModel, keeps the stored tempo, volume and trims
 * within what playback can use, and manages the show's LuxanCues and ShowMemos rows by its id.
 * Numbers are formatted into the SQL text, and text is bound through "?" placeholders. create and
 * createAsCopyOf bind the record to a newly inserted row, and every other writer acts on whatever
 * row id names, so a new show must be created first. Changes of more than one statement sit
 * between beginUndoableAction and endUndoableAction, so one undo reverses them together.
 */
#include "LightShowModel.h"

#include "AudioFileModel.h"
#include "KeDatabase.h"
#include "LuxanCueModel.h"
#include "ShowMemoModel.h"
#include "SqlText.h"

#include <algorithm>
#include <cmath>

namespace
{
// A stored number as an editor that offers lowest to highest would have it.
float withinLimits (float stored, float lowest, float highest, float ifNotANumber)
{
    // NaN is tested first because every comparison with it is false, so std::clamp would pass it
    // through; for example a stored tempo of 500 comes back as 300, and a NaN tempo as 120.
    return std::isnan (stored) ? ifNotANumber : std::clamp (stored, lowest, highest);
}
} // namespace

float LightShowModel::tempoWithinLimits (float storedTempo)
{
    return withinLimits (storedTempo, lowestTempo, highestTempo, defaultTempo);
}

float LightShowModel::getTempo() const
{
    return tempoWithinLimits (getFloat ("Tempo"));
}

float LightShowModel::volumeWithinLimits (float storedVolumeDb)
{
    return withinLimits (storedVolumeDb, lowestVolumeDb, highestVolumeDb, defaultVolumeDb);
}

float LightShowModel::getVolumeDb() const
{
    return volumeWithinLimits (getFloat ("AudioVolume"));
}

LightShowModel::Trims LightShowModel::trimsWithinTrack (double storedStart, double storedEnd, double trackLength)
{
    // Zero, negative, infinite and NaN lengths all fall back to AudioFileModel::longestLengthSecs.
    const double length =
        trackLength > 0.0 && std::isfinite (trackLength) ? trackLength : AudioFileModel::longestLengthSecs;

    // Written so that a value that is not a number fails each test.
    Trims trims;
    if (storedStart >= 0.0 && storedStart < length)
        trims.start = storedStart;
    // The end is tested against what the start leaves, so the two trims never cover the whole
    // track: with a 200 s track and a start of 10, an end of 195 is not below 190 and is dropped
    // to 0, while the start of 10 is kept.
    if (storedEnd >= 0.0 && storedEnd < length - trims.start)
        trims.end = storedEnd;
    return trims;
}

LightShowModel::Trims LightShowModel::getTrims (double trackLength) const
{
    return trimsWithinTrack (getFloat ("TrimStart"), getFloat ("TrimEnd"), trackLength);
}

void LightShowModel::create (int audioFileId, const juce::String& name, const juce::String& luxanShowName,
                             const juce::String& note, float tempo)
{
    auto* database = KeDatabase::getInstance();
    // insertRow's result is the new row id, and the check below takes 0 to mean the insert failed.
    const int newId =
        database->insertRow ("INSERT INTO LightShows(AudioFileID, Name, LuxanShowName, Note, Tempo) "
                             "VALUES(" +
                                 juce::String (audioFileId) + ",?,?,?," + formatSixDecimals (tempo) + ")",
                             {storedTextValue (name), storedTextValue (luxanShowName), storedTextValue (note)});
    // On failure id keeps its old value and no notify goes out.
    if (newId == 0)
        return;

    id = newId;
    // Listeners hear of the new row only after id names it.
    database->notify (tableName, id, 0);
}

void LightShowModel::createAsCopyOf (int sourceId, const juce::String& name, const juce::String& note)
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Copy Lightshow");

    const LightShowModel source (sourceId);
    // create changes id only when the insert succeeds, so comparing with this value tells whether
    // a new row exists.
    const int before = id;
    // The copy takes the source's track, Luxan show name and tempo, with the caller's name and
    // note.
    create (source.getInt ("AudioFileID"), name, source.getString ("LuxanShowName"), note, source.getFloat ("Tempo"));

    // Without a row of its own the copy would pour the source's cues into whatever it named before.
    if (id != before)
        copyCuesAndMemos (source);

    database->endUndoableAction();
}

void LightShowModel::copyCuesAndMemos (const LightShowModel& source)
{
    auto* database = KeDatabase::getInstance();
    // Clearing first makes this show's cues and memos a replacement of the source's rather than an
    // addition to its own.
    deleteAllCues();
    deleteAllNotes();

    // One query per table reads what the getters of every cue and memo would.
    database->forEachRow ("SELECT CueTime, CueDuration, FadeInTime, FadeOutTime, BankName, PresetName "
                          "FROM LuxanCues WHERE LightShowID=" +
                              juce::String (source.getId()) + " ORDER BY CueTime,CueDuration",
                          {},
                          [this] (const CppSQLite3Query& cue)
                          {
                              // Columns are read by position, so the SELECT's column order must
                              // match create's parameter order; each temporary record binds to its
                              // new row and is then dropped.
                              LuxanCueModel().create (id, floatAt (cue, 0), floatAt (cue, 1), floatAt (cue, 2),
                                                      floatAt (cue, 3), textAt (cue, 4), textAt (cue, 5));
                          });

    database->forEachRow ("SELECT MemoTime, ShortName, Memo, CountIn, StartMidiEventID, EndMidiEventID, "
                          "MemoLength FROM ShowMemos WHERE LightShowID=" +
                              juce::String (source.getId()) + " ORDER BY MemoTime",
                          {},
                          [this] (const CppSQLite3Query& memo)
                          {
                              // The same positional mapping holds for memos: columns 4 and 5 carry
                              // the start and end MIDI event ids.
                              ShowMemoModel().create (id, floatAt (memo, 0), textAt (memo, 1), textAt (memo, 2),
                                                      intAt (memo, 3), intAt (memo, 4), intAt (memo, 5),
                                                      floatAt (memo, 6));
                          });
}

void LightShowModel::deleteAllCues()
{
    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Delete All Cues");
    // The delete runs inside its own undoable action, so when called alone it is one undo step.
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
    // The cues and memos go before the show's own row, all in one undoable action, so a single
    // undo brings the show back together with them.
    database->execQuery ("DELETE FROM LuxanCues WHERE lightShowID=" + rowId);
    database->execQuery ("DELETE FROM ShowMemos WHERE lightShowID=" + rowId);
    database->execQuery ("DELETE FROM LightShows WHERE lightShowID=" + rowId);
    database->endUndoableAction();
}

void LightShowModel::addCue (const juce::String& bankName, const juce::String& presetName, float cueTime,
                             float cueDuration, float fadeInTime, float fadeOutTime)
{
    // Only the two names are bound; the four times are written into the SQL text with six
    // decimals, and no undoable action is opened here.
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

    // The MIDI event ids are not part of this insert; they are set on the new row below, inside
    // the same undoable action, so one undo removes the memo with them.
    const int memoId =
        database->insertRow ("INSERT INTO ShowMemos(LightShowID,ShortName,Memo,MemoTime,MemoLength,CountIn) VALUES(" +
                                 juce::String (id) + ",?,?," + formatSixDecimals (memoTime) + "," +
                                 formatSixDecimals (memoLength) + "," + juce::String (countIn) + ")",
                             {storedTextValue (shortName), storedTextValue (memo)});

    if (memoId != 0)
    {
        ShowMemoModel added (memoId);

        // -1 is stored as SQL NULL, not as the number -1.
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
    // This is the same order that copyCuesAndMemos uses, so cues with equal start times come
    // shortest first.
    return KeDatabase::getInstance()->listOf<LuxanCueModel> (
        "SELECT LuxanCueID FROM LuxanCues WHERE LightShowID=" + juce::String (id) + " ORDER BY CueTime,CueDuration");
}

std::vector<ShowMemoModel> LightShowModel::getMemos() const
{
    return KeDatabase::getInstance()->listOf<ShowMemoModel> (
        "SELECT ShowMemoID FROM ShowMemos WHERE LightShowID=" + juce::String (id) + " ORDER BY MemoTime");
}

int LightShowModel::getUseCount() const
{
    // Every SetElements row that names this show counts once.
    auto query = KeDatabase::getInstance()->execQuery ("SELECT COUNT(SetElementID) FROM SetElements WHERE "
                                                       "LightShowID=" +
                                                       juce::String (id));
    return firstIntOf (query);
}
