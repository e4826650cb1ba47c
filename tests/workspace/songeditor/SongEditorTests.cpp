/*
 * Tests tap-tempo learning, the planning of lyric memos, and the song editor working on a fresh
 * library. TapTempo cases feed tap times directly and advance it with ticks; the song editor tests
 * replace its millisecond clock with the fixture's "clock" so taps land at chosen times. Further
 * tests load a light show into the editor and check out-of-range stored tempo and volume, bank and
 * preset selection, and presets dropped onto a waveform editor. The last test edits cues on the
 * waveform and ticks the playback engine over a fake lighting controller, checking that the edits
 * fire before anything is saved.
 */
#include "FakeLighting.h"
#include "LibraryFixture.h"
#include "Waiting.h"
#include "datastore/LightShowModel.h"
#include "engine/FilePlayerProcessor.h"
#include "settings/AppState.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineLayout.h"
#include "workspace/songeditor/LyricsImport.h"
#include "workspace/songeditor/SongEditor.h"
#include "workspace/songeditor/TapTempo.h"
#include "workspace/songeditor/WaveEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <string>

TEST (TapTempo, EvenTapsLearnTheirTempoAndAPauseRestarts)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint32> gaps; // ms between taps, the first from the construction
        double average;
        double count;
        bool learning;
    };
    const Case cases[] = {
        {"500-ms taps", {5000, 500, 500, 500}, 120.0, 3.0, true},
        {"first tap after a pause shows what was there", {5000}, 100.0, 0.0, true},
        {"a pause restarts the count and keeps the average", {5000, 500, 500, 3001}, 120.0, 0.0, true},
        {"3000 ms is no pause", {5000, 500, 3000}, 70.0, 2.0, true},
        {"a tap soon after start starts learning from what was there", {1000}, 100.0, 0.0, true},
    };
    // With 500 ms gaps each tap is 60000 / 500 = 120 bpm. A gap over 3000 ms is a pause: the count
    // returns to 0 and the shown value stays. 3000 ms counts as a tap of 20 bpm and averages to
    // (120 + 20) / 2 = 70. A first tap that starts learning shows the tempo passed in, 100, with
    // no count.
    for (auto& c : cases)
    {
        // Constructed at time 1000, so the first gap is measured from then.
        TapTempo tap (1000);
        juce::uint32 now = 1000;
        double shown = 0.0;
        for (auto gap : c.gaps)
            shown = tap.tap (now += gap, 100.0);
        EXPECT_NEAR (shown, c.average, 1e-9) << c.what;
        EXPECT_EQ (tap.tapCount, c.count) << c.what;
        EXPECT_EQ (tap.learning, c.learning) << c.what;
    }
}

TEST (TapTempo, ATapAfterLearningEndedStartsItAgainFromTheTempoLearned)
{
    TapTempo tap (0);
    for (juce::uint32 now : {5000u, 5500u, 6000u})
        tap.tap (now, 100.0);
    // Ticks come every 100 ms here, so 2.1 s after the last tap is the 21st tick.
    for (int tick = 0; tick < 24; ++tick) // 2.4 s; learning ends on the 21st
        tap.tick();
    ASSERT_FALSE (tap.learning);

    // 2500 ms is below the pause limit, but since learning had ended the tap restarts it at count
    // 0 and shows the learned 120, not the 100 passed in.
    EXPECT_EQ (tap.tap (8500, 100.0), 120.0);
    EXPECT_TRUE (tap.learning);
    EXPECT_EQ (tap.tapCount, 0.0);
}

