// Building the editor's objects from a light show: count-ins, the checks against the
// controller's banks and presets with their report, and the switch of the controller's show.
#include "FakeLighting.h"
#include "InputWindowTypist.h"
#include "LibraryFixture.h"

#include "datastore/LightShowModel.h"
#include "datastore/MidiEventModel.h"
#include "engine/LightingHost.h"
#include "engine/MyPlayHead.h"
#include "platform/JuceDialogs.h"
#include "settings/AppState.h"
#include "workspace/show/ShowEngine.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace
{
using Lines = std::vector<std::string>;

class ShowEngineRebuild : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        track = addTrack ("Opener");
    }

    int makeShow (const juce::String& lightingShow = "Main", float tempo = 120.0f)
    {
        LightShowModel show;
        show.create (track, "Show A", lightingShow, "", tempo);
        return show.getId();
    }

    // The objects as "type time length text-or-bank|preset enabled".
    static Lines describe (const juce::OwnedArray<TimelineObj>& objects)
    {
        Lines lines;
        for (auto* o : objects)
        {
            juce::String text;
            if (auto* countIn = dynamic_cast<TimelineCountIn*> (o))
                text = countIn->text;
            else if (auto* memo = dynamic_cast<TimelineMemo*> (o))
                text = memo->getDisplayText();
            else
                text = o->bankName + "|" + o->presetName;
            lines.push_back ((juce::String (o->getObjectType()) + " " + juce::String (o->time) + " " +
                              juce::String (o->length) + " " + text + (o->enabled ? "" : " disabled"))
                                 .toStdString());
        }
        return lines;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    int track = 0;
};

struct Loaded
{
    juce::OwnedArray<TimelineObj> objects;
    TimelineWindow window;
    ShowEngine engine{objects, window};
};
} // namespace

TEST_F (ShowEngineRebuild, CountInsAt120BpmComeOneBeatApartBeforeTheirMemo)
{
    FakeLighting lighting;
    const int id = makeShow();
    LightShowModel (id).addMemo ("Verse", "Sing", 8.0f, 2, -1, -1, 4.0f);

    Loaded loaded;
    loaded.engine.loadFromDb (id, false);

    EXPECT_EQ (describe (loaded.objects),
               (Lines{"1 7 0.5 2    1    \n\nSing", "1 7.5 0.5 1    \n\nSing", "0 8 4 Sing"}));
}

TEST_F (ShowEngineRebuild, LeftAlignedMemoCountInsKeepTheirNumbersBehindTheMarker)
{
    FakeLighting lighting;
    const int id = makeShow();
    LightShowModel (id).addMemo ("Chords", "[LEFT]C   G\nla la", 8.0f, 1, -1, -1, 4.0f);

    Loaded loaded;
    loaded.engine.loadFromDb (id, false);

    // The panels show only what follows the marker: in front of the numbers it keeps them.
    ASSERT_EQ (loaded.objects.size(), 2);
    EXPECT_EQ (static_cast<TimelineCountIn*> (loaded.objects[0])->text, "[LEFT]1    \n\nC   G\nla la");
}

