// Times as a damaged disk or a library from elsewhere may hold them: below 0, infinite, or
// minutes, years or ages past the end of the track. Read into the editor they lie within the
// track; the editor paints them in each of its three views at any zoom, the engine plays over
// them, and their rows stay as they were stored.
#include "FakeLighting.h"
#include "LibraryFixture.h"
#include "WaveformTestSupport.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "settings/AppState.h"
#include "settings/AudioFormats.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineLayout.h"
#include "workspace/show/TimelineMemo.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
// NaN fails every comparison, so the cases below test it separately from the infinities.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// "time length fade-in fade-out" of an object, as %g.
std::string timesOf (const TimelineObj& o)
{
    // %g prints six significant digits and drops trailing zeros, so a time of 50.0 prints as "50"
    // and the cases can state all four times as short text.
    char text[128];
    std::snprintf (text, sizeof (text), "%g %g %g %g", o.time, o.length, o.fadeInTime, o.fadeOutTime);
    return text;
}

// One object's times before keepWithinTrack, and the text timesOf must give after it; cue picks a
// TimelineCue, otherwise a TimelineMemo.
struct KeepCase
{
    const char* name;
    bool cue;
    double time, length, fadeIn, fadeOut;
    double trackLength;
    const char* expected;
};

void PrintTo (const KeepCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeepWithinTrack : public testing::TestWithParam<KeepCase>
{
};

// The cases pin these rules. The start is held to 0 through the track length, with NaN as 0. A
// length that is negative, not finite, or running past the end reaches the end: 58 + 4 on a 60-s
// track gives 2, and zero stays zero. A fade below 0 becomes 0. A fade longer than the track, or
// not finite, reaches the end from where it starts: the fade-in from the start (60 - 10 = 50) and
// the fade-out from the object's end (60 - 15 = 45). A track length of 0 counts as 86400 s.
const KeepCase keepCases[] = {
    {"SaneCueStaysAsItIs", true, 10, 5, 1, 2, 60, "10 5 1 2"},
    {"FadeOutRunningPastTheEndButShorterThanTheTrackStays", true, 50, 8, 1, 20, 60, "50 8 1 20"},
    {"CueWithoutEndKeepsItsZeroLength", true, 10, 0, 1, 2, 60, "10 0 1 2"},
    {"MemoOfNoLengthKeepsIt", false, 10, 0, 0, 0, 60, "10 0 0 0"},
    {"NegativeStartIsZero", true, -5, 5, 1, 2, 60, "0 5 1 2"},
    {"StartMinusInfinityIsZero", true, -infinity, 5, 1, 2, 60, "0 5 1 2"},
    {"StartNotANumberIsZero", false, notANumber, 4, 0, 0, 60, "0 4 0 0"},
    {"StartPastTheEndIsTheEndAndLeavesNoLength", false, 1e9, 4, 0, 0, 60, "60 0 0 0"},
    {"StartInfinityIsTheEnd", true, infinity, 0, 1, 2, 60, "60 0 1 2"},
    {"LengthEndingJustPastTheEndIsCutAtTheEnd", false, 58, 4, 0, 0, 60, "58 2 0 0"},
    {"LengthOfYearsReachesTheEnd", true, 10, 1e9, 1, 2, 60, "10 50 1 2"},
    {"LengthOfTheLargestFloatReachesTheEnd", false, 20, 3e38, 0, 0, 60, "20 40 0 0"},
    {"LengthInfinityReachesTheEnd", true, 10, infinity, 1, 2, 60, "10 50 1 2"},
    {"LengthNotANumberReachesTheEnd", false, 20, notANumber, 0, 0, 60, "20 40 0 0"},
    {"NegativeLengthReachesTheEnd", true, 10, -3, 1, 2, 60, "10 50 1 2"},
    {"LengthMinusInfinityReachesTheEnd", false, 20, -infinity, 0, 0, 60, "20 40 0 0"},
    {"FadeLongerThanTheTrackReachesTheEndFromWhereItStarts", true, 10, 5, 61, 1e9, 60, "10 5 50 45"},
    {"FadeInfinityReachesTheEnd", true, 10, 0, infinity, infinity, 60, "10 0 50 50"},
    {"FadeNotANumberReachesTheEnd", true, 10, 5, notANumber, notANumber, 60, "10 5 50 45"},
    {"NegativeFadeIsZero", true, 10, 5, -1, -infinity, 60, "10 5 0 0"},
    {"WithoutATrackLengthTheTrackCountsAsADay", true, 1e9, infinity, 1e20, 1, 0, "86400 0 0 1"},
    {"WithoutATrackLengthSaneTimesStay", true, 100, 5, 1, 2, 0, "100 5 1 2"},
};

INSTANTIATE_TEST_SUITE_P (Cases, KeepWithinTrack, testing::ValuesIn (keepCases),
                          [] (const testing::TestParamInfo<KeepCase>& info) { return std::string (info.param.name); });
} // namespace

