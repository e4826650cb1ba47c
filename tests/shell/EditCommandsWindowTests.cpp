// The Edit menu's commands on the light show open in the song editor, through the whole window
// over the generated library.
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/LuxanCueModel.h"
#include "datastore/RowReading.h"
#include "shell/CommandIds.h"
#include "shell/MainHostWindow.h"
#include "workspace/show/TimelineObj.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Every test starts in the song editor on the first generated track's light show, with the
// thumbnail loaded and the dialog record cleared, so the only boxes seen are the ones the test
// causes.
class EditCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
        const auto& track = driver.library().tracks.front();
        // Kept so that tests can add cues to this show and query it directly.
        lightShowId = track.lightShowId;
        Timeline::loadAudioFile (track.id);
        driver.window().switchView (MainHostWindow::songEditorView, lightShowId);
        ASSERT_TRUE (driver.pumpUntil ([&] { return editor().overview.getThumbnail().isFullyLoaded(); }));
        driver.pump (100);
        driver.dialogs().clear();
    }

    // Reached through the global timeline, which belongs to the open song editor.
    WaveEditor& editor() { return *timelineInstance->waveEditor; }
    MainHostWindow& window() { return driver.window(); }

    // Cue rows added to a light show for the test, at the given times.
    std::vector<int> addCues (int toLightShow, std::initializer_list<float> times)
    {
        // Each cue has duration 0, the test fade-in, bank "Movers" and preset "Sweep". The ids are
        // returned in the order of the times given.
        std::vector<int> ids;
        for (float t : times)
        {
            LuxanCueModel cue;
            cue.create (toLightShow, t, 0.0f, testFadeIn, 0.0f, "Movers", "Sweep");
            ids.push_back (cue.getId());
        }
        // The editor is refreshed so that the new cues exist as objects before select looks for
        // them.
        Timeline::refresh();
        return ids;
    }

    void select (const std::vector<int>& cueIds)
    {
        // Every object's flag is written: true only for cue objects in the list and false for all
        // others, count-ins included, so this replaces any earlier selection.
        for (auto* object : editor().objects)
            object->selected = object->getObjectType() == TimelineObj::cueType &&
                               std::find (cueIds.begin(), cueIds.end(), object->id) != cueIds.end();
    }

    // The test's cues carry a fade-in of their own, which the generated ones never have.
    static constexpr float testFadeIn = 0.125f;

    // The times of the light show's cues made by the test (or pasted from them), in order.
    std::vector<float> cueTimes (int ofLightShow, float fadeIn = testFadeIn)
    {
        // Filtering on the fade-in keeps generated cues out. 0.125 is exact in binary, so the
        // float stored and the one queried compare equal.
        std::vector<float> times;
        KeDatabase::getInstance()->forEachRow (
            "SELECT CueTime FROM LuxanCues WHERE LightShowID=? AND FadeInTime=? ORDER BY CueTime",
            {SqlValue::integer (ofLightShow), SqlValue::real (fadeIn)},
            [&times] (const CppSQLite3Query& row) { times.push_back (floatAt (row, 0)); });
        return times;
    }

    // A failed invocation ends this helper; the calling test carries on.
    void perform (juce::CommandID id) { ASSERT_TRUE (driver.invokeCommand (id)); }

    // Gives "title: message", or an empty string when no box was shown. An empty message still
    // leaves the ": ", as in "Nothing to redo!: ".
    juce::String lastBox()
    {
        auto& shown = driver.dialogs().shown();
        return shown.empty() ? juce::String() : shown.back().title + ": " + shown.back().message;
    }

    WindowDriver driver;
    int lightShowId = 0;
};
} // namespace

TEST_F (EditCommands, CopiedCuesArePastedAtThePlayHeadAsOneUndoStep)
{
    // An empty light show of its own, so that only the test's cues are there.
    const int target = driver.library().acousticLightShowId;
    const auto ids = addCues (lightShowId, {12.0f, 15.0f});
    select (ids);
    perform (CommandIds::copy);

    // The target show is made editable before pasting, because paste is refused in read-only mode.
    Timeline::loadLightShow (target, false);
    Timeline::setReadOnly (false);
    // With trimStart at 0, the play head at 40 is track time 40.
    editor().window.trimStart = 0.0;
    editor().playPosition = 40.0;
    perform (CommandIds::paste);

    // The earliest copied cue, 12, lands on 40, and the 3 s gap is kept: 15 lands on 43.
    EXPECT_EQ (cueTimes (target), (std::vector<float>{40.0f, 43.0f}));
    EXPECT_EQ (editor().objects.size(), 2);
    EXPECT_TRUE (driver.dialogs().shown().empty()) << lastBox().toStdString();

    // One undo removes both pasted cues from the database and from the editor.
    perform (CommandIds::undo);
    EXPECT_TRUE (cueTimes (target).empty());
    EXPECT_EQ (editor().objects.size(), 0);
}

