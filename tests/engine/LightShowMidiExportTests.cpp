/*
 * Checks the MIDI export of light show cues at three levels: the search that spreads cues falling
 * at one time, buildLightShowMidiFile with its tempo, note numbers and limits, and
 * exportCuesToMidiFile's run of dialogs and settings. A written cue becomes two notes of velocity
 * 127, its bank's index in the controller's list on channel 15 and its preset's index on channel
 * 16, both switched off 0.1 s later. Built files are compared byte for byte with smf(), read back
 * by parseSmf, which follows the file format independently of JUCE, or read by juce::MidiFile.
 * ScriptedDialogs records every dialog shown and hands out the answers a test queued, in order.
 */
#include "TestFiles.h"
#include "engine/LightShowMidiExport.h"

#include "PrivateMounts.h"
#include "ScriptedDialogs.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>

namespace
{
// The controller's lists as plain data.
class FakePresets final : public LightingPresetSource
{
public:
    // A bank's position in this list is the note number the export gives it, as the note-number
    // test relies on.
    juce::StringArray banks;
    std::map<juce::String, juce::StringArray> presets;

    juce::StringArray getBankNames() override { return banks; }
    // std::map::operator[] inserts an empty list for an unknown bank, so such a bank simply has no
    // presets.
    juce::StringArray getPresetNames (const juce::String& bank) override { return presets[bank]; }
};

FakePresets washAndBack()
{
    FakePresets fake;
    fake.banks = {"Wash", "Back"};
    fake.presets["Wash"] = {"Off", "Red", "Blue"};
    fake.presets["Back"] = {"White", "Amber"}; // no "Off"
    return fake;
}

// Copies the block into a vector so whole files can be compared with ==.
std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    auto* data = static_cast<const juce::uint8*> (block.getData());
    return {data, data + block.getSize()};
}

std::vector<juce::uint8> header (int ppq)
{
    // Format 1 with one track; the division is the PPQN, high byte first, so 960 gives 0x03 0xc0.
    // Only the low 16 bits of ppq are kept.
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, (juce::uint8) (ppq >> 8), (juce::uint8) (ppq & 0xff)};
}

// A whole file: the header, then one track chunk around the events.
std::vector<juce::uint8> smf (int ppq, std::vector<juce::uint8> events)
{
    // The track length is the byte count of the events, written high byte first; the caller
    // includes the end-of-track event among them.
    auto bytes = header (ppq);
    const auto size = (juce::uint32)events.size();
    bytes.insert (bytes.end(), {'M', 'T', 'r', 'k', (juce::uint8) (size >> 24), (juce::uint8) (size >> 16),
                                (juce::uint8) (size >> 8), (juce::uint8)size});
    bytes.insert (bytes.end(), events.begin(), events.end());
    return bytes;
}

// An event read back by a reader written here from the file format, not from JUCE.
struct ParsedEvent
{
    // Absolute tick: the sum of the delta times read so far.
    juce::uint32 tick;
    std::vector<juce::uint8> bytes; // status byte restored when running status left it out
};

struct ParsedFile
{
    // Left at -1 when the header is missing or its length is not six.
    int format = -1, tracks = -1, division = -1;
    std::vector<ParsedEvent> events;
};