TEST_F (ShowEngineRebuild, CountInBeatsAreThoseTheEditorOffersThatEndWithinTheTrack)
{
    // A beat that ends before the track starts is never played nor seen; a damaged row may
    // ask for ages of them, or a tempo that gives beats no length: the count-in is built as
    // the memo options (at most 8 beats) and the tempo slider (30 to 300 bpm) would have it.
    struct Case
    {
        const char* name;
        float memoTime;
        int countIn;
        float tempo;
        Lines countIns;
    };
    const Case cases[] = {
        {"AllWithinTheTrack", 8.0f, 2, 120.0f, {"1 7 0.5 2    1    \n\nSing", "1 7.5 0.5 1    \n\nSing"}},
        {"TheFirstEndsAtTheStart",
         1.0f,
         4,
         120.0f,
         {"1 -0.5 0.5 3    2    1    \n\nSing", "1 0 0.5 2    1    \n\nSing", "1 0.5 0.5 1    \n\nSing"}},
        {"AtTheStart", 0.0f, 8, 120.0f, {"1 -0.5 0.5 1    \n\nSing"}},
        {"AgesOfBeats",
         1.0f,
         std::numeric_limits<int>::max(),
         60.0f,
         {"1 -1 1 2    1    \n\nSing", "1 0 1 1    \n\nSing"}},
        {"MoreBeatsThanTheMenuOffers",
         10.0f,
         9,
         60.0f,
         {"1 2 1 8    7    6    5    4    3    2    1    \n\nSing", "1 3 1 7    6    5    4    3    2    1    \n\nSing",
          "1 4 1 6    5    4    3    2    1    \n\nSing", "1 5 1 5    4    3    2    1    \n\nSing",
          "1 6 1 4    3    2    1    \n\nSing", "1 7 1 3    2    1    \n\nSing", "1 8 1 2    1    \n\nSing",
          "1 9 1 1    \n\nSing"}},
        {"TempoZeroIsTheSlowest", 8.0f, 2, 0.0f, {"1 4 2 2    1    \n\nSing", "1 6 2 1    \n\nSing"}},
        {"TempoNegativeIsTheSlowest", 8.0f, 2, -120.0f, {"1 4 2 2    1    \n\nSing", "1 6 2 1    \n\nSing"}},
        {"TempoBelowTheSlidersIsTheSlowest", 8.0f, 2, 15.0f, {"1 4 2 2    1    \n\nSing", "1 6 2 1    \n\nSing"}},
        {"TempoAboveTheSlidersIsTheFastest", 8.0f, 1, 1000.0f, {"1 7.8 0.2 1    \n\nSing"}},
        {"TempoInfiniteIsTheFastest", 8.0f, 1, std::numeric_limits<float>::infinity(), {"1 7.8 0.2 1    \n\nSing"}},
        {"TempoNotANumberIsTheDefault",
         8.0f,
         2,
         std::numeric_limits<float>::quiet_NaN(),
         {"1 7 0.5 2    1    \n\nSing", "1 7.5 0.5 1    \n\nSing"}},
    };

    FakeLighting lighting;
    for (const auto& c : cases)
    {
        // The engine's tempo counts, as a light show's loading sets it.
        const int id = makeShow();
        LightShowModel (id).addMemo ("Verse", "Sing", c.memoTime, c.countIn, -1, -1, 4.0f);

        Loaded loaded;
        loaded.engine.setTempo (c.tempo);
        loaded.engine.loadFromDb (id, false);

        auto lines = describe (loaded.objects);
        ASSERT_FALSE (lines.empty()) << c.name;
        EXPECT_EQ (lines.back(), "0 " + juce::String (c.memoTime).toStdString() + " 4 Sing") << c.name;
        lines.pop_back();
        EXPECT_EQ (lines, c.countIns) << c.name;
    }
}

TEST_F (ShowEngineRebuild, AHundredThousandBeatsAtAMillionBpmAreEightBeatsAtTheFastestTempo)
{
    // Built as stored, each beat's text would hold every number before it: the work and the
    // memory grew with the square of the beats.
    FakeLighting lighting;
    const int id = makeShow ("Main", 1e6f);
    LightShowModel (id).addMemo ("Verse", "Sing", 8.0f, 100000, -1, -1, 4.0f);

    Loaded loaded;
    loaded.engine.setTempo (1e6f);
    loaded.engine.loadFromDb (id, false);

    ASSERT_EQ (loaded.objects.size(), 9);
    size_t textLength = 0;
    for (int i = 0; i < 8; ++i)
    {
        const auto& countIn = *static_cast<TimelineCountIn*> (loaded.objects[i]);
        EXPECT_NEAR (countIn.time, 6.4 + 0.2 * i, 1e-6);
        EXPECT_NEAR (countIn.length, 0.2, 1e-6);
        textLength += (size_t)countIn.text.length();
    }
    EXPECT_EQ (static_cast<TimelineCountIn*> (loaded.objects[0])->text,
               "8    7    6    5    4    3    2    1    \n\nSing");
    EXPECT_EQ (textLength, 8u * 6 + 5u * 36);
    EXPECT_EQ (lighting.firing().back(), "setTempo 300");
}

