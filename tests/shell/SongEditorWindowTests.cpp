// The song editor over the generated library, driven through the whole window: the panel, and
// editing the light show on the waveform with the mouse.
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/RowReading.h"
#include "shell/MainHostWindow.h"
#include "shell/VertPanel.h"
#include "workspace/SongEditor.h"
#include "workspace/Timeline.h"
#include "workspace/TimelineCue.h"
#include "workspace/WaveEditor.h"

#include <gtest/gtest.h>

namespace
{
class SongEditorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
        const auto& track = driver.library().tracks.front();
        lightShowId = track.lightShowId;
        Timeline::loadAudioFile (track.id);
        driver.window().switchView (MainHostWindow::songEditorView, lightShowId);
        ASSERT_TRUE (driver.pumpUntil ([&] { return editor().overview.getThumbnail().isFullyLoaded(); }, 20000));
        driver.pump (100);
        editor().layoutObjects();
    }

    WaveEditor& editor() { return *timelineInstance->waveEditor; }

    // The editor's cue at that time; its box is where the mouse finds it.
    TimelineCue& cueAt (double time)
    {
        for (auto* object : editor().objects)
            if (auto* cue = dynamic_cast<TimelineCue*> (object); cue != nullptr && std::abs (cue->time - time) < 1e-3)
                return *cue;
        ADD_FAILURE() << "no cue at " << time;
        return *dynamic_cast<TimelineCue*> (editor().objects.getFirst());
    }

    // A point in the label box of a cue without length, above its fade handle.
    static juce::Point<int> labelPoint (const TimelineCue& cue)
    {
        return {(int)((cue.boxLeft + cue.boxRight) / 2), (int)cue.boxTop + 4};
    }

    // "time length bank preset" of every cue of the light show, in time order.
    juce::StringArray cueRows() const
    {
        juce::StringArray rows;
        KeDatabase::getInstance()->forEachRow (
            "SELECT printf('%.2f %.2f ', CueTime, CueDuration) || BankName || ' ' || PresetName FROM LuxanCues "
            "WHERE LightShowID = ? ORDER BY CueTime, LuxanCueID",
            {SqlValue::integer (lightShowId)}, [&rows] (const CppSQLite3Query& row) { rows.add (textAt (row, 0)); });
        return rows;
    }

    double secondsPerPixel() { return editor().window.viewLength / editor().getWidth(); }

    WindowDriver driver;
    int lightShowId = 0;
};
} // namespace

TEST_F (SongEditorWindow, OpensOnTheLightShowWithTheControllersBanksAndLeavesItsLightingShowAlone)
{
    ASSERT_NE (songEditorInstance, nullptr);
    auto& panel = *songEditorInstance;
    EXPECT_TRUE (panel.isShowing());
    EXPECT_TRUE (panel.titleLabel.getText().startsWith ("Editing "));
    EXPECT_TRUE (panel.titleLabel.getText().endsWith (" - Opening Tone - Default lightshow"))
        << panel.titleLabel.getText();
    EXPECT_EQ (panel.banksList.names, juce::StringArray ({"Front Wash", "Back Light", "Movers"}));
    EXPECT_EQ (panel.showCombo.getText(), "Club Night");
    EXPECT_FALSE (Timeline::isReadOnly());

    SongEditor::selectBankAndPreset ("Movers", "Circle");
    driver.pump (100);
    EXPECT_EQ (panel.presetsList.names, juce::StringArray ({"Off", "Sweep", "Circle", "Ballyhoo"}));
    EXPECT_EQ (panel.presetsList.getSelectedName(), "Circle");
    EXPECT_EQ (LightShowModel (lightShowId).getString ("LuxanShowName"), "Club Night");
    driver.snapshot (driver.content(), "song-editor");
}

TEST_F (SongEditorWindow, TapTempoByClicksLearnsTheTempo)
{
    auto& panel = *songEditorInstance;
    // The test's own clock and ticks: a loaded machine must not end learning between clicks.
    panel.stopTimer();
    juce::uint32 now = 100000;
    panel.millisecondCounter = [&] { return now; };
    for (int tap = 0; tap < 4; ++tap)
    {
        now += tap == 0 ? 5000 : 400;
        driver.click (panel.tapButton, {10, 10});
    }
    EXPECT_EQ (panel.tempoSlider.getValue(), 150.0);
    EXPECT_TRUE (panel.tempoSlider.learning);
    for (int tick = 0; tick < 21; ++tick)
        panel.timerCallback();
    EXPECT_FALSE (panel.tempoSlider.learning);
    EXPECT_EQ (LightShowModel (lightShowId).getFloat ("Tempo"), 150.0f);
}