// Reads the header and the first track chunk only, and only meta events and three-byte channel
// messages, which are the kinds these tests expect; any other kind would throw the byte positions
// off.
ParsedFile parseSmf (const std::vector<juce::uint8>& b)
{
    ParsedFile file;
    size_t p = 0;
    const auto u32 = [&]
    {
        // Big-endian, as every length and number in a MIDI file.
        auto v = (juce::uint32) (b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]);
        p += 4;
        return v;
    };
    const auto u16 = [&]
    {
        auto v = b[p] << 8 | b[p + 1];
        p += 2;
        return v;
    };
    // Variable-length quantity: seven bits a byte, high bit set while more bytes follow; 0x81 0x40
    // gives 1 x 128 + 64 = 192.
    const auto vlq = [&]
    {
        juce::uint32 v = 0;
        juce::uint8 c;
        do
        {
            c = b[p++];
            v = (v << 7) | (c & 0x7f);
        } while (c & 0x80);
        return v;
    };

    if (b.size() < 14 || std::string (b.begin(), b.begin() + 4) != "MThd")
        return file;
    p = 4;
    if (u32() != 6)
        return file;
    file.format = u16();
    file.tracks = u16();
    file.division = u16();

    if (std::string (b.begin() + (long)p, b.begin() + (long)p + 4) != "MTrk")
        return file;
    p += 4;
    const auto end = p + u32() + 4 - 4;
    juce::uint32 tick = 0;
    // Kept across events so running status can reuse it.
    juce::uint8 status = 0;

    while (p < end)
    {
        tick += vlq();
        ParsedEvent event{tick, {}};
        // A byte below 0x80 is already data: the earlier status applies and is copied into the
        // event so comparisons see whole messages.
        if (b[p] & 0x80)
            status = b[p++];
        event.bytes.push_back (status);

        // Meta event: type, length, data; the length is stored as one byte, enough for the short
        // tempo and end-of-track events read here.
        if (status == 0xff)
        {
            event.bytes.push_back (b[p++]);
            const auto length = vlq();
            event.bytes.push_back ((juce::uint8)length);
            event.bytes.insert (event.bytes.end(), b.begin() + (long)p, b.begin() + (long)(p + length));
            p += length;
        }
        else
        {
            // Channel messages here are notes: two data bytes each.
            event.bytes.push_back (b[p++]);
            event.bytes.push_back (b[p++]);
        }
        file.events.push_back (event);
    }
    return file;
}

// Builds with the washAndBack lists at the given tempo and PPQN, the other settings at their
// defaults, and fails the test if the build reports a problem.
std::vector<juce::uint8> build (const std::vector<MidiExportCue>& cues, float tempo = 120.0f, double ppq = 960.0)
{
    auto presets = washAndBack();
    MidiExportSettings settings;
    settings.ppq = ppq;
    auto result = buildLightShowMidiFile (cues, tempo, presets, settings);
    EXPECT_FALSE (result.problem.has_value());
    return bytesOf (writeMidiFileBytes (result.file));
}
} // namespace

TEST (FindFreeMidiExportTime, MovesPastEveryTimeCloserThanTheGap)
{
    const float gap = 0.005f;
    // With no used times the wanted time stands, and 1.0 is a full second from 2.0, far more than
    // the gap.
    EXPECT_EQ (findFreeMidiExportTime ({}, 2.0f, gap), 2.0f);
    EXPECT_EQ (findFreeMidiExportTime ({1.0f}, 2.0f, gap), 2.0f);
    // 2.0 is used, so the time moves to the gap plus 0.0001 past it: 2.0051.
    EXPECT_EQ (findFreeMidiExportTime ({2.0f}, 2.0f, gap), gap + 0.0001f + 2.0f);
    // Moving past one used time can land near another, which moves it again.
    const float second = gap + 0.0001f + 2.0f;
    EXPECT_EQ (findFreeMidiExportTime ({2.0f, second}, 2.0f, gap), gap + 0.0001f + second);
    // A used time just after the wanted one pushes it later, never earlier.
    EXPECT_EQ (findFreeMidiExportTime ({2.003f}, 2.0f, gap), gap + 0.0001f + 2.003f);
    // A zero gap keeps even a time that is already used.
    EXPECT_EQ (findFreeMidiExportTime ({2.0f}, 2.0f, 0.0f), 2.0f);
}

TEST (FindFreeMidiExportTime, EndsLateInALongShowAndWithTinyGaps)
{
    struct Case
    {
        float used, gap;
    };

    // Single-precision rounding makes gap + 0.0001 + used land within the gap of used here.
    for (auto c : {Case{5000.0f, 0.005f}, Case{9000.0f, 0.005f}, Case{2100.0f, 0.00001f}, Case{2100.0f, 0.00002f},
                   Case{1.0e7f, 0.005f}})
    {
        // The result must clear the used time by at least the gap, and exceed it by no more than
        // gap + 0.0001 plus about one float step at that time, 1.2e-7 of it.
        const float found = findFreeMidiExportTime ({c.used}, c.used, c.gap);
        EXPECT_GE ((double)found - (double)c.used, (double)c.gap) << c.used << " s, gap " << c.gap;
        EXPECT_LT ((double)found - (double)c.used, c.gap + 0.0001 + c.used * 1.2e-7) << c.used;
    }

    // An infinite gap yields infinity rather than a finite time.
    EXPECT_EQ (findFreeMidiExportTime ({1.0f}, 1.0f, std::numeric_limits<float>::infinity()),
               std::numeric_limits<float>::infinity());
}