TEST (TapTempo, AFarTapIsAcceptedOnlyWhileTheCountIsSmall)
{
    // 150 bpm against 120: accepted while 30 <= 120 / count.
    for (int count = 1; count <= 6; ++count)
    {
        TapTempo tap (0);
        juce::uint32 now = 0;
        tap.tap (now += 5000, 100.0);
        for (int i = 0; i < count; ++i)
            tap.tap (now += 500, 100.0);
        ASSERT_EQ (tap.tapCount, count);

        const double shown = tap.tap (now += 400, 100.0);
        const bool accepted = count <= 4;
        // Accepted for counts 1 to 4 (30 <= 30 at 4, 30 > 24 at 5); at count 4 the shown average
        // is (150 + 4 * 120) / 5 = 126.
        EXPECT_NEAR (shown, accepted ? (150.0 + 120.0 * count) / (count + 1) : 120.0, 1e-9) << count;
        EXPECT_EQ (tap.tapCount, accepted ? count + 1 : count) << count;

        // A refused tap is still the reference for the next gap.
        tap.tap (now += 500, 100.0);
        EXPECT_EQ (tap.tapCount, accepted ? count + 2 : count + 1) << count;
    }
}

TEST (TapTempo, LearningEndsTwoSecondsAfterTheLastTapOnTheTwentyFirstTick)
{
    TapTempo tap (0);
    tap.tap (5000, 100.0);
    tap.tap (5500, 100.0);
    for (int tick = 1; tick <= 20; ++tick)
        EXPECT_FALSE (tap.tick()) << tick;
    // The tick that ends learning is the only one that returns true; later ticks return false.
    EXPECT_TRUE (tap.tick());
    EXPECT_FALSE (tap.learning);
    EXPECT_FALSE (tap.tick());
}

TEST (LyricsImport, ParagraphsBecomeMemosSpreadOverTheTrimmedTrack)
{
    struct Case
    {
        juce::String lyrics;
        float trimStart, span;
        std::vector<float> times;
        float length;
        juce::StringArray names;
    };
    // Memos start at trimStart plus 10% of the span and share 80% of it: with 5 paragraphs over
    // 100 s each slot is 16 s, starting at 10, 26, 42, 58, 74, and each memo lasts 80% of its
    // slot, 12.8 s. With one paragraph over 50 s from 5 s, it starts at 10 and lasts 32. The short
    // name is the paragraph's first line; empty lyrics give no memos.
    const Case cases[] = {
        {"A\nline\n\nB\n\nC\n\nD\n\nE", 0.0f, 100.0f, {10, 26, 42, 58, 74}, 12.8f, {"A", "B", "C", "D", "E"}},
        {"Verse one\nsecond line", 5.0f, 50.0f, {10.0f}, 32.0f, {"Verse one"}},
        // Windows line ends hold no "\n\n": one memo.
        {"One\r\n\r\nTwo", 0.0f, 100.0f, {10.0f}, 64.0f, {"One\r"}},
        {"", 0.0f, 100.0f, {}, 0.0f, {}},
    };
    for (auto& c : cases)
    {
        const auto memos = planLyricMemos (c.lyrics, c.trimStart, c.span);
        ASSERT_EQ (memos.size(), c.times.size()) << c.lyrics;
        for (size_t i = 0; i < memos.size(); ++i)
        {
            EXPECT_NEAR (memos[i].time, c.times[i], 1e-4) << c.lyrics;
            EXPECT_NEAR (memos[i].length, c.length, 1e-4) << c.lyrics;
            EXPECT_EQ (memos[i].shortName, c.names[(int)i]) << c.lyrics;
        }
    }
    // The memo text keeps every line of the paragraph, while the short name takes only the first.
    EXPECT_EQ (planLyricMemos ("A\nline\n\nB", 0.0f, 10.0f)[0].text, "A\nline");
}

namespace
{
class SongEditorTest : public LibraryFixture
{
protected:
    // The new light show names the lighting show "Other", which the fake controller does not
    // offer, and its stored tempo reads 100 until a learned tempo is stored.
    SongEditorTest()
    {
        openFreshLibrary();
        LightShowModel lightShow;
        lightShow.create (addTrack ("Song"), "Default lightshow", "Other", "", 100.0f);
        lightShowId = lightShow.getId();
        // The editor reads time from "clock", so taps land at the times the tests set.
        editor.millisecondCounter = [this] { return clock; };
        // With the last tap at 0, a first tap at 5000 ms comes after a pause.
        editor.tap.lastTapTime = 0;
        editor.lightShowId = lightShowId;
        editor.tempoSlider.setValue (100.0, juce::dontSendNotification);
    }