TEST_F (ShowEngineRebuild, CuesTheShowCannotPlayAreDisabledAndEachProblemIsReportedOnce)
{
    FakeLighting lighting ({{"Main", {{"Wash", {"Off", "Red"}}, {"Strobe", {"Fast"}}}}});
    const int id = makeShow();
    LightShowModel show (id);
    show.addCue ("Spots", "Red", 1.0f, 0.0f, 0.0f, 0.0f);
    show.addCue ("Wash", "Red", 2.0f, 4.0f, 0.0f, 0.0f);
    show.addCue ("Spots", "Blue", 3.0f, 0.0f, 0.0f, 0.0f);
    show.addCue ("Wash", "Green", 4.0f, 0.0f, 0.0f, 0.0f);
    show.addCue ("Strobe", "Fast", 5.0f, 0.0f, 0.0f, 0.0f);
    show.addCue ("Strobe", "Fast", 6.0f, 2.0f, 0.0f, 0.0f);

    Loaded loaded;
    const auto report = loaded.engine.loadFromDb (id, true);

    EXPECT_EQ (describe (loaded.objects),
               (Lines{"2 1 0 Spots|Red disabled", "2 2 4 Wash|Red", "2 3 0 Spots|Blue disabled",
                      "2 4 0 Wash|Green disabled", "2 5 0 Strobe|Fast", "2 6 2 Strobe|Fast disabled"}));
    EXPECT_FALSE (report.allFound);
    EXPECT_EQ (report.lines, "*  Lighting bank 'Spots' does not exist.\n"
                             "*  Lighting preset 'Wash | Green' not found.\n"
                             "*  Lighting bank 'Strobe' requires an 'Off' preset.");
    const juce::Font font (16.0f);
    EXPECT_EQ (report.maxLineWidth,
               (int)std::ceil (font.getStringWidthFloat ("*  Lighting bank 'Strobe' requires an 'Off' preset.")));
}

TEST_F (ShowEngineRebuild, ReportBoxComesOnceTheListIsCompleteAndTicksInsideItFireMemos)
{
    FakeLighting lighting;
    const int id = makeShow();
    LightShowModel show (id);
    show.addCue ("Spots", "Red", 0.0f, 0.0f, 0.0f, 0.0f);
    show.addMemo ("Verse", "Sing", 0.0f, 0, -1, -1, 4.0f);

    WaveEditor editor;
    editor.setVisible (true);
    editor.lightShowId = id;
    RecordingOutputs panel (lighting);
    editor.engine.addMemoPanel (&panel);
    appInitialised = true;

    juce::String boxText;
    Lines firedInsideTheBox;
    dialogs.answerAlert (
        [&] (Dialogs::AlertRequest& request)
        {
            if (auto* text = dynamic_cast<juce::TextEditor*> (request.customComponents.at (0)))
                boxText = text->getText();
            lighting.calls.clear();
            editor.timerCallback(); // the modal loop's ticks go on
            firedInsideTheBox = lighting.firing();
            return 1;
        });
    editor.refreshFromDb (false);
    appInitialised = false;

    EXPECT_EQ (dialogs.titles(), juce::StringArray ("Some lighting banks/presets are missing!"));
    EXPECT_EQ (dialogs.shown().at (0).buttons, juce::StringArray ("OK"));
    EXPECT_EQ (boxText, "*  Lighting bank 'Spots' does not exist.");
    EXPECT_EQ (firedInsideTheBox, (Lines{"memo Sing"}));
    EXPECT_EQ (editor.objects.size(), 2);
}