TEST (FindFreeMidiExportTime, AnExportsIndexOfTimesGivesThePlainSearchsTimesBitForBit)
{
    // Cues crowd a few times, some a hair apart, some with durations that end among the others;
    // late in a long show and with tiny gaps the moves round.
    struct Case
    {
        float gap, spread;
        int sharedTimes;
    };
    // Fixed seed, so every run places the same cues.
    std::mt19937 random (48);
    for (const auto c : {Case{0.005f, 600.0f, 40}, Case{0.005f, 3.0f, 6}, Case{0.00001f, 2100.0f, 20},
                         Case{0.1f, 10.0f, 5}, Case{0.005f, 1.0e7f, 10}, Case{0.005f, 9000.0f, 3}})
    {
        // near moves a wanted time up to two gaps either way, so times land just inside or just
        // outside another's gap.
        std::uniform_real_distribution<float> anywhere (0.0f, c.spread), near (-2.0f * c.gap, 2.0f * c.gap);
        std::vector<float> shared;
        for (int i = 0; i < c.sharedTimes; ++i)
            shared.push_back (anywhere (random));

        std::vector<float> plain;
        MidiExportTimes index (c.gap);
        // Each side records its own answer, so the first cue where the index parts from the plain
        // search fails at once instead of skewing the later ones.
        const auto place = [&] (float wanted)
        {
            const float expected = findFreeMidiExportTime (plain, wanted, c.gap);
            const float found = index.findFree (wanted);
            plain.push_back (expected);
            index.add (found);
            return std::make_pair (expected, found);
        };
        for (int cue = 0; cue < 1200; ++cue)
        {
            // Cues mostly repeat a shared time; one in four is nudged.
            float wanted = shared[(size_t)(random() % shared.size())];
            if (random() % 4 == 0)
                wanted += near (random);
            const auto [expected, found] = place (wanted);
            ASSERT_EQ (found, expected) << "gap " << c.gap << ", cue " << cue << " at " << wanted;
            if (random() % 3 == 0)
            {
                // One cue in three also reserves an end, up to a hundredth of the spread after its
                // start.
                const float end = expected + shared[(size_t)(random() % shared.size())] * 0.01f;
                const auto [expectedEnd, foundEnd] = place (end);
                ASSERT_EQ (foundEnd, expectedEnd) << "gap " << c.gap << ", end of cue " << cue << " at " << end;
            }
        }
    }

    // Gaps of no length, or without end, and times that are not finite.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Degenerate gaps and non-finite times: both searches must still agree, with NaN counted equal
    // to NaN.
    for (const float gap : {0.0f, -1.0f, nan, inf, 0.005f})
    {
        std::vector<float> plain;
        MidiExportTimes index (gap);
        for (const float wanted : {1.0f, 1.0f, inf, -inf, nan, 1.002f, 2.0f})
        {
            const float expected = findFreeMidiExportTime (plain, wanted, gap);
            const float found = index.findFree (wanted);
            EXPECT_TRUE (found == expected || (std::isnan (found) && std::isnan (expected)))
                << "gap " << gap << ", at " << wanted << ": " << found << " for " << expected;
            plain.push_back (expected);
            index.add (found);
        }
    }
}