    float storedTempo() const { return LightShowModel (lightShowId).getFloat ("Tempo"); }

    juce::ScopedJuceInitialiser_GUI gui;
    // The controller offers "Main", with banks Wash (which has "Off") and Spots (which lacks it),
    // and "Club Night" with Strobe.
    FakeLighting lighting{
        {{"Main", {{"Wash", {"Off", "Red"}}, {"Spots", {"Left"}}}}, {"Club Night", {{"Strobe", {"Fast"}}}}}};
    juce::uint32 clock = 0;
    SongEditor editor;
    int lightShowId = 0;
};
} // namespace

TEST_F (SongEditorTest, TappedTempoIsShownWhileLearningAndStoredOnceAfterTwoPointOneSeconds)
{
    for (juce::uint32 t : {5000u, 5500u, 6000u})
    {
        clock = t;
        // tapTempo is static and acts on the fixture's editor; three taps 500 ms apart learn 120
        // bpm.
        SongEditor::tapTempo();
    }
    EXPECT_TRUE (editor.tempoSlider.learning);
    EXPECT_EQ (editor.tempoSlider.getTextFromValue (editor.tempoSlider.getValue()), "Learning: 120.00");
    EXPECT_EQ (editor.tempoSlider.findColour (juce::Slider::trackColourId), juce::Colour (0xff008000));

    // Twenty ticks leave the row at 100; the 21st, 2.1 s after the last tap, stores 120 and ends
    // learning.
    for (int tick = 0; tick < 20; ++tick)
        editor.timerCallback();
    EXPECT_EQ (storedTempo(), 100.0f);
    editor.timerCallback();
    EXPECT_EQ (storedTempo(), 120.0f);
    EXPECT_FALSE (editor.tempoSlider.learning);
    EXPECT_EQ (editor.tempoSlider.getTextFromValue (120.0), "120.00");

    // Stored once: later ticks leave the row alone.
    LightShowModel (lightShowId).setFloat ("Tempo", 90.0f);
    for (int tick = 0; tick < 30; ++tick)
        editor.timerCallback();
    EXPECT_EQ (storedTempo(), 90.0f);
}

TEST_F (SongEditorTest, OpeningKeepsTheLightShowsLightingShowWhenTheControllerLacksIt)
{
    // Loading posts work to the message loop, so the posted messages are pumped before anything is
    // checked.
    SongEditor::loadLightShow (lightShowId);
    pumpPostedMessages();

    EXPECT_EQ (LightShowModel (lightShowId).getString ("LuxanShowName"), "Other");
    EXPECT_EQ (editor.showCombo.getNumItems(), 3);
    EXPECT_EQ (editor.showCombo.getText(), "Main");
    EXPECT_EQ (editor.banksList.names, juce::StringArray ({"Wash", "Spots"}));
    EXPECT_EQ (editor.tempoSlider.getValue(), 100.0);

    // The user's own choice is what re-points it.
    editor.showCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (LightShowModel (lightShowId).getString ("LuxanShowName"), "Club Night");
}

TEST_F (SongEditorTest, OpeningATempoBeyondTheSliderShowsItAtTheSlidersEndAndLeavesTheRowAsStored)
{
    struct Case
    {
        const char* stored;
        double shown;
    };
    // Stored tempos are shown within the slider's 30 to 300; "1e999" overflows to an infinite
    // value in SQLite and still shows as 300.
    for (const auto& c : {Case{"1e9", 300.0}, Case{"1e999", 300.0}, Case{"-5", 30.0}, Case{"0", 30.0}})
    {
        runSql (dbFile, std::string ("UPDATE LightShows SET Tempo=") + c.stored);
        const auto stored = rows ("SELECT Tempo FROM LightShows");

        SongEditor::loadLightShow (lightShowId);
        pumpPostedMessages();

        EXPECT_EQ (editor.tempoSlider.getValue(), c.shown) << c.stored;
        // Loading only reads: the row must match what was stored before it.
        EXPECT_EQ (rows ("SELECT Tempo FROM LightShows"), stored) << c.stored;
    }
}