TEST_F (EditCommands, PasteLandsTheEarliestOnTheTrackTimeOfThePlayHead)
{
    const auto ids = addCues (lightShowId, {12.0f, 15.0f});
    select (ids);
    perform (CommandIds::copy);

    // Play head 30 on a trim start of 10 is track time 40.
    editor().window.trimStart = 10.0;
    editor().playPosition = 30.0;
    perform (CommandIds::paste);

    // The originals stay because the paste goes into the same show; 12 and 15 land on 40 and 43.
    EXPECT_EQ (cueTimes (lightShowId), (std::vector<float>{12.0f, 15.0f, 40.0f, 43.0f}));
}

TEST_F (EditCommands, CopiesOfADamagedCueKeepItsRowAndTheOthersLandFromWhereTheEditorShowedIt)
{
    const int target = driver.library().acousticLightShowId;
    auto ids = addCues (lightShowId, {12.0f, 15.0f});
    // Its row starts before any time and never ends; the editor shows it at 0 and to the end.
    ids.push_back (KeDatabase::getInstance()->insertRow (
        "INSERT INTO LuxanCues(LightShowID, CueTime, CueDuration, FadeInTime, FadeOutTime, BankName, PresetName) "
        "VALUES(?, -1e999, 1e999, ?, 0, 'Movers', 'Sweep')",
        {SqlValue::integer (lightShowId), SqlValue::real (testFadeIn)}));
    Timeline::refresh();
    select (ids);
    perform (CommandIds::copy);

    Timeline::loadLightShow (target, false);
    Timeline::setReadOnly (false);
    editor().window.trimStart = 0.0;
    editor().playPosition = 40.0;
    perform (CommandIds::paste);

    // The infinite row must not cause an error box during the paste.
    EXPECT_TRUE (driver.dialogs().shown().empty()) << lastBox().toStdString();
    const float infinity = std::numeric_limits<float>::infinity();
    // The damaged copy keeps its stored time. The editor showed it at 0, which makes it the
    // earliest, so 0 is placed at 40: 12 lands on 52 and 15 on 55.
    EXPECT_EQ (cueTimes (target), (std::vector<float>{-infinity, 52.0f, 55.0f}));
    ASSERT_EQ (editor().objects.size(), 3);
    // The editor clamps the damaged copy to start at 0 and run the whole length of the file.
    EXPECT_EQ (editor().objects[0]->time, 0.0);
    EXPECT_EQ (editor().objects[0]->length, editor().window.fileLength);
}

TEST_F (EditCommands, ReadOnlyCopyIsRefusedAndTheEarlierCopyStillPastes)
{
    const auto ids = addCues (lightShowId, {12.0f});
    select (ids);
    perform (CommandIds::copy);

    // In read-only mode copy is refused and the clipboard keeps the earlier single cue.
    Timeline::setReadOnly (true);
    Timeline::selectAll();
    perform (CommandIds::copy);
    EXPECT_EQ (lastBox(), "Error: Copy only works when editing a lightshow.");
    EXPECT_EQ (driver.dialogs().shown().back().icon, Dialogs::Icon::info);

    perform (CommandIds::paste);
    EXPECT_EQ (lastBox(), "Error: Paste only works when editing a lightshow.");

    Timeline::setReadOnly (false);
    editor().playPosition = 50.0;
    // The one copied cue from the earlier copy lands on the play head at 50.
    perform (CommandIds::paste);
    EXPECT_EQ (cueTimes (lightShowId), (std::vector<float>{12.0f, 50.0f}));
}

TEST_F (EditCommands, CopyWithNothingOrOnlyCountInsSelectedKeepsTheClipboard)
{
    // Nothing has been copied since the window started, so the clipboard is empty.
    perform (CommandIds::paste);
    EXPECT_EQ (lastBox(), "Clipboard error: Nothing to paste!");

    int countIns = 0;
    for (auto* object : editor().objects)
    {
        object->selected = object->getObjectType() == TimelineObj::countInType;
        countIns += object->selected ? 1 : 0;
    }
    // The generated show needs at least one count-in for this case to mean anything.
    ASSERT_GT (countIns, 0);

    perform (CommandIds::copy);
    EXPECT_EQ (lastBox(), "Copy failed: No cues/memos are selected");
    // A failed copy leaves both clipboards as they were, which here means empty.
    EXPECT_TRUE (window().copiedCues.empty());
    EXPECT_TRUE (window().copiedMemos.empty());
}