TEST (LightShowMidiExport, ACueAtZeroGivesTheTempoThenItsNotesAsBytes)
{
    // Tempo 120: 500000 us per quarter note. Notes off after 0.1 s = 192 ticks (81 40).
    const auto expected = smf (960, {
                                        0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, // tempo
                                        0x00, 0x9e, 0x00, 0x7f,                   // bank "Wash" = 0, channel 15
                                        0x00, 0x9f, 0x02, 0x7f,                   // preset "Blue" = 2, channel 16
                                        0x81, 0x40, 0x8e, 0x00, 0x00,             // off at tick 192
                                        0x00, 0x8f, 0x02, 0x00,                   //
                                        0x00, 0xff, 0x2f, 0x00,                   // end of track
                                    });

    // Status 0x9e is a note-on on channel 15 and 0x9f one on channel 16; the offs 0x8e and 0x8f
    // carry velocity 0, and the delta 81 40 is 192 as a variable-length number.
    EXPECT_EQ (build ({{0.0f, 0.0f, "Wash", "Blue"}}), expected);
}

TEST (LightShowMidiExport, ACueWithADurationSwitchesItsBankOffAtTheEnd)
{
    // At 120 bpm and 960 ppq a second is 1920 ticks: 10 s is 19200, and the 2 s duration ends at
    // 12 s, tick 23040, where the bank's "Off" preset is sent with its own 0.1 s notes.
    const auto file = parseSmf (build ({{10.0f, 2.0f, "Wash", "Red"}}));

    EXPECT_EQ (file.format, 1);
    EXPECT_EQ (file.tracks, 1);
    EXPECT_EQ (file.division, 960);

    const std::vector<std::pair<juce::uint32, std::vector<juce::uint8>>> expected = {
        {0, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}},
        {19200, {0x9e, 0, 127}},
        {19200, {0x9f, 1, 127}}, // 10 s
        {19392, {0x8e, 0, 0}},
        {19392, {0x8f, 1, 0}}, // 10.1 s
        {23040, {0x9e, 0, 127}},
        {23040, {0x9f, 0, 127}}, // 12 s, "Off" = 0
        {23232, {0x8e, 0, 0}},
        {23232, {0x8f, 0, 0}}, //
        {23232, {0xff, 0x2f, 0x00}},
    };

    ASSERT_EQ (file.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (file.events[i].tick, expected[i].first) << "event " << i;
        EXPECT_EQ (file.events[i].bytes, expected[i].second) << "event " << i;
    }
}

TEST (LightShowMidiExport, CuesAtTheSameTimeAreSpreadByTheMinimumGap)
{
    // At tempo 60 and 10000 ppq a tick is 0.1 ms: the second cue starts 5.1 ms (51 ticks) later.
    auto bytes = build ({{1.0f, 0.0f, "Wash", "Red"}, {1.0f, 0.0f, "Wash", "Blue"}}, 60.0f, 10000.0);

    // Read back with JUCE, whose timestamps stay in ticks since the file is not converted to
    // seconds.
    juce::MidiFile read;
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    ASSERT_TRUE (read.readFrom (stream));
    ASSERT_EQ (read.getNumTracks(), 1);

    std::vector<std::pair<int, int>> noteOns; // tick, preset note
    auto* track = read.getTrack (0);
    for (auto* event : *track)
        if (event->message.isNoteOn() && event->message.getChannel() == 16)
            noteOns.push_back ({juce::roundToInt (event->message.getTimeStamp()), event->message.getNoteNumber()});

    // Computed in float, as the search computes it, so the expected tick matches its rounding.
    const float second = 0.005f + 0.0001f + 1.0f;
    ASSERT_EQ (noteOns.size(), 2u);
    EXPECT_EQ (noteOns[0], std::make_pair (10000, 1));
    EXPECT_EQ (noteOns[1], std::make_pair (juce::roundToInt ((double)second * 10000.0), 2));
    // 1.0051 s x 10000 ticks a second = 10051.
    EXPECT_EQ (noteOns[1].first, 10051);
}