TEST_F (SongEditorTest, OpeningAVolumeBeyondTheKnobPlaysAndShowsItAtTheKnobsEndAndLeavesTheRowAsStored)
{
    FilePlayerProcessor player;
    mainFilePlayer = &player;
    struct Case
    {
        const char* stored;
        double shown;
    };
    for (const auto& c :
         {Case{"-6", -6.0}, Case{"1e30", 20.0}, Case{"1e999", 20.0}, Case{"-1e999", -60.0}, Case{"NULL", 0.0}})
    {
        runSql (dbFile, std::string ("UPDATE LightShows SET AudioVolume=") + c.stored);
        const auto stored = rows ("SELECT AudioVolume FROM LightShows");

        SongEditor::loadLightShow (lightShowId);
        pumpPostedMessages();

        EXPECT_EQ (editor.volumeKnob.getValue(), c.shown) << c.stored;
        // The player's gain is taken from the shown decibels, 10^(dB / 20), so -6 dB plays at
        // about 0.501 and an out-of-range row is never played as stored.
        EXPECT_EQ (player.getVolumeGain(), (float)std::pow (10.0, (float)c.shown * 0.05)) << c.stored;
        EXPECT_EQ (rows ("SELECT AudioVolume FROM LightShows"), stored) << c.stored;
    }
    mainFilePlayer = nullptr;
}

TEST_F (SongEditorTest, BankAndPresetSelectionIsWhatADropUses)
{
    SongEditor::loadLightShow (lightShowId);
    // "Wash" has an "Off" preset, so hasOff is set; "Spots" lacks one, and an unknown preset name
    // selects no preset.
    SongEditor::selectBankAndPreset ("Wash", "Red");
    juce::String bank, preset;
    bool hasOff = false;
    SongEditor::getSelectedBankAndPreset (bank, preset, hasOff);
    EXPECT_EQ (bank, "Wash");
    EXPECT_EQ (preset, "Red");
    EXPECT_TRUE (hasOff);

    SongEditor::selectBankAndPreset ("Spots", "Nothing");
    SongEditor::getSelectedBankAndPreset (bank, preset, hasOff);
    EXPECT_EQ (bank, "Spots");
    EXPECT_EQ (preset, "");
    EXPECT_FALSE (hasOff);
}

TEST_F (SongEditorTest, ASelectedCueShowsItsBankAndPresetInTheListsAndADeselectedOneLeavesThem)
{
    SongEditor::loadLightShow (lightShowId);
    TimelineCue red (lightShowId, 1, "Wash", "Red", 1.0, 0.0, 0.0, 0.0);
    TimelineCue left (lightShowId, 2, "Spots", "Left", 2.0, 0.0, 0.0, 0.0);
    const auto shown = []
    {
        juce::String bank, preset;
        bool hasOff = false;
        SongEditor::getSelectedBankAndPreset (bank, preset, hasOff);
        return bank + " | " + preset;
    };

    // Selecting a cue this way pushes its bank and preset into the lists.
    red.setSelectedShowingPreset (true);
    EXPECT_TRUE (red.selected);
    EXPECT_EQ (shown(), "Wash | Red");

    left.selected = true;
    // Passing false deselects the cue and leaves the lists as they were.
    left.setSelectedShowingPreset (false);
    EXPECT_FALSE (left.selected);
    EXPECT_EQ (shown(), "Wash | Red");

    left.setSelectedShowingPreset (true);
    EXPECT_EQ (shown(), "Spots | Left");
}