// Builds the object with ids 1 and the case's times, clamps it to the case's track length, and
// compares all four times in one string.
TEST_P (KeepWithinTrack, TimesLieWithinTheTrack)
{
    const auto& c = GetParam();
    std::unique_ptr<TimelineObj> object;
    if (c.cue)
        object = std::make_unique<TimelineCue> (1, 1, "Wash", "Red", c.time, c.length, c.fadeIn, c.fadeOut);
    else
        object = std::make_unique<TimelineMemo> (1, 1, "Verse", "", 0, 0, 0, c.time, c.length);
    keepWithinTrack (*object, c.trackLength);
    EXPECT_EQ (timesOf (*object), c.expected);
}

namespace
{
// One column of one row set to a value that SQL text can store (SQLite keeps no value that is
// not a number: it stores NULL for one).
struct StoredCase
{
    const char* name;
    // The table and column hold the one value the case damages; every other column keeps the show
    // set up in SetUp.
    const char* table;
    const char* column;
    // Spliced into the UPDATE unquoted, so it is read as a number: "1e999" overflows to an
    // infinite REAL and "-1e999" to a negative one.
    const char* stored;
    const char* expected;            // the object's times once loaded from the light show below
    double shownFrom;                // the start of a one-second window that shows the object
    std::vector<std::string> firing; // what a pass through the track fires, in order
};

void PrintTo (const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each preset trigger is expected to follow a tempo call of 120, matching the 120 passed to
// show.create below.
const std::string tempo = "setTempo 120";

// The light show: a cue "Wash | Red" at 10 s for 5 s with fades 1 and 2, and a memo "Verse"
// at 20 s for 4 s, on a track of 60 s.
const std::vector<std::string> saneFiring = {
    tempo, "triggerPreset Wash Red 1", tempo, "triggerPreset Wash Off 2", "memo Verse", "memo "};

// The firing lists follow the clamped times. A cue moved to 60 s with no length fires its Red
// after the memo and never its Off. A memo moved to 0 fires first. A huge or infinite fade is sent
// as 50 or 45, the room left in the track.
const StoredCase storedCases[] = {
    {"CueTimeNegative", "LuxanCues", "CueTime", "-5", "0 5 1 2", 0, saneFiring},
    {"CueTimeMinusInfinity", "LuxanCues", "CueTime", "-1e999", "0 5 1 2", 0, saneFiring},
    {"CueTimeYearsPastTheEnd",
     "LuxanCues",
     "CueTime",
     "1e9",
     "60 0 1 2",
     59,
     {"memo Verse", "memo ", tempo, "triggerPreset Wash Red 1"}},
    {"CueTimeInfinity",
     "LuxanCues",
     "CueTime",
     "1e999",
     "60 0 1 2",
     59,
     {"memo Verse", "memo ", tempo, "triggerPreset Wash Red 1"}},
    {"CueLengthNegative",
     "LuxanCues",
     "CueDuration",
     "-5",
     "10 50 1 2",
     30,
     {tempo, "triggerPreset Wash Red 1", "memo Verse", "memo ", tempo, "triggerPreset Wash Off 2"}},
    {"CueLengthOfMonths",
     "LuxanCues",
     "CueDuration",
     "1e7",
     "10 50 1 2",
     30,
     {tempo, "triggerPreset Wash Red 1", "memo Verse", "memo ", tempo, "triggerPreset Wash Off 2"}},
    {"CueLengthOfYears",
     "LuxanCues",
     "CueDuration",
     "1e9",
     "10 50 1 2",
     30,
     {tempo, "triggerPreset Wash Red 1", "memo Verse", "memo ", tempo, "triggerPreset Wash Off 2"}},
    {"CueLengthOfAges",
     "LuxanCues",
     "CueDuration",
     "1e20",
     "10 50 1 2",
     30,
     {tempo, "triggerPreset Wash Red 1", "memo Verse", "memo ", tempo, "triggerPreset Wash Off 2"}},
    {"CueLengthTheLargestFloat",
     "LuxanCues",
     "CueDuration",
     "3e38",
     "10 50 1 2",
     30,
     {tempo, "triggerPreset Wash Red 1", "memo Verse", "memo ", tempo, "triggerPreset Wash Off 2"}},
    {"CueLengthInfinity",
     "LuxanCues",
     "CueDuration",
     "1e999",
     "10 50 1 2",
     30,
     {tempo, "triggerPreset Wash Red 1", "memo Verse", "memo ", tempo, "triggerPreset Wash Off 2"}},
    {"FadeInNegative",
     "LuxanCues",
     "FadeInTime",
     "-5",
     "10 5 0 2",
     10,
     {tempo, "triggerPreset Wash Red 0", tempo, "triggerPreset Wash Off 2", "memo Verse", "memo "}},
    {"FadeInOfYears",
     "LuxanCues",
     "FadeInTime",
     "1e9",
     "10 5 50 2",
     10,
     {tempo, "triggerPreset Wash Red 50", tempo, "triggerPreset Wash Off 2", "memo Verse", "memo "}},
    {"FadeInInfinity",
     "LuxanCues",
     "FadeInTime",
     "1e999",
     "10 5 50 2",
     10,
     {tempo, "triggerPreset Wash Red 50", tempo, "triggerPreset Wash Off 2", "memo Verse", "memo "}},
    {"FadeOutOfYears",
     "LuxanCues",
     "FadeOutTime",
     "1e9",
     "10 5 1 45",
     10,
     {tempo, "triggerPreset Wash Red 1", tempo, "triggerPreset Wash Off 45", "memo Verse", "memo "}},
    {"FadeOutTheLargestFloat",
     "LuxanCues",
     "FadeOutTime",
     "3e38",
     "10 5 1 45",
     10,
     {tempo, "triggerPreset Wash Red 1", tempo, "triggerPreset Wash Off 45", "memo Verse", "memo "}},
    {"FadeOutInfinity",
     "LuxanCues",
     "FadeOutTime",
     "1e999",
     "10 5 1 45",
     10,
     {tempo, "triggerPreset Wash Red 1", tempo, "triggerPreset Wash Off 45", "memo Verse", "memo "}},
    {"MemoTimeNegative",
     "ShowMemos",
     "MemoTime",
     "-5",
     "0 4 0 0",
     0,
     {"memo Verse", "memo ", tempo, "triggerPreset Wash Red 1", tempo, "triggerPreset Wash Off 2"}},
    {"MemoTimeOfYears", "ShowMemos", "MemoTime", "1e9", "60 0 0 0", 59, saneFiring},
    {"MemoTimeInfinity", "ShowMemos", "MemoTime", "1e999", "60 0 0 0", 59, saneFiring},
    {"MemoLengthNegative", "ShowMemos", "MemoLength", "-5", "20 40 0 0", 30, saneFiring},
    {"MemoLengthOfYears", "ShowMemos", "MemoLength", "1e9", "20 40 0 0", 30, saneFiring},
    {"MemoLengthOfAges", "ShowMemos", "MemoLength", "1e20", "20 40 0 0", 30, saneFiring},
    {"MemoLengthInfinity", "ShowMemos", "MemoLength", "1e999", "20 40 0 0", 30, saneFiring},
};

// SetUp damages one column with raw SQL and records the rows before the editor loads anything, so
// storedRows keeps the damaged text as stored, for comparison after loading and painting.
class StoredTimes : public LibraryFixture, public testing::WithParamInterface<StoredCase>
{
protected:
    // Registering the audio formats lets the editor read the WAV file that SetUp writes and hands
    // to it.
    StoredTimes() : outputs (lighting) { registerAudioFormats (audioFormatManager); }

    void SetUp() override
    {
        openFreshLibrary();
        show.create (addTrack ("Opener"), "Main", "Main", "", 120.0f);
        show.addCue ("Wash", "Red", 10.0f, 5.0f, 1.0f, 2.0f);
        show.addMemo ("Verse", "", 20.0f, 0, -1, -1, 4.0f);

        const auto& c = GetParam();
        KeDatabase::getInstance()->execDML (juce::String ("UPDATE ") + c.table + " SET " + c.column + "=" + c.stored);
        storedRows = storedTimes();

        timeline.setSize (1008, 308); // an editor of 1000 x 300
        // A 60-s tone, matching the 60-s track that every expected time in the cases is clamped
        // to.
        track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 60.0, 0.1f);
        editor().setAudioFile (track.getFullPathName());
        // The light show is loaded only once the overview thumbnail has fully loaded; the ASSERT
        // ends SetUp if that never happens.
        ASSERT_TRUE (pumpUntil ([&] { return editor().overview.getThumbnail().isFullyLoaded(); }));
        Timeline::loadLightShow (show.getId(), false);
    }

    WaveEditor& editor() { return *timeline.waveEditor; }

    // Both tables' times in one list, with the memo padded by NULL for the fades it lacks, so one
    // comparison covers every damaged column.
    Rows storedTimes() const
    {
        return rows ("SELECT CueTime, CueDuration, FadeInTime, FadeOutTime FROM LuxanCues UNION ALL "
                     "SELECT MemoTime, MemoLength, NULL, NULL FROM ShowMemos");
    }

    // The object of the row the case damaged.
    TimelineObj& damaged()
    {
        // The show holds one cue and one memo, so the first object of the damaged table's type is
        // the damaged one. The throw turns a lost object into a failing test rather than a bad
        // reference.
        const bool cue = juce::String (GetParam().table) == "LuxanCues";
        for (auto* object : editor().objects)
            if ((object->getObjectType() == TimelineObj::cueType) == cue)
                return *object;
        throw std::logic_error ("the light show lost its cue or memo");
    }

    // The editor as the song editor, the light-show list or the set player shows it.
    enum class View
    {
        songEditor,
        lightShowList,
        setPlayer
    };

    // Paints the editor over the window from..to in the chosen view into a transparent image. With
    // withDamaged false, the damaged object is taken out for that one paint and put back at its
    // index. A pair of paints then differs only by that object, and later calls find the objects
    // as before.
    juce::Image paint (View view, double from, double to, bool withDamaged = true)
    {
        editor().readOnly = view != View::songEditor;
        editor().setSetPlayerMode (view == View::setPlayer);
        editor().window.viewStart = from;
        editor().window.viewEnd = to;
        editor().window.viewLength = to - from;
        editor().layoutObjects();

        auto& objects = editor().objects;
        auto* object = &damaged();
        const int index = objects.indexOf (object);
        // remove with false leaves the object alive, because objects owns it and it is put back
        // below.
        if (!withDamaged)
            objects.remove (index, false);

        juce::Image image (juce::Image::ARGB, editor().getWidth(), editor().getHeight(), true);
        {
            juce::Graphics g (image);
            editor().paint (g);
        }

        if (!withDamaged)
            objects.insert (index, object);
        return image;
    }

    // Members are built in order and destroyed in reverse. The JUCE initialiser comes first, so
    // the GUI members below are created after it and destroyed before it.
    juce::ScopedJuceInitialiser_GUI juce;
    FakeLighting lighting;
    RecordingOutputs outputs;
    StandingPlayer player;
    TemporaryFolder temporary;
    juce::File track;
    LightShowModel show;
    Timeline timeline;
    Rows storedRows;
};

// Compares pixel by pixel over a's size; both images come from paint on the same editor, so their
// sizes match.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

INSTANTIATE_TEST_SUITE_P (Cases, StoredTimes, testing::ValuesIn (storedCases),
                          [] (const testing::TestParamInfo<StoredCase>& info)
                          { return std::string (info.param.name); });
} // namespace