TEST_F (ShowEngineRebuild, TheMissingPresetsBoxClosesOnReturnAndCutsALongNameShort)
{
    // A bank name of a megabyte, from a damaged or hand-edited library.
    const auto longBank = juce::String::repeatedString ("Spots", 200000);
    FakeLighting lighting ({{"Main", {{"Wash", {"Off"}}}}});
    const int id = makeShow();
    LightShowModel (id).addCue (longBank, "Red", 1.0f, 0.0f, 0.0f, 0.0f);
    LightShowModel (id).addCue ("Wash", "Blue", 2.0f, 0.0f, 0.0f, 0.0f);

    WaveEditor editor;
    editor.setVisible (true);
    editor.lightShowId = id;

    // The box as the program shows it, with a Return pressed in it as the display delivers
    // keys; one that takes no key is closed with 0 after a while.
    juce::String boxText;
    int boxWidth = 0, result = -1;
    bool returnFocusedOnText = true;
    dialogs.answerAlert (
        [&] (Dialogs::AlertRequest& request)
        {
            auto* text = dynamic_cast<juce::TextEditor*> (request.customComponents.at (0));
            boxText = text->getText();
            boxWidth = text->getWidth();
            InputWindowTypist returnKey ("");
            result = JuceDialogs().runAlertWindow (request);
            returnFocusedOnText = returnKey.focusedOnTextField;
            return result;
        });
    editor.refreshFromDb (false);

    EXPECT_EQ (result, 1) << "Return is OK";
    EXPECT_FALSE (returnFocusedOnText) << "the keyboard is with the read-only text";
    const auto cutBank = longBank.substring (0, ShowEngine::longestNameShown) + "...";
    EXPECT_EQ (boxText,
               "*  Lighting bank '" + cutBank + "' does not exist.\n*  Lighting preset 'Wash | Blue' not found.");
    EXPECT_LT (boxWidth, 1500);
}

TEST_F (ShowEngineRebuild, HiddenEditorNeitherSwitchesTheShowNorShowsTheReport)
{
    FakeLighting lighting ({{"Main", {{"Wash", {"Off"}}}}, {"Other", {}}});
    const int id = makeShow ("Other");
    LightShowModel (id).addCue ("Spots", "Red", 1.0f, 0.0f, 0.0f, 0.0f);

    WaveEditor editor;
    editor.lightShowId = id;
    editor.refreshFromDb (false);

    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_EQ (lighting.currentShow, 0u);
    EXPECT_FALSE (editor.objects.getFirst()->enabled);
}

TEST_F (ShowEngineRebuild, MissingLightingShowIsReportedAndTheCurrentShowIsUsed)
{
    FakeLighting lighting;
    const int id = makeShow ("Gone");
    LightShowModel (id).addCue ("Wash", "Red", 1.0f, 0.0f, 0.0f, 0.0f);

    WaveEditor editor;
    editor.setVisible (true);
    editor.lightShowId = id;
    editor.refreshFromDb (false);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[0].title, lightingProductName + " error");
    EXPECT_EQ (dialogs.shown()[0].message,
               "The lighting show 'Gone' used by this track is missing. Please restore the missing show from the " +
                   lightingProductName +
                   " standalone app, or edit the track and choose a different show.\n\nFor the moment, we will use "
                   "the currently loaded show 'Main'");
    EXPECT_TRUE (editor.objects.getFirst()->enabled);
}

struct SwitchCase
{
    const char* name;
    const char* wanted;
    bool result;
    Lines calls;
    const char* waitBoxTitle;
};

class ShowEngineSwitch : public testing::TestWithParam<SwitchCase>
{
};

TEST_P (ShowEngineSwitch, SwitchesTheControllersShow)
{
    const auto& c = GetParam();
    ScriptedDialogs dialogs;
    FakeLighting lighting ({{"Main", {}}, {"Other", {}}});

    EXPECT_EQ (ShowEngine::switchLightingShow (c.wanted), c.result);
    EXPECT_EQ (lighting.calls, c.calls);
    EXPECT_EQ (dialogs.titles(), c.waitBoxTitle[0] != 0 ? juce::StringArray (c.waitBoxTitle) : juce::StringArray());
}

const SwitchCase switchCases[] = {
    {"CurrentShowNeedsNothing", "Main", true, {}, ""},
    {"EmptyNameStandsForTheCurrentShow", "", true, {}, ""},
    {"OtherShowIsSearchedThenLoadedBehindAWaitBox",
     "Other",
     true,
     {"getNumShows", "getShowName 0", "getShowName 1", "loadShow Other"},
     "\nSwitching to lighting show 'Other'\n\nPlease wait..."},
    {"UnknownShowIsRefused", "Gone", false, {"getNumShows", "getShowName 0", "getShowName 1"}, ""},
    {"DefaultShowSkipsTheSearch",
     "Default Show",
     true,
     {"loadShow Default Show"},
     "\nSwitching to lighting show 'Default Show'\n\nPlease wait..."},
};

