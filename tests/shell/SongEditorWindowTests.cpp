// The song editor over the generated library, driven through the whole window: the panel, and
// editing the light show on the waveform with the mouse.
#include "StandingPlayer.h"
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/LuxanCueModel.h"
#include "datastore/RowReading.h"
#include "engine/FilePlayerProcessor.h"
#include "look/TextBlockEditor.h"
#include "settings/Settings.h"
#include "shell/MainHostWindow.h"
#include "shell/VertPanel.h"
#include "workspace/library/LibraryTree.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/songeditor/MemoOptionsSelector.h"
#include "workspace/songeditor/SongEditor.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class SongEditorWindow : public testing::Test
{
protected:
    explicit SongEditorWindow (WindowDriver::Audio audio = WindowDriver::Audio::none) : driver (audio) {}

    void SetUp() override
    {
        driver.generateLibrary();
        driver.start();
        const auto& track = driver.library().tracks.front();
        lightShowId = track.lightShowId;
        Timeline::loadAudioFile (track.id);
        driver.window().switchView (MainHostWindow::songEditorView, lightShowId);
        ASSERT_TRUE (driver.pumpUntil ([&] { return editor().overview.getThumbnail().isFullyLoaded(); }));
        driver.pump (100);
        editor().layoutObjects();
    }

    WaveEditor& editor() { return *timelineInstance->waveEditor; }

    // The track in the players too, as a click in the library puts it there, for tests that
    // place the play head: the editor shows the players' position.
    void loadIntoPlayers()
    {
        loadLibraryTrack (driver.library().tracks.front().id);
        driver.window().switchView (MainHostWindow::songEditorView, lightShowId);
        driver.pump (100);
        editor().layoutObjects();
    }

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

    // A click 2.5 s after the last one, when learning has ended, starts learning again: the
    // slider goes on showing the tempo that is used, which is stored again once it ends.
    for (int tick = 0; tick < 3; ++tick)
        panel.timerCallback();
    now += 2500;
    driver.click (panel.tapButton, {10, 10});
    EXPECT_TRUE (panel.tempoSlider.learning);
    EXPECT_EQ (panel.tempoSlider.getTextFromValue (panel.tempoSlider.getValue()), "Learning: 150.00");
    for (int tick = 0; tick < 21; ++tick)
        panel.timerCallback();
    EXPECT_EQ (panel.tempoSlider.getValue(), 150.0);
    EXPECT_EQ (LightShowModel (lightShowId).getFloat ("Tempo"), 150.0f);
}