TEST_F (SongEditorWindow, DraggingACueMovesItAsOneUndoStepAndAPressWithoutMotionSavesNothing)
{
    const auto before = cueRows();
    auto& cue = cueAt (24.0);
    const auto from = labelPoint (cue);

    driver.drag (editor(), from, from.withY (from.y + 5)); // no horizontal motion
    EXPECT_EQ (cueRows(), before);
    EXPECT_FALSE (KeDatabase::getInstance()->undo());

    const auto at = labelPoint (cueAt (24.0));
    driver.drag (editor(), at, at.translated (100, 0));
    const double moved = 24.0 + 100 * secondsPerPixel();
    EXPECT_TRUE (cueRows().contains (juce::String::formatted ("%.2f 0.00 Front Wash Blue", moved)))
        << cueRows().joinIntoString (" | ");

    EXPECT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_EQ (cueRows(), before);
}

TEST_F (SongEditorWindow, CtrlDraggingTwoSelectedCuesCopiesBothInOneUndoStep)
{
    const auto before = cueRows();
    driver.click (editor(), labelPoint (cueAt (16.0)));
    driver.click (editor(), labelPoint (cueAt (24.0)), juce::ModifierKeys::shiftModifier);
    ASSERT_EQ (editor().selection.size(), 2);

    const auto from = labelPoint (cueAt (16.0));
    driver.drag (editor(), from, from.translated (50, 0), juce::ModifierKeys::ctrlModifier);
    const double offset = 50 * secondsPerPixel();

    auto after = cueRows();
    EXPECT_EQ (after.size(), before.size() + 2);
    EXPECT_TRUE (after.contains (juce::String::formatted ("%.2f 0.00 Back Light Strobe", 16.0 + offset)));
    EXPECT_TRUE (after.contains (juce::String::formatted ("%.2f 0.00 Front Wash Blue", 24.0 + offset)));
    // The sources stay, and the copies are the selection.
    EXPECT_TRUE (after.contains ("16.00 0.00 Back Light Strobe"));
    ASSERT_EQ (editor().selection.size(), 2);
    for (auto* object : editor().selection)
        EXPECT_GT (object->time, 16.0 + offset - 0.01);

    EXPECT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_EQ (cueRows(), before);
}

TEST_F (SongEditorWindow, DraggingTheStartEdgeResizesTheCueAndStopsAtZero)
{
    // The 4-s cue at 9 s: its start edge, low in its box, away from the fade handle.
    auto& cue = cueAt (9.0);
    const juce::Point<int> edge (cue.startX + 2, (int)cue.boxBottom - 3);
    driver.drag (editor(), edge, edge.translated (-2000, 0));
    EXPECT_TRUE (cueRows().contains ("0.00 13.00 Front Wash Red")) << cueRows().joinIntoString (" | ");
}

TEST_F (SongEditorWindow, ALassoSelectsWhatItTouches)
{
    // From beside the 16-s cue's label, right of the 4-s one's, to inside the 24-s one's; the
    // labels may stand in different rows.
    const auto& a = cueAt (16.0);
    const auto& b = cueAt (24.0);
    const juce::Point<int> from ((int)cueAt (4.0).boxRight + 5, (int)a.boxTop + 2);
    const juce::Point<int> to ((int)b.boxLeft + 5, (int)b.boxTop + 2);
    driver.drag (editor(), from, to);
    juce::StringArray selected;
    for (auto* object : editor().selection)
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
            selected.add (cue->getLabel());
    EXPECT_TRUE (selected.contains (cueAt (16.0).getLabel()));
    EXPECT_TRUE (selected.contains (cueAt (24.0).getLabel()));
    EXPECT_FALSE (cueAt (4.0).selected);
}

TEST_F (SongEditorWindow, APresetDroppedOnTheWaveformBecomesAFourSecondCue)
{
    auto& panel = *songEditorInstance;
    SongEditor::selectBankAndPreset ("Back Light", "Amber");
    driver.pump (50);
    const int x = editor().window.timeToX (33.0, editor().getWidth());
    juce::DragAndDropTarget::SourceDetails details (PresetsList::dragDescription, &panel.presetsList,
                                                    {x, editor().waveHeight / 2});
    ASSERT_TRUE (editor().isInterestedInDragSource (details));
    editor().itemDropped (details);
    const double t = x * secondsPerPixel() + editor().window.viewStart;
    EXPECT_TRUE (cueRows().contains (juce::String::formatted ("%.2f 4.00 Back Light Amber", t)))
        << cueRows().joinIntoString (" | ");
    EXPECT_FALSE (editor().dropMarkerVisible);
}