INSTANTIATE_TEST_SUITE_P (Cases, ShowEngineSwitch, testing::ValuesIn (switchCases),
                          [] (const testing::TestParamInfo<SwitchCase>& info)
                          { return std::string (info.param.name); });

TEST (ShowEngineSwitchWithoutController, Fails)
{
    EXPECT_FALSE (ShowEngine::switchLightingShow ("Main"));
}

TEST_F (ShowEngineRebuild, LoadingALightShowSetsItsTempoAndRebuildsOnlyWhenNewOrForced)
{
    FakeLighting lighting;
    const int id = makeShow ("Main", 96.0f);
    LightShowModel (id).addCue ("Wash", "Red", 1.0f, 0.0f, 0.0f, 0.0f);

    Timeline timeline;
    Timeline::loadLightShow (id, false);
    EXPECT_EQ (lighting.firing(), (Lines{"setTempo 96"}));
    EXPECT_EQ (playHead.getBpm(), 96.0f);
    EXPECT_EQ (timeline.waveEditor->objects.size(), 1);

    LightShowModel (id).addCue ("Wash", "Red", 2.0f, 0.0f, 0.0f, 0.0f);
    Timeline::loadLightShow (id, false);
    EXPECT_EQ (timeline.waveEditor->objects.size(), 1);
    Timeline::loadLightShow (id, true);
    EXPECT_EQ (timeline.waveEditor->objects.size(), 2);
}

TEST_F (ShowEngineRebuild, ALightShowLoadedWhileATickSendsAChunkLeavesThatTickFiringTheListItStarted)
{
    // The ticks fire from the engine's own copy of the list: here the first chunk's send
    // unloads the light show, which is rebuilt at once, and the tick goes on with its copy.
    struct LoadingSender final : public ShowEngine::ChunkSender
    {
        std::shared_ptr<const ShowEngine::Chunk> readChunk (int chunkId) override
        {
            return outputs->readChunk (chunkId);
        }
        void sendChunk (const ShowEngine::Chunk& chunk, double atMs) override
        {
            outputs->sendChunk (chunk, atMs);
            if (editor->lightShowId == -1)
                return;
            editor->lightShowId = -1;
            editor->refreshFromDb (true);
            objectsAfterTheLoad = editor->objects.size();
        }
        RecordingOutputs* outputs = nullptr;
        WaveEditor* editor = nullptr;
        int objectsAfterTheLoad = -1;
    };

    FakeLighting lighting;
    const int id = makeShow();
    LightShowModel show (id);
    MidiEventModel piano, organ;
    piano.create ("Keys", "Piano");
    organ.create ("Keys", "Organ");
    show.addMemo ("Verse", "Sing", 0.1f, 0, piano.getId(), -1, 4.0f);
    show.addMemo ("Chorus", "Louder", 0.2f, 0, organ.getId(), -1, 4.0f);

    WaveEditor editor;
    editor.lightShowId = id;
    editor.refreshFromDb (false);
    ASSERT_EQ (editor.objects.size(), 2);

    RecordingOutputs outputs (lighting);
    LoadingSender sender;
    sender.outputs = &outputs;
    sender.editor = &editor;
    StandingPlayer player;
    player.position = 0.5;
    editor.engine.setPlayer (&player);
    editor.engine.setChunkSender (&sender);
    editor.engine.addMemoPanel (&outputs);
    appInitialised = true;
    lighting.calls.clear();
    editor.timerCallback();
    appInitialised = false;

    EXPECT_EQ (sender.objectsAfterTheLoad, 0);
    EXPECT_EQ (lighting.firing(), (Lines{"beginCatchUp", "memo Sing", "chunk " + std::to_string (piano.getId()),
                                         "memo Louder", "chunk " + std::to_string (organ.getId()), "endCatchUp"}));
    EXPECT_EQ (editor.objects.size(), 0);
}

