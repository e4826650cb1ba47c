// A light show holding times as a damaged disk or a library from elsewhere may leave them (a
// cue of months, fades and memos without end, starts before the track or ages after it), opened
// through the whole window: the light-show list, the song editor zoomed in on them and the set
// player show them within the track, and the engine's ticks over them reach the memo panels.
#include "StandingPlayer.h"
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "datastore/RowReading.h"
#include "shell/MainHostWindow.h"
#include "shell/VertPanel.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/library/LightShowList.h"
#include "workspace/setplayer/SetMemoPanel.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/show/ShowEngine.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

namespace
{
class HostileTimesWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();

        // The first song's light show (a track of 75 s) gets the damaged rows; its bank
        // "Movers" has the "Off" preset that cues with a length need.
        const auto& track = driver.library().tracks.front();
        const auto show = juce::String (track.lightShowId);
        auto& database = *KeDatabase::getInstance();
        const auto addCue = [&] (const char* values)
        {
            return database.insertRow ("INSERT INTO LuxanCues(LightShowID, CueTime, CueDuration, FadeInTime, "
                                       "FadeOutTime, BankName, PresetName) VALUES(" +
                                       show + ", " + values + ", 'Movers', 'Sweep')");
        };
        monthsLong = addCue ("30, 1e7, 1, 2");
        agesLate = addCue ("1e9, 0, 0, 0");
        earlyWithoutEnd = addCue ("-5, 3e38, 1e999, 1e999");
        for (const char* values : {"-5, -1e999, 'Early', 'Before the start'", "60, 1e9, 'Last', 'Until the very end'",
                                   "1e999, 4, 'Never', 'Ages after the end'"})
            database.execDML ("INSERT INTO ShowMemos(LightShowID, MemoTime, MemoLength, ShortName, Memo) VALUES(" +
                              show + ", " + values + ")");
        stored = storedRows();
    }

    WaveEditor& editor() { return *timelineInstance->waveEditor; }

    juce::StringArray storedRows() const
    {
        juce::StringArray rows;
        KeDatabase::getInstance()->forEachRow (
            "SELECT printf('%g %g %g %g', CueTime, CueDuration, FadeInTime, FadeOutTime) FROM LuxanCues UNION ALL "
            "SELECT printf('%g %g', MemoTime, MemoLength) FROM ShowMemos",
            {}, [&rows] (const CppSQLite3Query& row) { rows.add (textAt (row, 0)); });
        return rows;
    }

    // "time length fade-in fade-out" of the editor's cue of that id, or memo of that short name.
    juce::String timesOf (int cueId, const juce::String& memoName = {})
    {
        for (auto* object : editor().objects)
        {
            const auto* memo = dynamic_cast<TimelineMemo*> (object);
            if (memo != nullptr ? memo->shortName == memoName
                                : object->getObjectType() == TimelineObj::cueType && object->id == cueId)
                return juce::String (object->time) + " " + juce::String (object->length) + " " +
                       juce::String (object->fadeInTime) + " " + juce::String (object->fadeOutTime);
        }
        return "missing";
    }

    // Shows the window [from, to] of track time, as zooming with the wheel would.
    void showWindow (double from, double to)
    {
        editor().window.viewStart = from;
        editor().window.viewEnd = to;
        editor().window.viewLength = to - from;
        editor().layoutObjects();
        editor().repaint();
        driver.pump (100);
    }

    StandingPlayer player; // outlives the window, whose engine may be reading it
    WindowDriver driver;
    int monthsLong = 0, agesLate = 0, earlyWithoutEnd = 0;
    juce::StringArray stored;
};
} // namespace

TEST_F (HostileTimesWindow, ListEditorAndSetPlayerShowThemWithinTheTrackAndLeaveTheRowsAsStored)
{
    const auto& library = driver.library();
    const auto& track = library.tracks.front();

    loadLibraryTrack (track.id);
    ASSERT_TRUE (driver.pumpUntil ([&] { return Timeline::getCurrentLightShowId() == track.lightShowId; }));
    ASSERT_TRUE (driver.pumpUntil ([&] { return editor().overview.getThumbnail().isFullyLoaded(); }));
    EXPECT_TRUE (lightShowListInstance->isShowing());
    EXPECT_TRUE (Timeline::isReadOnly());

    EXPECT_EQ (timesOf (monthsLong), "30 45 1 2");
    EXPECT_EQ (timesOf (agesLate), "75 0 0 0");
    EXPECT_EQ (timesOf (earlyWithoutEnd), "0 75 75 0");
    EXPECT_EQ (timesOf (0, "Early"), "0 75 0 0");
    EXPECT_EQ (timesOf (0, "Last"), "60 15 0 0");
    EXPECT_EQ (timesOf (0, "Never"), "75 0 0 0");
    for (auto* object : editor().objects)
        EXPECT_TRUE (object->enabled) << object->id;
    driver.snapshot (driver.content(), "light-show-list");

    // Played up to 70 s: the last memo that started, years long in the row, is still shown.
    // No sound card here: the engine's ticks read a player standing at 70 s.
    player.position = 70.0;
    editor().engine.setPlayer (&player);
    ASSERT_TRUE (driver.pumpUntil (
        [&] { return lightShowListInstance->memoPanel->memoLabel->getText() == "Until the very end"; }))
        << lightShowListInstance->memoPanel->memoLabel->getText();

    driver.window().switchView (MainHostWindow::songEditorView, track.lightShowId);
    EXPECT_FALSE (Timeline::isReadOnly());
    Timeline::selectAll();
    showWindow (0.0, 75.0);
    driver.snapshot (*timelineInstance, "song-editor-whole-track");
    showWindow (35.0, 36.0); // inside the cue of months and its fade bars
    driver.snapshot (*timelineInstance, "song-editor-one-second");
    showWindow (74.5, 75.0); // the end, where the late rows now lie
    driver.snapshot (*timelineInstance, "song-editor-end");

    // No box but the players' own about the missing sound card: every damaged cue is playable.
    auto titles = driver.dialogs().titles();
    titles.removeString ("Audio preferences not set up");
    EXPECT_TRUE (titles.isEmpty()) << titles.joinIntoString (", ");

    // The set player loads the song afresh and catches up to where the player stands.
    driver.window().switchView (MainHostWindow::setPlayerView, library.showId);
    ASSERT_EQ (Timeline::getCurrentLightShowId(), track.lightShowId);
    ASSERT_TRUE (editor().isSetPlayerMode());
    ASSERT_TRUE (driver.pumpUntil (
        [&] { return setPlayerInstance->vertPanel->memoPanel->memoLabel.getText() == "Until the very end"; }))
        << setPlayerInstance->vertPanel->memoPanel->memoLabel.getText();
    driver.snapshot (driver.content(), "set-player");
    editor().engine.setPlayer (nullptr);

    EXPECT_EQ (storedRows(), stored);
}