TEST (LightShowMidiExport, TwoCuesAtOneTimeEndWithTheirTicksRoundedAtLateTimesAndOddGaps)
{
    struct Case
    {
        float time;
        double gapMs;
        juce::uint32 firstTick, secondTick; // tempo 120, 960 ppq: 1920 ticks a second
    };

    const Case cases[] = {
        {1.3f, 5.0, 2496, 2506},                // 2495.9999 ticks: rounded, not cut
        {5000.0f, 5.0, 9600000, 9600010},       // 5000.00537 s, the first time clear of the gap
        {9000.0f, 5.0, 17280000, 17280011},     // 9000.00586 s
        {2100.0f, 0.01, 4032000, 4032000},      // 2100.00024 s, less than a tick later
        {2100.0f, 0.02, 4032000, 4032000},      //
        {100000.0f, 5.0, 192000000, 192000015}, // 100000.0078 s
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.time) + " s, gap " + juce::String (c.gapMs) + " ms");
        auto presets = washAndBack();
        MidiExportSettings settings;
        // minGapMs is in milliseconds: 5.0 spreads the cues as the 0.005 s gap does in the search
        // tests.
        settings.minGapMs = c.gapMs;
        auto result = buildLightShowMidiFile ({{c.time, 0.0f, "Wash", "Red"}, {c.time, 0.0f, "Wash", "Blue"}}, 120.0f,
                                              presets, settings);
        ASSERT_FALSE (result.problem.has_value());

        std::vector<juce::uint32> presetNoteOns;
        // Only note-ons on channel 16, status 0x9f, are preset notes; their ticks show where each
        // cue went.
        for (auto& event : parseSmf (bytesOf (writeMidiFileBytes (result.file))).events)
            if (event.bytes[0] == 0x9f)
                presetNoteOns.push_back (event.tick);
        EXPECT_EQ (presetNoteOns, (std::vector<juce::uint32>{c.firstTick, c.secondTick}));
    }
}

TEST (LightShowMidiExport, NotesLaterThanAMidiFileCanHoldAreRefused)
{
    struct Case
    {
        float time;
        double gapMs;
    };

    // The latest tick is 0x0fffffff: 139810 s at tempo 120 and 960 ppq.
    for (auto c : {Case{140000.0f, 5.0}, Case{0.0f, 2147483647.0}, Case{0.0f, 1e300}})
    {
        auto presets = washAndBack();
        MidiExportSettings settings;
        // Even from 0 s, a gap of 2147483647 ms, about 2147484 s, or of 1e300 ms pushes the second
        // cue past the latest tick.
        settings.minGapMs = c.gapMs;
        auto result = buildLightShowMidiFile ({{c.time, 0.0f, "Wash", "Red"}, {c.time, 0.0f, "Wash", "Blue"}}, 120.0f,
                                              presets, settings);

        ASSERT_TRUE (result.problem.has_value()) << c.time << " s, gap " << c.gapMs;
        EXPECT_EQ (result.problem->title, "Cannot export lightshow");
        EXPECT_EQ (result.problem->message,
                   "The cues reach past the latest time a MIDI file can hold at this tempo and PPQN.");
    }
}

TEST (LightShowMidiExport, CuesTheControllerLacksAreLeftOutButKeepTheirTime)
{
    // Every cue reserves its time, written or not, so the written cue moves past the three
    // left-out ones.
    const auto file = parseSmf (build ({
        {1.0f, 0.0f, "Nowhere", "Red"}, // no such bank
        {1.0f, 0.0f, "Wash", "Green"},  // no such preset
        {1.0f, 1.0f, "Back", "White"},  // a duration, but the bank has no "Off"
        {1.0f, 0.0f, "Wash", "Red"},
    }));

    // Three times were reserved before the one cue that is written: 1 s + 3 x 5.1 ms.
    float start = 1.0f;
    // Added in float steps, as the search adds them, so the rounding matches.
    for (int i = 0; i < 3; ++i)
        start = 0.005f + 0.0001f + start;

    ASSERT_EQ (file.events.size(), 6u); // tempo, 4 notes, end
    EXPECT_EQ (file.events[1].bytes, (std::vector<juce::uint8>{0x9e, 0, 127}));
    // 1920 ticks a second at 120 bpm and 960 ppq.
    EXPECT_EQ (file.events[1].tick, (juce::uint32)juce::roundToInt ((double)start * 1920.0));
}