namespace
{
// A player that goes on by itself with the song it was armed with, as the set player's do.
class FollowingPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return position; }
    double getOutputLatency() override { return 0.0; }
    bool isPlaying() override { return false; }
    void stopBoth() override {}
    juce::uint32 songsSwitched() override { return switched; }
    juce::uint32 songsAdopted() override { return adopted; }

    double position = 0.0;
    juce::uint32 switched = 0, adopted = 0;
};
} // namespace

// The next song plays from the sample after the last of the song before, whatever the window
// does: its cues fire from its first moment, and the ended song's list fires no more, even
// before the window has taken the switch in.
TEST_F (ShowEngineRebuild, AfterThePlayerWentOnWithTheNextSongItsLightShowFiresAndTheEndedOnesNoMore)
{
    FakeLighting lighting;
    const int first = makeShow();
    const int second = makeShow();
    LightShowModel (first).addCue ("Wash", "Red", 0.05f, 0.0f, 0.0f, 0.0f);
    LightShowModel (second).addCue ("Wash", "Blue", 0.1f, 0.0f, 0.0f, 0.0f);

    Loaded loaded;
    loaded.window.fileLength = 10.0;
    FollowingPlayer player;
    loaded.engine.setPlayer (&player);
    loaded.engine.loadFromDb (first, false);
    loaded.engine.restart();
    appInitialised = true;
    const juce::ScopeGuard notInitialised{[] { appInitialised = false; }};
    // The cues a tick fires.
    const auto tickAt = [&] (double seconds)
    {
        lighting.calls.clear();
        player.position = seconds;
        loaded.engine.tick();
        Lines cues;
        for (const auto& line : lighting.firing())
            if (line.rfind ("triggerPreset", 0) == 0)
                cues.push_back (line);
        return cues;
    };
    const Lines red{"triggerPreset Wash Red 0"}, blue{"triggerPreset Wash Blue 0"};

    EXPECT_EQ (tickAt (1.0), red);
    loaded.engine.prepareFollower (second, 10.0, 120.0f);

    // The switch, with the window still busy.
    player.switched = 1;
    EXPECT_EQ (tickAt (0.2), blue);
    EXPECT_EQ (tickAt (0.3), Lines{});

    // The window takes it in: the same light show goes on, nothing fires twice.
    player.adopted = 1;
    loaded.objects.clear();
    loaded.engine.loadFromDb (second, false);
    loaded.engine.followedLoaded (second);
    EXPECT_EQ (tickAt (0.4), Lines{});

    // A switch with no light show built ahead fires nothing of the ended song until the window
    // has loaded the new one, which then fires from its start.
    player.switched = 2;
    EXPECT_EQ (tickAt (0.2), Lines{});
    player.adopted = 2;
    loaded.objects.clear();
    loaded.engine.loadFromDb (first, false);
    loaded.engine.restart();
    EXPECT_EQ (tickAt (0.3), red);
}

namespace
{
// The controller's calls that fire or switch its show.
Lines firingAndSwitching (const FakeLighting& lighting)
{
    Lines lines;
    for (const auto& line : lighting.calls)
        if (line.rfind ("get", 0) != 0 && line.rfind ("setTempo", 0) != 0)
            lines.push_back (line);
    return lines;
}
} // namespace