// Loading must clamp the damaged object, keep it enabled and raise no dialog. Painting everything
// selected in the song editor must not write anything back to the rows.
TEST_P (StoredTimes, AreReadWithinTheTrackAndTheRowStaysAsStored)
{
    EXPECT_EQ (timesOf (damaged()), GetParam().expected);
    EXPECT_TRUE (damaged().enabled);
    EXPECT_TRUE (dialogs.shown().empty());

    for (auto* object : editor().objects)
        object->selected = true;
    paint (View::songEditor, 0.0, 60.0);
    EXPECT_EQ (storedTimes(), storedRows);
}

// The loops paint six starts by two lengths, cut at 60 s (59.5 + 60 becomes 59.5 to 60), in all
// three views with every object selected. These paints are checked only for finishing.
TEST_P (StoredTimes, EveryViewPaintsThemAtAnyZoom)
{
    const auto& c = GetParam();
    for (auto* object : editor().objects)
        object->selected = true;

    for (const auto view : {View::songEditor, View::lightShowList, View::setPlayer})
        for (const double from : {0.0, 0.5, 12.0, 30.0, 59.0, 59.5})
            for (const double length : {1.0, 60.0})
                paint (view, from, std::min (60.0, from + length));

    // The object is drawn where it now lies, even across the whole window.
    for (const auto view : {View::songEditor, View::lightShowList})
        EXPECT_FALSE (sameImages (paint (view, c.shownFrom, c.shownFrom + 1.0),
                                  paint (view, c.shownFrom, c.shownFrom + 1.0, false)))
            << (view == View::songEditor ? "song editor" : "light-show list");
}