TEST_F (EditCommands, CopiedRowsDeletedBeforePasteAreSkipped)
{
    const auto ids = addCues (lightShowId, {12.0f, 15.0f});
    select (ids);
    perform (CommandIds::copy);

    // The earlier cue goes: the later one alone lands on the play head, and no blank cue at 0.
    LuxanCueModel (ids[0]).deleteRow();
    editor().playPosition = 40.0;
    perform (CommandIds::paste);
    EXPECT_EQ (cueTimes (lightShowId), (std::vector<float>{15.0f, 40.0f}));
    int blankCues = 0;
    // Counts cues with a missing or empty bank name. A skipped row must not come back as a blank
    // cue.
    KeDatabase::getInstance()->forEachRow (
        "SELECT COUNT(*) FROM LuxanCues WHERE LightShowID=? AND IFNULL(BankName, '')=''",
        {SqlValue::integer (lightShowId)}, [&blankCues] (const CppSQLite3Query& row) { blankCues = intAt (row, 0); });
    EXPECT_EQ (blankCues, 0);

    // With every copied row deleted, paste shows an error and the show is left unchanged.
    LuxanCueModel (ids[1]).deleteRow();
    const auto before = cueTimes (lightShowId);
    driver.dialogs().clear();
    perform (CommandIds::paste);
    EXPECT_EQ (lastBox(), "Clipboard error: The copied cues and memos have been deleted since they were copied.");
    EXPECT_EQ (cueTimes (lightShowId), before);
}

TEST_F (EditCommands, SelectAllMarksEveryObjectAndNeedsTheEditor)
{
    perform (CommandIds::selectAll);
    ASSERT_GT (editor().objects.size(), 0);
    // Select All covers every object, and the editor's selection list matches the flags.
    EXPECT_EQ (editor().selection.size(), editor().objects.size());
    for (auto* object : editor().objects)
        EXPECT_TRUE (object->selected);

    Timeline::setReadOnly (true);
    perform (CommandIds::selectAll);
    EXPECT_EQ (lastBox(), "Error: 'Select All' only works when editing a lightshow.");
}

TEST_F (EditCommands, TrimsAreTakenAtTheTrackTimeOfThePlayHeadAndNeverMeetOrCross)
{
    auto& timeline = editor().window;
    const double length = timeline.fileLength;
    ASSERT_GT (length, 4.0);

    // The start is stored both in the editor and in the light show's row.
    editor().playPosition = 1.0;
    perform (CommandIds::setStartTime);
    EXPECT_FLOAT_EQ ((float)timeline.trimStart, 1.0f);
    EXPECT_FLOAT_EQ (LightShowModel (lightShowId).getFloat ("TrimStart"), 1.0f);

    // Counted from the new trim start: the end lands 2 seconds after it.
    editor().playPosition = 2.0;
    perform (CommandIds::setEndTime);
    EXPECT_NEAR (timeline.trimEnd, length - 3.0, 1e-4);
    EXPECT_NEAR (LightShowModel (lightShowId).getFloat ("TrimEnd"), length - 3.0, 1e-4);

    // A start at the end, and an end at the start, are refused and store nothing.
    editor().playPosition = 2.0;
    perform (CommandIds::setStartTime);
    EXPECT_EQ (lastBox(), "Error: The start time must lie before the end time.");
    // Track time 1 + 0 = 1 is the current start, so the end would meet it.
    editor().playPosition = 0.0;
    perform (CommandIds::setEndTime);
    EXPECT_EQ (lastBox(), "Error: The end time must lie after the start time.");
    EXPECT_FLOAT_EQ ((float)timeline.trimStart, 1.0f);
    EXPECT_NEAR (timeline.trimEnd, length - 3.0, 1e-4);
    EXPECT_FLOAT_EQ (LightShowModel (lightShowId).getFloat ("TrimStart"), 1.0f);

    Timeline::setReadOnly (true);
    perform (CommandIds::setEndTime);
    EXPECT_EQ (lastBox(), "Error: Trim commands only work when editing a lightshow.");
}

TEST_F (EditCommands, UndoAndRedoWithEmptyLogsSaySoAndReloadNothing)
{
    // With the history cleared, both undo and redo have nothing to work on.
    KeDatabase::getInstance()->clearUndoHistory();
    // Selecting everything first makes a reload visible, because reloaded objects lose their
    // flags.
    Timeline::selectAll();

    perform (CommandIds::undo);
    ASSERT_EQ (driver.dialogs().shown().size(), 1u);
    EXPECT_EQ (driver.dialogs().shown().back().title, "Nothing to undo!");
    EXPECT_EQ (driver.dialogs().shown().back().message, "");
    // A reload would have rebuilt the objects without their selection.
    EXPECT_EQ (editor().selection.size(), editor().objects.size());

    perform (CommandIds::redo);
    EXPECT_EQ (lastBox(), "Nothing to redo!: ");
}