// At a joint the next song starts from its beginning: its opening cues fire as it is played,
// fades included, and only what lies before its trim start, or a clock held up past a second
// of it, fires as a catch-up.
TEST_F (ShowEngineRebuild, TheSongThePlayerWentOnWithFiresItsOpeningAsPlayedFadesIncluded)
{
    struct Case
    {
        const char* name;
        float trimStart;
        std::vector<double> ticks; // positions after the switch
        Lines expected;
    };
    const std::string blueFaded = "triggerPreset Wash Blue 2", redFaded = "triggerPreset Wash Red 2";
    const Case cases[] = {
        {"FromItsStart", 0.0f, {0.005, 0.01}, {blueFaded}},
        {"SeenByAClockHeldUpPastASecond", 0.0f, {1.5}, {"beginCatchUp", blueFaded, "endCatchUp"}},
        {"Trimmed", 3.0f, {0.005, 0.6}, {"beginCatchUp", blueFaded, "endCatchUp", redFaded}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeLighting lighting;
        const int first = makeShow();
        const int second = makeShow();
        LightShowModel (first).addCue ("Wash", "Red", 5.0f, 0.0f, 0.0f, 0.0f);
        LightShowModel (second).addCue ("Wash", "Blue", 0.0f, 0.0f, 2.0f, 0.0f);
        LightShowModel (second).addCue ("Wash", "Red", 3.5f, 0.0f, 2.0f, 0.0f);
        LightShowModel (second).setFloat ("TrimStart", c.trimStart);

        Loaded loaded;
        loaded.window.fileLength = 10.0;
        FollowingPlayer player;
        loaded.engine.setPlayer (&player);
        loaded.engine.loadFromDb (first, false);
        loaded.engine.restart();
        appInitialised = true;
        const juce::ScopeGuard notInitialised{[] { appInitialised = false; }};
        player.position = 9.99;
        loaded.engine.tick();
        loaded.engine.prepareFollower (second, 10.0, 120.0f);

        lighting.calls.clear();
        player.switched = 1;
        for (const double position : c.ticks)
        {
            player.position = position;
            loaded.engine.tick();
        }
        EXPECT_EQ (firingAndSwitching (lighting), c.expected);
    }
}

// A song of another lighting show than the controller's, which the player goes on with by
// itself: the controller switches to its show at the switch, before its opening cue, and the
// window taking the switch in switches nothing again. A show the controller lacks plays on the
// current one.
TEST_F (ShowEngineRebuild, TheSongThePlayerWentOnWithSwitchesTheControllersShowAtTheSwitch)
{
    FakeLighting lighting ({{"Main", {{"Wash", {"Off", "Red", "Blue"}}}}, {"Other", {{"Wash", {"Off", "Blue"}}}}});
    const int first = makeShow ("Main");
    const int second = makeShow ("Other");
    const int missing = makeShow ("Gone");
    LightShowModel (first).addCue ("Wash", "Red", 5.0f, 0.0f, 0.0f, 0.0f);
    LightShowModel (second).addCue ("Wash", "Blue", 0.0f, 0.0f, 1.0f, 0.0f);
    LightShowModel (missing).addCue ("Wash", "Blue", 0.0f, 0.0f, 0.5f, 0.0f);

    Loaded loaded;
    loaded.window.fileLength = 10.0;
    FollowingPlayer player;
    loaded.engine.setPlayer (&player);
    loaded.engine.loadFromDb (first, true);
    loaded.engine.restart();
    appInitialised = true;
    const juce::ScopeGuard notInitialised{[] { appInitialised = false; }};
    player.position = 9.99;
    loaded.engine.tick();

    loaded.engine.prepareFollower (second, 10.0, 120.0f);
    EXPECT_EQ (lighting.currentShow, 0u) << "the show plays on until the switch";

    lighting.calls.clear();
    player.switched = 1;
    player.position = 0.005;
    loaded.engine.tick();
    EXPECT_EQ (firingAndSwitching (lighting), (Lines{"loadShow Other", "triggerPreset Wash Blue 1"}));
    EXPECT_EQ (lighting.currentShow, 1u);

    // The window takes it in: the show is there already, its cues are checked against it.
    lighting.calls.clear();
    player.adopted = 1;
    loaded.objects.clear();
    loaded.engine.loadFromDb (second, true);
    loaded.engine.followedLoaded (second);
    player.position = 0.5;
    loaded.engine.tick();
    EXPECT_EQ (firingAndSwitching (lighting), Lines{});
    EXPECT_EQ (describe (loaded.objects), Lines{"2 0 0 Wash|Blue"});

    // Then a song of a show the controller lacks.
    loaded.engine.prepareFollower (missing, 10.0, 120.0f);
    lighting.calls.clear();
    player.switched = 2;
    player.position = 0.005;
    loaded.engine.tick();
    EXPECT_EQ (firingAndSwitching (lighting), (Lines{"triggerPreset Wash Blue 0.5"}));
    EXPECT_EQ (lighting.currentShow, 1u);
}