TEST_F (SongEditorTest, DroppedPresetsMakeCuesLongOnlyWhenTheirBankHasOffAndGoToTheCueTheyLandOn)
{
    WaveEditor wave;
    wave.setSize (1000, 300);
    // 100 s over 1000 pixels is 10 pixels a second, so x 125 is 12.5 s and x 300 is 30 s.
    wave.window.fileLength = wave.window.viewEnd = wave.window.viewLength = 100.0;
    wave.lightShowId = lightShowId;
    SongEditor::loadLightShow (lightShowId);

    const auto cues = [this]
    {
        juce::StringArray rows;
        for (auto& cue : LightShowModel (lightShowId).getCues())
            rows.add (juce::String (cue.getFloat ("CueTime"), 2) + " " +
                      juce::String (cue.getFloat ("CueDuration"), 2) + " " + cue.getString ("BankName") + " " +
                      cue.getString ("PresetName"));
        // Sorted case-sensitively in ascending order, so rows compare regardless of the order the
        // cues come back.
        rows.sort (false);
        return rows;
    };

    SongEditor::selectBankAndPreset ("Spots", "Left");
    wave.addCueAt (125);
    SongEditor::selectBankAndPreset ("Wash", "Red");
    wave.addCueAt (300);
    EXPECT_EQ (cues(), juce::StringArray ({"12.50 0.00 Spots Left", "30.00 4.00 Wash Red"}));

    // Dropped onto the zero-length cue: it takes the preset and, its bank having "Off", 4 s.
    // (Without a track the editor paints no objects, so they are drawn here, which places
    // their boxes.)
    applyRowHeights (wave.objects, wave.waveHeight);
    juce::Image image (juce::Image::RGB, 1000, 300, true);
    juce::Graphics g (image);
    for (auto* object : wave.objects)
        object->draw (g, 0.0, 100.0, wave.waveHeight, false, false);
    TimelineObj* target = nullptr;
    for (auto* object : wave.objects)
        if (std::abs (object->time - 12.5) < 1e-3)
            target = object;
    ASSERT_NE (target, nullptr);
    // The middle of the cue's box, 4 pixels below its top, lands on the cue rather than on empty
    // waveform.
    const juce::Point<int> onTarget ((int)((target->boxLeft + target->boxRight) / 2), (int)target->boxTop + 4);
    const juce::DragAndDropTarget::SourceDetails drop (PresetsList::dragDescription, &editor.presetsList, onTarget);
    wave.itemDragMove (drop);
    // Hovering over a cue selects it and hides the marker that would show where a new cue goes.
    EXPECT_TRUE (target->selected);
    EXPECT_FALSE (wave.dropMarkerVisible);
    wave.itemDropped (drop);
    EXPECT_EQ (cues(), juce::StringArray ({"12.50 4.00 Wash Red", "30.00 4.00 Wash Red"}));

    // Other drags are not ours.
    const juce::DragAndDropTarget::SourceDetails other ("Track", nullptr, {500, 10});
    EXPECT_FALSE (wave.isInterestedInDragSource (other));
}

namespace
{
// The event is marked as dragged whenever it lies away from the press point, as a real drag would
// be.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, juce::Point<int> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {}, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, downAt.toFloat(), now, 1, p != downAt);
}

// A press at `from` and a drag to `to`, the button still held.
void dragWithoutRelease (WaveEditor& wave, juce::Point<int> from, juce::Point<int> to)
{
    wave.mouseDown (mouseAt (wave, from, from));
    wave.mouseDrag (mouseAt (wave, to, from));
}
} // namespace