TEST_P (StoredTimes, EnginePlaysThroughThemAndFiresEachOnceWithinTheTrack)
{
    // appInitialised and the engine's player, chunk sender and memo panel are set for this run
    // only, and are undone in reverse order at the end.
    appInitialised = true;
    editor().engine.setPlayer (&player);
    editor().engine.setChunkSender (&outputs);
    editor().engine.addMemoPanel (&outputs);

    // There are two passes, each after restart. The second firing the same list shows that restart
    // lets each cue and memo fire again, once per pass.
    for (int pass = 0; pass < 2; ++pass)
    {
        lighting.calls.clear();
        editor().engine.restart();
        // Steps of 0.25 s are exact in binary, so position reaches 60.0 exactly and the last tick
        // lands on the track's end, where clamped objects may lie.
        for (double position = 0.0; position <= 60.0; position += 0.25)
        {
            player.position = position;
            editor().engine.tick();
        }
        EXPECT_EQ (lighting.firing(), GetParam().firing) << "pass " << pass;
    }

    editor().engine.removeMemoPanel (&outputs);
    editor().engine.setPlayer (nullptr);
    editor().engine.setChunkSender (nullptr);
    appInitialised = false;
}

// No keepWithinTrack runs here. One field at a time gets each hostile value, and the objects are
// laid out and drawn in three windows and four mode pairs. With no expectations, the test passes
// if all of it finishes.
TEST (HostileObjects, AreDrawnWhateverTheirTimesWhenNothingKeptThemToATrack)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const double values[] = {notANumber, infinity, -infinity, -5.0, 1e7, 1e9, 1e20, 3e38};
    enum Field
    {
        cueTime,
        cueLength,
        fadeIn,
        fadeOut,
        memoTime,
        memoLength
    };

    for (const double value : values)
        for (const auto field : {cueTime, cueLength, fadeIn, fadeOut, memoTime, memoLength})
        {
            SCOPED_TRACE ("field " + std::to_string (field) + " = " + std::to_string (value));
            juce::OwnedArray<TimelineObj> objects;
            auto* cue = objects.add (new TimelineCue (1, 1, "Wash", "Red", 10.0, 5.0, 1.0, 2.0));
            auto* memo = objects.add (new TimelineMemo (1, 2, "Verse", "", 0, 7, 0, 20.0, 4.0));
            // Indexed by Field, so the pointers must stay in the enum's order.
            double* fields[] = {&cue->time,        &cue->length, &cue->fadeInTime,
                                &cue->fadeOutTime, &memo->time,  &memo->length};
            *fields[field] = value;

            // The windows are the whole track, one second around the cue's start at 10 s, and one
            // second where sane times put nothing (cue 10 to 15, memo 20 to 24).
            for (const auto& [from, to] : {std::pair{0.0, 60.0}, {9.5, 10.5}, {30.0, 31.0}})
            {
                TimelineWindow window;
                window.fileLength = 60.0;
                window.viewStart = from;
                window.viewEnd = to;
                window.viewLength = to - from;
                // The objects are laid out for a 1000-px pane: first placed, then given cue rows,
                // then given row heights for 240 px, the same 240 the draws below use.
                placeObjects (objects, window, 1000);
                assignCueRows (objects, window, 1000);
                applyRowHeights (objects, 240);

                for (const bool readOnly : {false, true})
                    for (const bool setPlayer : {false, true})
                    {
                        juce::Image image (juce::Image::ARGB, 1000, 300, true);
                        juce::Graphics g (image);
                        for (auto* object : objects)
                        {
                            object->selected = true;
                            object->draw (g, from, to, 240, readOnly, setPlayer);
                            object->drawStartLine (g, 240);
                            object->drawEndLine (g, 240);
                        }
                    }
            }
        }
}