namespace
{
// "time length name" of every memo of the light show, in time order.
juce::StringArray memoRows (int lightShowId)
{
    juce::StringArray rows;
    KeDatabase::getInstance()->forEachRow (
        "SELECT printf('%.2f %.2f ', MemoTime, MemoLength) || ShortName FROM ShowMemos WHERE LightShowID = ? "
        "ORDER BY MemoTime",
        {SqlValue::integer (lightShowId)}, [&rows] (const CppSQLite3Query& row) { rows.add (textAt (row, 0)); });
    return rows;
}

TimelineObj* memoAt (WaveEditor& editor, double time)
{
    for (auto* object : editor.objects)
        if (object->getObjectType() == TimelineObj::memoType && std::abs (object->time - time) < 1e-3)
            return object;
    return nullptr;
}
} // namespace

TEST_F (SongEditorWindow, DraggingAMemoMovesItAndItsDialogEditsItAsOneStepEach)
{
    const auto before = memoRows (lightShowId);
    auto* chorus = memoAt (editor(), 14.0);
    ASSERT_NE (chorus, nullptr);
    const juce::Point<int> inBox ((int)chorus->boxLeft + 30, (int)(chorus->boxTop + chorus->boxBottom) / 2);
    driver.drag (editor(), inBox, inBox.translated (40, 0));
    const double moved = 14.0 + 40 * secondsPerPixel();
    EXPECT_TRUE (memoRows (lightShowId).contains (juce::String::formatted ("%.2f 6.00 Chorus", moved)))
        << memoRows (lightShowId).joinIntoString (" | ");

    driver.pump (100); // the rebuilt memo's box is placed when it is drawn
    auto* memo = memoAt (editor(), moved);
    ASSERT_NE (memo, nullptr);
    juce::StringArray shownTexts;
    driver.dialogs().answerAlert (
        [&] (Dialogs::AlertRequest& request)
        {
            request.textFields[0].text = "Refrain";
            for (auto* component : request.customComponents)
                if (auto* text = dynamic_cast<juce::TextEditor*> (component))
                    shownTexts.add (text->getText());
            return 1;
        });
    driver.doubleClick (editor(), {(int)memo->boxLeft + 30, (int)(memo->boxTop + memo->boxBottom) / 2});
    EXPECT_TRUE (driver.dialogs().titles().contains ("Edit the memo:"));
    EXPECT_EQ (shownTexts, juce::StringArray ("All together now"));
    EXPECT_TRUE (memoRows (lightShowId).contains (juce::String::formatted ("%.2f 6.00 Refrain", moved)));

    EXPECT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_TRUE (memoRows (lightShowId).contains (juce::String::formatted ("%.2f 6.00 Chorus", moved)));
    EXPECT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_EQ (memoRows (lightShowId), before);
}

TEST_F (SongEditorWindow, DeleteSelectedRemovesEveryChosenObjectInOneStep)
{
    const auto cuesBefore = cueRows();
    const auto memosBefore = memoRows (lightShowId);
    driver.click (editor(), labelPoint (cueAt (16.0)));
    auto* outro = memoAt (editor(), 50.0);
    ASSERT_NE (outro, nullptr);
    driver.click (editor(), {(int)outro->boxLeft + 30, (int)(outro->boxTop + outro->boxBottom) / 2},
                  juce::ModifierKeys::shiftModifier);

    driver.dialogs().clear();
    driver.dialogs().answerOkCancel (true);
    ASSERT_EQ (editor().selection.size(), 2);
    driver.click (*deleteSelectedButton, {10, 10});
    EXPECT_EQ (driver.dialogs().titles(), juce::StringArray ("Delete..."));
    EXPECT_EQ (cueRows().size(), cuesBefore.size() - 1);
    EXPECT_FALSE (cueRows().contains ("16.00 0.00 Back Light Strobe"));
    EXPECT_EQ (memoRows (lightShowId).size(), memosBefore.size() - 1);

    EXPECT_TRUE (KeDatabase::getInstance()->undo());
    EXPECT_EQ (cueRows(), cuesBefore);
    EXPECT_EQ (memoRows (lightShowId), memosBefore);
}