TEST_F (SongEditorWindow, ReopenedItShowsThePresetsOfTheBankStillSelected)
{
    auto& panel = *songEditorInstance;
    const auto moversPresets = juce::StringArray ({"Off", "Sweep", "Circle", "Ballyhoo"});
    const int movers = panel.banksList.names.indexOf ("Movers");
    driver.click (panel.banksList, panel.banksList.getRowPosition (movers, true).getCentre());
    driver.pump (100);
    ASSERT_EQ (panel.presetsList.names, moversPresets);

    driver.click (*doneButton, {10, 10});
    driver.pump (100);
    driver.window().switchView (MainHostWindow::songEditorView, lightShowId);
    driver.pump (100);
    EXPECT_EQ (panel.banksList.getSelectedName(), "Movers");
    EXPECT_EQ (panel.presetsList.names, moversPresets);
    driver.snapshot (driver.content(), "reopened");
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

    driver.drawNow (editor()); // the rebuilt memo's box is placed when it is drawn
    auto* memo = memoAt (editor(), moved);
    ASSERT_NE (memo, nullptr);
    juce::StringArray shownTexts;
    driver.dialogs().answerAlert (
        [&] (Dialogs::AlertRequest& request)
        {
            request.textFields[0].text = "Refrain";
            for (auto* component : request.customComponents)
                if (auto* text = dynamic_cast<TextBlockEditor*> (component))
                    shownTexts.add (text->editor->getText());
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

namespace
{
// The memo dialog's parts, as the panel's dialogs hand them over.
struct MemoDialogParts
{
    juce::TextEditor* text = nullptr;
    TextBlockEditor* block = nullptr;
    MemoOptionsSelector* options = nullptr;

    explicit MemoDialogParts (const Dialogs::AlertRequest& request)
    {
        for (auto* component : request.customComponents)
        {
            if (auto* found = dynamic_cast<TextBlockEditor*> (component))
            {
                block = found;
                text = found->editor.get();
            }
            if (auto* selector = dynamic_cast<MemoOptionsSelector*> (component))
                options = selector;
        }
    }
};
} // namespace

TEST_F (SongEditorWindow, LyricsSpreadOverTheTrimmedTrackAndDoneLeavesEditingWithNothingToUndo)
{
    // 70 s after a 5-s trim: two paragraphs 28 s apart from 12 s, each 22.4 s long.
    Timeline::setTrimStart (5.0f);
    const auto before = memoRows (lightShowId);
    juce::String help, font;
    juce::Rectangle<int> textArea;
    driver.dialogs().answerAlert (
        [&] (Dialogs::AlertRequest& request)
        {
            MemoDialogParts parts (request);
            if (parts.block == nullptr)
                return 0;
            help = parts.text->getText();
            // Typed in a fixed-width font, so that chords lined up above the words stay there.
            font = parts.text->getFont().getTypefaceName();
            textArea = parts.block->getBounds();
            driver.snapshot (*parts.block, "lyrics-text");
            parts.text->setText ("Verse\nline two\n\nChorus");
            return 1;
        });
    SongEditor::importLyrics();
    EXPECT_TRUE (driver.dialogs().titles().contains ("Import lyrics:"));
    EXPECT_TRUE (help.startsWith ("This is a quick way to import lyrics")) << help;
    EXPECT_EQ (font, juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (textArea, juce::Rectangle<int> (400, 300));

    auto expected = before;
    expected.addArray ({"12.00 22.40 Verse", "40.00 22.40 Chorus"});
    expected.sort (false);
    auto after = memoRows (lightShowId);
    after.sort (false);
    EXPECT_EQ (after, expected);
    // The rebuilt list holds them.
    EXPECT_NE (memoAt (editor(), 12.0), nullptr);

    // A step to undo, which Done forgets with the rest of the log.
    const auto at = labelPoint (cueAt (24.0));
    driver.drag (editor(), at, at.translated (30, 0));
    driver.click (*doneButton, {10, 10});
    driver.pump (100);
    EXPECT_TRUE (Timeline::isReadOnly());
    EXPECT_FALSE (songEditorInstance->isShowing());
    EXPECT_FALSE (KeDatabase::getInstance()->undo());

    driver.dialogs().clear();
    SongEditor::importLyrics();
    EXPECT_EQ (driver.dialogs().titles(), juce::StringArray ("No lightshow is being edited"));
}

TEST_F (SongEditorWindow, DeleteSelectedRebuildsOnceSoAMissingPresetIsReportedOnce)
{
    // A cue the controller cannot play stays behind; each rebuild reports it.
    LuxanCueModel().create (lightShowId, 60.0f, 0.0f, 0.0f, 0.0f, "Ghost Bank", "Nowhere");
    Timeline::refresh();
    driver.pump (100);
    editor().layoutObjects();
    const juce::String report ("Some lighting banks/presets are missing!");
    ASSERT_TRUE (driver.dialogs().titles().contains (report));

    driver.click (editor(), labelPoint (cueAt (4.0)));
    driver.click (editor(), labelPoint (cueAt (16.0)), juce::ModifierKeys::shiftModifier);
    driver.click (editor(), labelPoint (cueAt (24.0)), juce::ModifierKeys::shiftModifier);
    ASSERT_EQ (editor().selection.size(), 3);
    const auto cuesBefore = cueRows();

    driver.dialogs().clear();
    driver.dialogs().answerOkCancel (true);
    driver.click (*deleteSelectedButton, {10, 10});
    EXPECT_EQ (cueRows().size(), cuesBefore.size() - 3);
    EXPECT_EQ (driver.dialogs().titles(), juce::StringArray ("Delete...", report));
}

TEST_F (SongEditorWindow, EndEdgeFadesAndTrimDragsAreKeptAndARightPressZoomsOnlyWhileHeld)
{
    const double spp = secondsPerPixel();

    // The 8-s cue at 40 s: its end edge, low in its box, 30 pixels to the right.
    {
        auto& cue = cueAt (40.0);
        const juce::Point<int> edge (cue.endX - 2, (int)cue.boxBottom - 3);
        driver.drag (editor(), edge, edge.translated (30, 0));
        EXPECT_TRUE (cueRows().contains (juce::String::formatted ("40.00 %.2f Movers Ballyhoo", 8.0 + 30 * spp)))
            << cueRows().joinIntoString (" | ");
    }

    const auto fade = [this] (const char* column, int cueTime)
    {
        double seconds = -1.0;
        KeDatabase::getInstance()->forEachRow (juce::String ("SELECT ") + column +
                                                   " FROM LuxanCues WHERE LightShowID = ? AND CueTime = ?",
                                               {SqlValue::integer (lightShowId), SqlValue::integer (cueTime)},
                                               [&seconds] (const CppSQLite3Query& row) { seconds = floatAt (row, 0); });
        return seconds;
    };

    // Its fade-out handle, at the tip of the fade bar: 20 pixels further out.
    {
        driver.pump (50);
        auto& cue = cueAt (40.0);
        const juce::Point<int> tip (cue.endX + cue.fadeOutWidth, (int)((cue.handleTop + cue.handleBottom) / 2));
        driver.drag (editor(), tip, tip.translated (20, 0));
        EXPECT_NEAR (fade ("FadeOutTime", 40), 1.0 + 20 * spp, 0.01);
        EXPECT_TRUE (cueRows().contains (juce::String::formatted ("40.00 %.2f Movers Ballyhoo", 8.0 + 30 * spp)));
    }

    // The fade-in handle of the cue at 9 s: longer by 20 pixels, then dragged far left to 0.
    for (auto [dx, expected] : {std::pair<int, double> (20, 1.0 + 20 * spp), std::pair<int, double> (-300, 0.0)})
    {
        driver.pump (50);
        auto& cue = cueAt (9.0);
        const juce::Point<int> handle (cue.startX + cue.fadeInWidth, (int)((cue.handleTop + cue.handleBottom) / 2));
        driver.drag (editor(), handle, handle.translated (dx, 0));
        EXPECT_NEAR (fade ("FadeInTime", 9), expected, 0.01) << dx;
    }

    // The trim start, from the start of the file, 60 pixels in: stored with the light show.
    ASSERT_EQ (editor().window.trimStart, 0.0);
    driver.drag (editor(), {editor().trimStartX, editor().waveHeight - 10},
                 {editor().trimStartX + 60, editor().waveHeight - 10});
    EXPECT_NEAR (LightShowModel (lightShowId).getFloat ("TrimStart"), 60 * spp, 0.01);

    // A right press on the cue at 24 s shows the 2 s around it until the button is let go,
    // and saves nothing.
    driver.drawNow (editor()); // the rebuilt cues' boxes are placed when they are drawn
    const auto rows = cueRows();
    const double viewStart = editor().window.viewStart;
    const double viewLength = editor().window.viewLength;
    const auto at = labelPoint (cueAt (24.0));
    driver.press (editor(), at, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (editor().rightZoomActive);
    EXPECT_DOUBLE_EQ (editor().window.viewStart, 23.0);
    EXPECT_DOUBLE_EQ (editor().window.viewLength, 2.0);
    driver.release (editor(), at);
    EXPECT_FALSE (editor().rightZoomActive);
    EXPECT_DOUBLE_EQ (editor().window.viewStart, viewStart);
    EXPECT_DOUBLE_EQ (editor().window.viewLength, viewLength);
    EXPECT_EQ (cueRows(), rows);
}

namespace
{
// The players need a device to move: the editor shows where they are.
class SongEditorOnJack : public SongEditorWindow
{
protected:
    SongEditorOnJack() : SongEditorWindow (WindowDriver::Audio::jack) {}

    void SetUp() override
    {
        if (std::getenv ("KE_JACK_RUNNING") == nullptr)
            GTEST_SKIP() << "needs the JACK dummy server that the test command starts";
        SongEditorWindow::SetUp();
        ASSERT_NE (mainFilePlayer, nullptr);
        loadIntoPlayers();
    }
};
} // namespace

TEST_F (SongEditorOnJack, AddMemoPutsTheNewMemoWhereTheDraggedPlayHeadIsInTheFile)
{
    // With a trim the play head counts from the trim start, and the memo still lands under it.
    Timeline::setTrimStart (3.0f);
    driver.pump (100);
    const int x = editor().window.timeToX (30.0, editor().getWidth());
    driver.doubleClick (editor(), {x, editor().waveHeight / 2});
    // The play head is where it was drawn last.
    ASSERT_TRUE (driver.pumpUntil ([&] { return std::abs (editor().playHeadX - x) <= 1; })) << editor().playHeadX;
    EXPECT_NEAR (editor().playPosition, 27.0, 0.2);

    // The play head dragged 40 pixels on; the players stop again where it is let go.
    const double spp = secondsPerPixel();
    const double head = editor().playPosition;
    const int y = editor().waveHeight / 2;
    driver.drag (editor(), {editor().playHeadX, y}, {editor().playHeadX + 40, y});
    const double dragged = head + 40 * spp;
    EXPECT_TRUE (driver.pumpUntil ([&] { return std::abs (editor().playPosition - dragged) < 0.1; }))
        << editor().playPosition << " against " << dragged;
    EXPECT_FALSE (mainFilePlayer->isPlaying());
    const double fileTime = editor().playPosition + 3.0;

    driver.dialogs().answerAlert (
        [] (Dialogs::AlertRequest& request)
        {
            MemoDialogParts parts (request);
            request.textFields[0].text = "Bridge";
            parts.text->setText ("Hands up");
            parts.options->style = 1;
            parts.options->countIn = 2;
            return 1;
        });
    driver.click (*addMemoButton, {10, 10});
    EXPECT_TRUE (driver.dialogs().titles().contains ("Creating new memo:"));

    juce::StringArray stored;
    double time = -1.0;
    KeDatabase::getInstance()->forEachRow (
        "SELECT MemoTime, printf('%.2f ', MemoLength) || Memo || ' ' || CountIn FROM ShowMemos WHERE ShortName = "
        "'Bridge'",
        {},
        [&] (const CppSQLite3Query& row)
        {
            time = floatAt (row, 0);
            stored.add (textAt (row, 1));
        });
    EXPECT_EQ (stored, juce::StringArray ("4.00 [LEFT]Hands up 2"));
    EXPECT_NEAR (time, fileTime, 1e-3);
    EXPECT_NE (memoAt (editor(), time), nullptr);
}

TEST_F (SongEditorOnJack, RewindGoesToTheStartOnlyOnceTheFadeOutHasEnded)
{
    fadeTimeSetting = 1.0f;

    driver.click (*playButton, {10, 10});
    ASSERT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->getPosition() > 1.5; }));

    // While the fade-out runs the song goes on where it was, never from its opening.
    driver.click (*rewindButton, {10, 10});
    const double atRewind = mainFilePlayer->getPosition();
    EXPECT_GT (atRewind, 1.5);
    // Looked at all through the fade-out, however long a loaded machine makes it: the song moves
    // on and never stands before where it was.
    double lowestWhilePlaying = atRewind, highestWhilePlaying = atRewind;
    ASSERT_TRUE (driver.pumpUntil (
        [&]
        {
            if (!mainFilePlayer->isPlaying())
                return true;
            lowestWhilePlaying = std::min (lowestWhilePlaying, mainFilePlayer->getPosition());
            highestWhilePlaying = std::max (highestWhilePlaying, mainFilePlayer->getPosition());
            return false;
        }));
    EXPECT_GE (lowestWhilePlaying, atRewind);
    EXPECT_GT (highestWhilePlaying, atRewind) << "the fade-out was cut short";
    EXPECT_TRUE (driver.pumpUntil ([] { return mainFilePlayer->getPosition() == 0.0; }))
        << mainFilePlayer->getPosition();

    // Stopped, it goes there at once.
    FilePlayerProcessor::setPositionOfBoth (10.0);
    ASSERT_GT (mainFilePlayer->getPosition(), 9.0);
    driver.click (*rewindButton, {10, 10});
    EXPECT_EQ (mainFilePlayer->getPosition(), 0.0);
}

TEST_F (SongEditorWindow, TheOverviewStripsWindowIsResizedAndMovedByItsEdgesAndBody)
{
    auto& window = editor().window;
    const int width = editor().getWidth();
    const int strip = editor().waveHeight + 8;
    const double fileLength = window.fileLength;
    ASSERT_EQ (editor().overviewX + editor().overviewWidth, width) << "the whole file is in view";

    // Its right edge to the middle of the strip.
    driver.drag (editor(), {width - 3, strip}, {width / 2, strip});
    EXPECT_NEAR (window.viewEnd, (double)(width / 2) / width * fileLength, 1e-6);
    EXPECT_NEAR (window.viewLength, window.viewEnd, 1e-6);
    driver.pump (100);

    // Its body 100 pixels on: the whole file's scale, the length kept.
    const double length = window.viewLength;
    const int middle = editor().overviewX + editor().overviewWidth / 2;
    driver.drag (editor(), {middle, strip}, {middle + 100, strip});
    EXPECT_NEAR (window.viewStart, 100.0 / width * fileLength, 1e-6);
    EXPECT_NEAR (window.viewLength, length, 1e-6);
    driver.pump (100);

    // Its left edge dragged past the start of the strip stops at 0.
    const double end = window.viewEnd;
    driver.drag (editor(), {editor().overviewX + 2, strip}, {editor().overviewX - 300, strip});
    EXPECT_EQ (window.viewStart, 0.0);
    EXPECT_NEAR (window.viewLength, end, 1e-6);
}

TEST_F (SongEditorWindow, APresetDraggedFromItsListOntoTheWaveformBecomesACue)
{
    auto& list = songEditorInstance->presetsList;
    SongEditor::selectBankAndPreset ("Back Light", "Amber");
    driver.pump (50);
    const auto from = list.getRowPosition (list.names.indexOf ("Amber"), true).getCentre();
    const int x = editor().window.timeToX (33.0, editor().getWidth());
    const auto to = list.getLocalPoint (&editor(), juce::Point<int> (x, editor().waveHeight / 2));
    driver.drag (list, from, to, {}, 20);
    driver.pump (200);

    const double t = x * secondsPerPixel() + editor().window.viewStart;
    EXPECT_TRUE (cueRows().contains (juce::String::formatted ("%.2f 4.00 Back Light Amber", t)))
        << cueRows().joinIntoString (" | ");
    EXPECT_FALSE (editor().dropMarkerVisible);
}

TEST_F (SongEditorWindow, TheControllerHearsASeekAndAPresetDroppedOnACueAsPlayingThroughWould)
{
    // Every call of one bank, as the bundled lighting controller logs them.
    const auto log = driver.executableFolder().getParentDirectory().getChildFile ("standin.log");
    const auto bankCalls = [&log] (const juce::String& bank, int from)
    {
        juce::StringArray calls;
        calls.addLines (log.loadFileAsString());
        calls.removeRange (0, from);
        juce::StringArray ofBank;
        for (const auto& call : calls)
            if (call.startsWith ("triggerPreset '" + bank + "' "))
                ofBank.add (call);
        return ofBank;
    };
    const auto logLines = [&log]
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        return lines.size();
    };

    // Besides the red wash from 9 s to 13 s, a cold one at 10 s: played through, the red one's
    // "Off" at 13 s comes after the cold one and switches the wash off.
    LightShowModel (lightShowId).addCue ("Front Wash", "Cold", 10.0f, 0.0f, 0.0f, 0.0f);
    Timeline::refresh();
    editor().layoutObjects();

    // No sound card here: the engine reads a track standing where the test puts it, and each
    // step waits for the tick that has fired up to there, however late the timer comes.
    StandingPlayer player;
    editor().engine.setPlayer (&player);
    const auto playTo = [&] (double position)
    {
        player.position = position;
        ASSERT_TRUE (driver.pumpUntil ([&] { return editor().engine.getLastFiredTime() == position; }))
            << "no tick reached " << position << " s; the last fired up to " << editor().engine.getLastFiredTime();
    };
    playTo (0.0);

    // A seek from the start to 20 s.
    int from = logLines();
    playTo (20.0);
    EXPECT_EQ (bankCalls ("Front Wash", from),
               juce::StringArray ({"triggerPreset 'Front Wash' 'Red' 1.000", "triggerPreset 'Front Wash' 'Cold' 0.000",
                                   "triggerPreset 'Front Wash' 'Off' 0.500"}))
        << bankCalls ("Front Wash", from).joinIntoString (" | ");

    // The blue preset dragged from its list onto the cold cue, which has no end: the cue gets
    // four seconds, and its "Off" at 14 s is heard without anything being saved or reloaded.
    auto& list = songEditorInstance->presetsList;
    SongEditor::selectBankAndPreset ("Front Wash", "Blue");
    driver.pump (50);
    const auto blue = list.getRowPosition (list.names.indexOf ("Blue"), true).getCentre();
    driver.drag (list, blue, list.getLocalPoint (&editor(), labelPoint (cueAt (10.0))), {}, 20);
    driver.pump (200);
    EXPECT_TRUE (cueRows().contains ("10.00 4.00 Front Wash Blue")) << cueRows().joinIntoString (" | ");

    playTo (13.5); // back, from the start
    from = logLines();
    playTo (14.5);
    EXPECT_EQ (bankCalls ("Front Wash", from), juce::StringArray ("triggerPreset 'Front Wash' 'Off' 0.000"))
        << bankCalls ("Front Wash", from).joinIntoString (" | ");
    editor().engine.setPlayer (nullptr);
}