TEST_F (SongEditorTest, ATimeOrLengthChangedOnTheWaveformFiresThereBeforeAnythingIsSaved)
{
    using Lines = std::vector<std::string>;
    const std::string tempo = "setTempo 120";

    struct Case
    {
        const char* name;
        const char* bank;
        const char* preset;
        float time;
        float length;
        std::function<void (WaveEditor&, SongEditor&, TimelineObj&)> edit;
        Lines expected;
    };
    // A point in the cue's box: horizontally centred and dy pixels below its top.
    const auto middleOf = [] (const TimelineObj& o, int dy)
    { return juce::Point<int> ((int)((o.boxLeft + o.boxRight) / 2), (int)o.boxTop + dy); };

    // At 10 pixels a second: the drop gives the zero-length cue Wash's 4 s, so Off fires at 16.5;
    // moving 150 pixels left takes 30 s to 15 s; dragging the end 20 pixels right makes the 2 s
    // cue from 20 s end at 24.
    const Case cases[] = {
        {"PresetDroppedOnACueWithoutLengthSwitchesItOffFourSecondsLater",
         "Spots",
         "Left",
         12.5f,
         0.0f,
         [&] (WaveEditor& wave, SongEditor& songEditor, TimelineObj& cue)
         {
             SongEditor::selectBankAndPreset ("Wash", "Red");
             const juce::DragAndDropTarget::SourceDetails drop (PresetsList::dragDescription, &songEditor.presetsList,
                                                                middleOf (cue, 4));
             wave.itemDragMove (drop);
             wave.itemDropped (drop);
         },
         {"at 12.5", tempo, "triggerPreset Wash Red 0", "at 16.5", tempo, "triggerPreset Wash Off 0"}},
        {"CueBeingMovedFiresAtItsNewTime",
         "Wash",
         "Red",
         30.0f,
         0.0f,
         [&] (WaveEditor& wave, SongEditor&, TimelineObj& cue)
         {
             const auto from = middleOf (cue, 4);
             dragWithoutRelease (wave, from, from.translated (-150, 0)); // 15 s earlier
         },
         {"at 15.0", tempo, "triggerPreset Wash Red 0"}},
        {"CueWhoseEndIsBeingDraggedEndsThere",
         "Wash",
         "Red",
         20.0f,
         2.0f,
         [&] (WaveEditor& wave, SongEditor&, TimelineObj& cue)
         {
             const juce::Point<int> edge (cue.endX - 3, (int)cue.boxTop + 20);
             dragWithoutRelease (wave, edge, edge.translated (20, 0)); // 2 s longer
         },
         {"at 20.0", tempo, "triggerPreset Wash Red 0", "at 24.0", tempo, "triggerPreset Wash Off 0"}},
    };

    SongEditor::loadLightShow (lightShowId);
    for (const auto& c : cases)
    {
        LightShowModel (lightShowId).deleteAllCues();
        LightShowModel (lightShowId).addCue (c.bank, c.preset, c.time, c.length, 0.0f, 0.0f);

        // 10 pixels a second; without a track the objects are drawn here, which places them.
        WaveEditor wave;
        wave.setSize (1000, 300);
        wave.window.fileLength = wave.window.viewEnd = wave.window.viewLength = 100.0;
        wave.lightShowId = lightShowId;
        wave.readOnly = false;
        // Reads the single cue from the database, so each case begins with one object.
        wave.refreshFromDb (false);
        ASSERT_EQ (wave.objects.size(), 1) << c.name;
        applyRowHeights (wave.objects, wave.waveHeight);
        juce::Image image (juce::Image::RGB, 1000, 300, true);
        juce::Graphics g (image);
        wave.objects.getFirst()->draw (g, 0.0, 100.0, wave.waveHeight, false, false);

        StandingPlayer player;
        wave.engine.setPlayer (&player);
        // Presets only fire while this flag is set; it is cleared again after the ticks.
        appInitialised = true;
        player.position = 12.0;
        // A first tick at 12 s sets where playback stands before the edit, and the calls it makes
        // are dropped.
        wave.engine.tick();
        lighting.calls.clear();

        c.edit (wave, editor, *wave.objects.getFirst());
        Lines fired;
        // Steps of 0.5 are exact in binary, so the loop hits 25.0 and the labels print exactly.
        for (double at = 12.5; at <= 25.0; at += 0.5)
        {
            player.position = at;
            wave.engine.tick();
            if (lighting.calls.empty())
                continue;
            fired.push_back ("at " + juce::String (at, 1).toStdString());
            const auto calls = lighting.firing();
            fired.insert (fired.end(), calls.begin(), calls.end());
            lighting.calls.clear();
        }
        appInitialised = false;
        EXPECT_EQ (fired, c.expected) << c.name;
        // Releases the button held by the drag cases so the next case starts with no drag under
        // way.
        wave.mouseUp (mouseAt (wave, {}, {}));
    }
}