TEST (LightShowMidiExport, ATempoIsExportedAsTheShowPlaysIt)
{
    struct Case
    {
        float tempo;
        juce::uint32 microsecondsPerQuarter, tickOfTenSeconds; // at 960 ppq
    };

    const auto check = [] (const Case& c)
    {
        SCOPED_TRACE (c.tempo);
        const auto file = parseSmf (build ({{10.0f, 0.0f, "Wash", "Red"}}, c.tempo));

        ASSERT_EQ (file.events.size(), 6u); // tempo, 4 notes, end
        const auto us = c.microsecondsPerQuarter;
        // The tempo meta event holds microseconds per quarter note in three bytes, high byte
        // first.
        EXPECT_EQ (file.events[0].bytes, (std::vector<juce::uint8>{0xff, 0x51, 0x03, (juce::uint8) (us >> 16),
                                                                   (juce::uint8) (us >> 8), (juce::uint8)us}));
        EXPECT_EQ (file.events[1].bytes, (std::vector<juce::uint8>{0x9e, 0, 127}));
        EXPECT_EQ (file.events[1].tick, c.tickOfTenSeconds);
    };

    // Beyond the tempos the song editor offers (30 to 300 bpm) the show plays at the nearer end,
    // and at 120 bpm a tempo that is not a number.
    const float infinity = std::numeric_limits<float>::infinity();
    // 96 bpm: 60000000 / 96 = 625000 us, and 10 s is 16 beats, 15360 ticks. Low and negative
    // tempos play at 30 bpm, 2000000 us and 5 beats, 4800 ticks; high ones at 300 bpm, 200000 us
    // and 50 beats, 48000 ticks.
    for (auto c : {Case{96.0f, 625000, 15360}, Case{0.0f, 2000000, 4800}, Case{-10.0f, 2000000, 4800},
                   Case{-infinity, 2000000, 4800}, Case{1e-30f, 2000000, 4800},
                   Case{std::numeric_limits<float>::quiet_NaN(), 500000, 19200}, Case{1e6f, 200000, 48000},
                   Case{1e30f, 200000, 48000}, Case{infinity, 200000, 48000}})
        check (c);
}

TEST (LightShowMidiExport, NoteNumbersAMidiFileCannotCarryAreRefused)
{
    FakePresets presets;
    // Banks 0 to 130, so a bank's index in the list is its note number; only the three below have
    // presets.
    for (int i = 0; i <= 130; ++i)
        presets.banks.add ("Bank " + juce::String (i));
    presets.presets["Bank 130"] = {"Off", "Red"};
    presets.presets["Bank 127"] = {"Off", "Red"};
    presets.presets["Bank 5"] = {"Off", "Red"};

    struct Case
    {
        MidiExportCue cue;
        juce::String message; // empty: exported
    };
    const Case cases[] = {
        {{0.0f, 0.0f, "Bank 130", "Red"},
         "Bank 'Bank 130' is number 130 in the lighting controller's list, but MIDI notes only go up to 127."},
        {{0.0f, 0.0f, "Bank 127", "Red"}, {}}, // the highest note there is
        {{0.0f, 0.0f, "Bank 5", "Red"}, {}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // Default settings.
        auto result = buildLightShowMidiFile ({c.cue}, 120.0f, presets, {});
        if (c.message.isEmpty())
        {
            EXPECT_FALSE (result.problem.has_value());
        }
        else
        {
            ASSERT_TRUE (result.problem.has_value());
            EXPECT_EQ (result.problem->title, "Cannot export lightshow");
            EXPECT_EQ (result.problem->message, c.message);
        }
    }
}

//==============================================================================
namespace
{
// Each test gets fresh dialogs with no answers queued, the washAndBack lists, a temporary folder
// and one cue at 0 s.
struct ExportDialogs : ::testing::Test
{
    ScriptedDialogs dialogs;
    FakePresets presets = washAndBack();
    TemporaryFolder temporary;
    // Declared after temporary, so it refers to a folder that already exists.
    const juce::File& folder = temporary.folder;
    std::vector<MidiExportCue> cues{{0.0f, 0.0f, "Wash", "Red"}};
};
} // namespace

TEST_F (ExportDialogs, NoCuesSaysSoAndAsksForNoFile)
{
    // With no cues the export stops at the warning, before any chooser.
    exportCuesToMidiFile ({}, 120.0f, presets);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[0].title, "Nothing to export!");
    EXPECT_EQ (dialogs.shown()[0].message, "Lightshow contains no cues");
}

TEST_F (ExportDialogs, CancellingTheChooserWritesAndShowsNothingElse)
{
    // An empty answer is a cancelled chooser.
    dialogs.answerChooser ({});
    exportCuesToMidiFile (cues, 120.0f, presets);

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Export lightshow to MIDI file..."}));
    // Nothing was written in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (ExportDialogs, AWrongExtensionAndANoToOverwriteAskAgainUntilAFileIsWritten)
{
    auto existing = folder.getChildFile ("show.mid");
    existing.replaceWithText ("old");
    auto wrong = folder.getChildFile ("show.MID");

    // Answers are taken in order: keep the existing file, then an upper-case .MID name, then the
    // existing file again with overwrite allowed.
    dialogs.answerChooser ({existing});
    dialogs.answerOkCancel (false); // don't overwrite
    dialogs.answerChooser ({wrong});
    dialogs.answerChooser ({existing});
    dialogs.answerOkCancel (true);

    exportCuesToMidiFile (cues, 120.0f, presets);

    EXPECT_EQ (dialogs.titles(),
               juce::StringArray ({"Export lightshow to MIDI file...", "Overwrite?", "Export lightshow to MIDI file...",
                                   "Filename incorrect", "Export lightshow to MIDI file...", "Overwrite?",
                                   "Export finished"}));
    auto& shown = dialogs.shown();
    EXPECT_EQ (shown[1].icon, Dialogs::Icon::none);
    EXPECT_EQ (shown[1].message, "Do you want to overwrite the existing file?");
    EXPECT_EQ (shown[1].buttons, juce::StringArray ({"Yes", "No"}));
    EXPECT_EQ (shown[3].message, "Your MIDI file should end with '.mid' (e.g. 'MySong.mid'");
    EXPECT_EQ (shown[6].icon, Dialogs::Icon::warning);
    EXPECT_EQ (shown[6].message, "Lightshow successfully exported to MIDI file.");

    juce::MemoryBlock written;
    existing.loadFileAsData (written);
    // The file holds exactly what build gives for the same cue at 120 bpm and 960 ppq.
    EXPECT_EQ (bytesOf (written), build (cues));
    EXPECT_FALSE (wrong.exists());
    // The folder of the written file is stored for the next chooser.
    EXPECT_EQ (userSettings().getValue ("exportMidiDir"), folder.getFullPathName());
    // Only show.mid remains, with no temporary file beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1); // no partial file left
}

TEST_F (ExportDialogs, TheChooserStartsInTheLastExportFolderAndUsesTheSettings)
{
    userSettings().setValue ("exportMidiDir", folder.getFullPathName());
    // A stored PPQN of 480 becomes the file's division.
    userSettings().setValue ("exportPpqn", 480.0);
    auto target = folder.getChildFile ("new.mid");
    dialogs.answerChooser ({target});

    exportCuesToMidiFile (cues, 120.0f, presets);

    EXPECT_EQ (dialogs.shown()[0].message, folder.getFullPathName()); // the chooser's start
    juce::MemoryBlock written;
    target.loadFileAsData (written);
    EXPECT_EQ (parseSmf (bytesOf (written)).division, 480);
}

TEST_F (ExportDialogs, SettingsOutsideTheirRangesExportWithTheDefaults)
{
    struct Case
    {
        const char* ppqn;
        const char* gap;
        int expectedDivision;
        juce::uint32 expectedSecondTick; // of two cues at 1 s, tempo 120
    };

    // Unusable values fall back to 960 ppq and a 5 ms gap: the second cue lands at 1.0051 s x 1920
    // = 1929.8, tick 1930. At 4 ppq and no gap a second is 8 ticks and both cues stay at 8; at
    // 2048 ppq and 100 ms it is 1.1001 s x 4096 = 4506.0.
    const Case cases[] = {
        {"0", "2147483647", 960, 1930}, {"-1", "-5", 960, 1930}, {"65536", "nan", 960, 1930}, {"abc", "", 960, 1930},
        {"960.5", "1e400", 960, 1930},  {"4", "0", 4, 8},        {"2048", "100", 2048, 4506},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ppqn) + ", " + c.gap);
        userSettings().setValue ("exportPpqn", c.ppqn);
        userSettings().setValue ("exportMinGap", c.gap);
        auto target = folder.getChildFile ("settings.mid");
        // Removed each time, so no overwrite question takes an answer meant for the chooser.
        target.deleteFile();
        dialogs.answerChooser ({target});

        exportCuesToMidiFile ({{1.0f, 0.0f, "Wash", "Red"}, {1.0f, 0.0f, "Wash", "Blue"}}, 120.0f, presets);

        juce::MemoryBlock written;
        ASSERT_TRUE (target.loadFileAsData (written));
        const auto file = parseSmf (bytesOf (written));
        EXPECT_EQ (file.division, c.expectedDivision);
        ASSERT_GE (file.events.size(), 3u);
        EXPECT_EQ (file.events[3].tick, c.expectedSecondTick);
        // Falling back leaves the stored setting as it was written.
        EXPECT_EQ (userSettings().getValue ("exportPpqn"), c.ppqn);
    }
}

TEST_F (ExportDialogs, AFailedWriteKeepsTheOldFileAndAsksAgain)
{
    auto existing = folder.getChildFile ("show.mid");
    existing.replaceWithText ("old");
    // A folder where the new file would first be written makes the write fail, even for root.
    auto blocker = folder.getChildFile (".show.mid.partial");
    blocker.createDirectory();
    blocker.getChildFile ("keep").replaceWithText ("x");

    auto elsewhere = folder.getChildFile ("elsewhere.mid");
    dialogs.answerChooser ({existing});
    // Overwrite is allowed, the write fails, and the chooser asks again; elsewhere.mid then
    // succeeds.
    dialogs.answerOkCancel (true);
    dialogs.answerChooser ({elsewhere});

    exportCuesToMidiFile (cues, 120.0f, presets);

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Export lightshow to MIDI file...", "Overwrite?", "Error",
                                                     "Export lightshow to MIDI file...", "Export finished"}));
    EXPECT_EQ (dialogs.shown()[2].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[2].message, "Could not save the MIDI file! Please try choosing a different location");
    // The failed write leaves the old content in place.
    EXPECT_EQ (existing.loadFileAsString(), "old");
    EXPECT_TRUE (elsewhere.existsAsFile());
}

// The drive fills up: the export says so and the earlier export stays as it was, instead of an
// empty file reported as exported.
TEST_F (ExportDialogs, AFullDriveKeepsTheEarlierExportAndSaysTheWriteFailed)
{
    PrivateMounts mounts;
    // Mounting needs rights the test may lack; it is skipped then rather than failed.
    if (const auto why = PrivateMounts::enter(); why.isNotEmpty())
        GTEST_SKIP() << "needs the right to mount: " << why;
    // A 64 KB in-memory file system over the folder, small enough to fill.
    mounts.mountMemory (folder, "size=64k");
    auto existing = folder.getChildFile ("show.mid");
    existing.replaceWithText ("the earlier export");
    // Takes the space left on the small drive before the export writes.
    PrivateMounts::fillDrive (folder.getChildFile ("filler"), 0);

    dialogs.answerChooser ({existing});
    dialogs.answerOkCancel (true);
    // After the error the chooser is cancelled, which ends the export.
    dialogs.answerChooser ({});

    exportCuesToMidiFile (cues, 120.0f, presets);

    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Export lightshow to MIDI file...", "Overwrite?", "Error",
                                                     "Export lightshow to MIDI file..."}));
    // The earlier export stays unchanged.
    EXPECT_EQ (existing.loadFileAsString(), "the earlier export");
}

TEST_F (ExportDialogs, ARefusedExportShowsWhyAndAsksForNoFile)
{
    // Later than a MIDI file can hold at 120 bpm and 960 ppq.
    exportCuesToMidiFile ({{140000.0f, 0.0f, "Wash", "Red"}}, 120.0f, presets);

    // The refusal is the only dialog: no chooser opens.
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"Cannot export lightshow"}));
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
}
