// Numbers of a light show as a damaged disk, a crash, a hand edit or a library from elsewhere
// may leave them: trims, a tempo, a count-in, the times of a MIDI chunk's messages and the
// track's length below 0, infinite, ages long or missing. The set player loads the song, the
// engine plays it through and sends its chunk: what is heard and seen stays within what the
// editors allow, nothing is sent at a time its row does not hold, and the rows stay as they
// were stored.
#include "EngineFixtures.h"
#include "FakeLighting.h"
#include "LibraryFixture.h"
#include "Waiting.h"
#include "WaveformTestSupport.h"

#include "datastore/LightShowModel.h"
#include "datastore/MidiChunkSink.h"
#include "datastore/MidiEventModel.h"
#include "datastore/SetModel.h"
#include "engine/FilePlayerProcessor.h"
#include "settings/AppState.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"
#include "workspace/setplayer/SetSequence.h"
#include "workspace/setplayer/SetSongStore.h"
#include "workspace/setplayer/SetTimelineGeometry.h"
#include "workspace/show/TimelineMemo.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// One damaged row: the statement that damages it and what the case expects to come of it.
struct StoredCase
{
    const char* name;
    const char* damage;
    const char* expected;
};

void PrintTo (const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string nameOf (const testing::TestParamInfo<StoredCase>& info)
{
    return info.param.name;
}

// The chunk's messages as the sink got them, "position: bytes" in sending order.
class RecordingSink final : public MidiChunkSink
{
public:
    RecordingSink() { setMidiChunkSink (this); }
    ~RecordingSink() override { setMidiChunkSink (nullptr); }

    double getPositionSampleRate() const override { return 48000.0; }
    void sendBuffers (const MidiBuffersByDevice& buffers, double) override
    {
        juce::StringArray events;
        for (const auto& [device, buffer] : buffers)
            for (const auto metadata : buffer)
                events.add (juce::String (metadata.samplePosition) + ": " +
                            juce::String::toHexString (metadata.data, metadata.numBytes, 0));
        sent.push_back (events.joinIntoString (", ").toStdString());
    }

    std::vector<std::string> sent;
};

// The set player's outside world: the library, one player over the test's own file of the
// track, and the timeline, as the set timeline drives them.
class SetPlayerHost final : public SetSequence::Host
{
public:
    SetPlayerHost (FilePlayerProcessor& p, WaveEditor& e, const juce::File& f) : player (p), editor (e), file (f) {}

    std::vector<SetSong> readSongs (int setId) override
    {
        auto songs = SetSongStore::readSongs (setId);
        for (auto& song : songs)
        {
            song.audioPath = file.getFullPathName();
            song.fileExists = true;
        }
        return songs;
    }
    SetSong readSong (int setElementId, int lightShowId) override
    {
        auto song = SetSongStore::read (setElementId, lightShowId);
        song.audioPath = file.getFullPathName();
        song.fileExists = true;
        return song;
    }
    bool readGridMode (int) override { return false; }

    void preload (const std::vector<SetSong>& songs) override
    {
        juce::StringArray paths;
        juce::Array<double> starts, ends;
        for (const auto& song : songs)
        {
            paths.add (song.audioPath);
            starts.add (song.trimStart);
            ends.add (song.trimEnd);
        }
        player.preloadFiles (paths, starts, ends);
    }
    void selectInPlayers (const SetSong& song, bool loop) override
    {
        player.selectFile (song.audioPath, loop, song.trimStart, song.trimEnd);
    }
    void emptyPlayers() override
    {
        Timeline::clearAudioFile();
        Timeline::unloadLightShow();
        player.selectFile ({}, false, 0.0, 0.0);
    }
    bool playersHold (const SetSong& song) override
    {
        return player.hasCurrentTransport() && player.getPath() == song.audioPath;
    }
    void startPlayers() override {}
    void stopPlayersWithFade() override {}
    bool playerHasTrack() override { return player.hasCurrentTransport(); }
    bool isPlaying() override { return false; }
    double playedSeconds() override { return 0.0; }

    bool locateMissingFile (int) override { return false; }
    void refreshAll() override {}
    void holdNotifications (bool) override {}

    void showSong (const SetSong& song) override
    {
        Timeline::unloadLightShow();
        editor.setAudioFile (song.audioPath);
        Timeline::loadLightShow (song.lightShowId, false);
    }
    void showFollowedSong (const SetSong& song) override { showSong (song); }

    bool confirmDelete() override { return false; }
    void saveOrderAndColours (const std::vector<SetSong>&) override {}
    void deleteSongs (const std::vector<int>&, const std::vector<SetSong>&) override {}
    void writeOrderAndColour (const SetSong&) override {}
    int secondsOfDay() override { return 0; }

private:
    FilePlayerProcessor& player;
    WaveEditor& editor;
    const juce::File& file;
};

// A show of one song: a light show at 120 bpm on a track of 60 s (its file in the media
// folder), with a cue "Wash | Red" at
// 10 s for 5 s with fades 1 and 2 and a memo "Verse" at 20 s for 4 s with a count-in of 2
// that sends the chunk "Keys: Pads" at its start: a note on at 0 s, a controller at 2.5 s and
// a note off at 5 s.
class StoredValuesFixture : public LibraryFixture
{
protected:
    StoredValuesFixture() : outputs (lighting) { registerAudioFormats (audioFormatManager); }

    // Damages the library, or the track's file, before the show is loaded.
    virtual void damage() = 0;

    void SetUp() override
    {
        openFreshLibrary();
        const int trackId = addTrack ("Opener");
        runSql (dbFile, "UPDATE AudioFiles SET LengthSecs=60");
        mediaFolderPath = temporary.folder.getFullPathName() + "/";
        track = writeToneWav (temporary.folder.getChildFile ("Folder/Opener.wav"), 60.0, 0.1f);

        chunk.create ("Keys", "Pads");
        chunk.addMessage (0.0f, "Synth", 0, 144, 60, 100);
        chunk.addMessage (2.5f, "Synth", 0, 176, 7, 100);
        chunk.addMessage (5.0f, "Synth", 0, 128, 60, 64);

        lightShow.create (trackId, "Default lightshow", "Main", "", 120.0f);
        lightShow.addCue ("Wash", "Red", 10.0f, 5.0f, 1.0f, 2.0f);
        lightShow.addMemo ("Verse", "", 20.0f, 2, chunk.getId(), -1, 4.0f);
        show.create ("Friday", "Club");
        show.insertElement (lightShow.getId(), 0, false, false, 0);

        damage();
        stored = storedRows();

        player.prepareToPlay (48000.0, 512);
        timeline.setSize (1008, 308);
        editor().setSetPlayerMode (true);
        sequence.setCurrentSet (show.getId(), false);
    }

    void TearDown() override
    {
        appInitialised = false;
        mediaFolderPath = mediaFolderBefore;
    }

    WaveEditor& editor() { return *timeline.waveEditor; }

    Rows storedRows() const
    {
        return rows ("SELECT Tempo, TrimStart, TrimEnd, AudioVolume FROM LightShows UNION ALL SELECT CountIn, NULL, "
                     "NULL, NULL FROM ShowMemos UNION ALL SELECT Time, Data1, NULL, NULL FROM MidiMessages");
    }

    const SetSong& song() const { return sequence.getSongs().at (0); }

    // "time length" of a count-in beat.
    static std::string beatText (double time, double length)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.6g %.6g", time, length);
        return text;
    }

    std::vector<std::string> countIns()
    {
        std::vector<std::string> found;
        for (auto* object : editor().objects)
            if (object->getObjectType() == TimelineObj::countInType)
                found.push_back (beatText (object->time, object->length));
        return found;
    }

    // The tempo the controller was given last.
    std::string lastTempoGiven() const
    {
        for (auto it = lighting.calls.rbegin(); it != lighting.calls.rend(); ++it)
            if (it->rfind ("setTempo ", 0) == 0)
                return it->substr (9);
        return "none";
    }

    // Two passes of the engine through the loaded song, a tick every 0.25 s of the player:
    // what each pass fired and sent.
    struct Pass
    {
        std::vector<std::string> firing;
        std::vector<std::string> sent;
    };

    std::vector<Pass> playThroughTwice()
    {
        appInitialised = true;
        editor().engine.setPlayer (&standing);
        editor().engine.addMemoPanel (&outputs);

        std::vector<Pass> passes;
        for (int pass = 0; pass < 2; ++pass)
        {
            lighting.calls.clear();
            sink.sent.clear();
            editor().engine.restart();
            for (double position = 0.0; position <= 60.0; position += 0.25)
            {
                standing.position = position;
                editor().engine.tick();
            }
            auto firing = lighting.firing();
            EXPECT_EQ (firing.back(), "memo ") << "the panels are not cleared at the memo's end";
            firing.erase (std::remove (firing.begin(), firing.end(), "memo "), firing.end());
            passes.push_back ({firing, sink.sent});
        }

        editor().engine.removeMemoPanel (&outputs);
        editor().engine.setPlayer (nullptr);
        return passes;
    }

    // What a pass through the song fires at the given tempo, with these count-ins, leaving out
    // the memo panels' clearing between them (whose place depends on how the beats meet the
    // ticks).
    static std::vector<std::string> firingOf (const std::string& tempo, int countInBeats = 2)
    {
        const auto setTempo = "setTempo " + tempo;
        std::vector<std::string> firing = {setTempo, "triggerPreset Wash Red 1", setTempo, "triggerPreset Wash Off 2"};
        for (int left = countInBeats; left >= 1; --left)
        {
            std::string numbers;
            for (int n = left; n >= 1; --n)
                numbers += std::to_string (n) + "    ";
            firing.push_back ("memo " + numbers + "\n\nVerse");
        }
        firing.push_back ("memo Verse");
        return firing;
    }

    static constexpr const char* saneChunk = "0: 903c64, 120000: b00764, 240000: 803c40";

    // Each pass fires the light show once, as expected, and sends its chunk once.
    void expectPlayedThrough (const std::vector<std::string>& firing, const std::string& chunkSent = saneChunk)
    {
        const auto passes = playThroughTwice();
        for (size_t pass = 0; pass < passes.size(); ++pass)
        {
            EXPECT_EQ (passes[pass].firing, firing) << "pass " << pass;
            EXPECT_EQ (passes[pass].sent, std::vector<std::string> ({chunkSent})) << "pass " << pass;
        }
        EXPECT_TRUE (dialogs.shown().empty());
        EXPECT_EQ (storedRows(), stored);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FakeLighting lighting;
    RecordingOutputs outputs;
    RecordingSink sink;
    StandingPlayer standing;
    TemporaryFolder temporary;
    const juce::String mediaFolderBefore = mediaFolderPath;
    juce::File track;
    MidiEventModel chunk;
    LightShowModel lightShow;
    SetModel show;
    Rows stored;
    FilePlayerProcessor player;
    Timeline timeline;
    SetPlayerHost host{player, editor(), track};
    SetSequence sequence{host};
};

class StoredValues : public StoredValuesFixture, public testing::WithParamInterface<StoredCase>
{
protected:
    void damage() override { runSql (dbFile, GetParam().damage); }
};

class StoredTrims : public StoredValues
{
};

class StoredTempos : public StoredValues
{
};

class StoredCountIns : public StoredValues
{
};

class StoredMessageTimes : public StoredValues
{
};

class StoredLengths : public StoredValues
{
};

// The light show's volume reaches the backing track's player, which is the main one.
class StoredVolumes : public StoredValues
{
protected:
    void SetUp() override
    {
        mainFilePlayer = &player;
        StoredValues::SetUp();
    }

    void TearDown() override
    {
        mainFilePlayer = nullptr;
        StoredValues::TearDown();
    }
};

// A mono PCM WAV file at 8 kHz holding a 220 Hz tone at 0.3, whose header claims a number of
// frames that may differ from what it holds. An RF64 file keeps the claim in its ds64 chunk; an
// AIFF file (of the same name) in its COMM and SSND chunks.
struct WavCase
{
    const char* name;
    int bits;
    bool rf64;
    bool aiff;
    juce::uint64 framesClaimed;
    int framesHeld;
    double secondsPlayed;
};

void PrintTo (const WavCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string wavNameOf (const testing::TestParamInfo<WavCase>& info)
{
    return info.param.name;
}

constexpr int wavRate = 8000;
constexpr float wavLevel = 0.3f;

void writeWavClaiming (const juce::File& file, const WavCase& c)
{
    const int frameBytes = c.bits / 8;
    const juce::uint64 claimedBytes = c.framesClaimed * (juce::uint64)frameBytes;

    juce::MemoryOutputStream out;
    if (c.aiff)
    {
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int)(juce::uint32) (claimedBytes + 46));
        out.write ("AIFF", 4);
        out.write ("COMM", 4);
        out.writeIntBigEndian (18);
        out.writeShortBigEndian (1);
        out.writeIntBigEndian ((int)(juce::uint32)c.framesClaimed);
        out.writeShortBigEndian ((short)c.bits);
        const juce::uint8 rate8000[10] = {0x40, 0x0b, 0xfa, 0, 0, 0, 0, 0, 0, 0}; // 80-bit extended
        out.write (rate8000, sizeof (rate8000));
        out.write ("SSND", 4);
        out.writeIntBigEndian ((int)(juce::uint32) (claimedBytes + 8));
        out.writeIntBigEndian (0); // offset
        out.writeIntBigEndian (0); // block size
        for (int i = 0; i < c.framesHeld; ++i)
            out.writeShortBigEndian ((short)juce::roundToInt (
                32767.0 * wavLevel * std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / wavRate)));
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        return;
    }
    if (c.rf64)
    {
        out.write ("RF64", 4);
        out.writeInt (-1);
        out.write ("WAVE", 4);
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 ((juce::int64) (claimedBytes + 72)); // the RIFF size: the chunks below with the claim
        out.writeInt64 ((juce::int64)claimedBytes);
        out.writeInt64 ((juce::int64)c.framesClaimed);
        out.writeInt (0);
    }
    else
    {
        out.write ("RIFF", 4);
        out.writeInt ((int)(juce::uint32) (claimedBytes + 36));
        out.write ("WAVE", 4);
    }
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort (1); // mono
    out.writeInt (wavRate);
    out.writeInt (wavRate * frameBytes);
    out.writeShort ((short)frameBytes);
    out.writeShort ((short)c.bits);
    out.write ("data", 4);
    out.writeInt (c.rf64 ? -1 : (int)(juce::uint32)claimedBytes);

    for (int i = 0; i < c.framesHeld; ++i)
    {
        const double level = wavLevel * std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / wavRate);
        if (c.bits == 8)
            out.writeByte ((char)(juce::uint8)juce::roundToInt (128.0 + 127.0 * level));
        else
            out.writeShort ((short)juce::roundToInt (32767.0 * level));
    }
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

// The track's file as a damaged disk, a cut-off copy or a broken recorder may leave it; its
// length is measured afresh.
class DamagedWavHeaders : public StoredValuesFixture, public testing::WithParamInterface<WavCase>
{
protected:
    void damage() override
    {
        if (GetParam().aiff)
        {
            // The formats are told apart by the file's extension.
            track.deleteFile();
            track = track.withFileExtension ("aiff");
            runSql (dbFile, "UPDATE AudioFiles SET Path='Folder/Opener.aiff'");
        }
        writeWavClaiming (track, GetParam());
        runSql (dbFile, "UPDATE AudioFiles SET LengthSecs=0");
    }
};

// Expected: the trims the song plays with, "start end".
const StoredCase trimCases[] = {
    {"SaneTrimsStay", "UPDATE LightShows SET TrimStart=0.5, TrimEnd=3", "0.5 3"},
    {"StartNegative", "UPDATE LightShows SET TrimStart=-5", "0 0"},
    {"StartMinusInfinity", "UPDATE LightShows SET TrimStart=-1e999", "0 0"},
    {"StartInfinity", "UPDATE LightShows SET TrimStart=1e999", "0 0"},
    {"StartOfYears", "UPDATE LightShows SET TrimStart=1e9", "0 0"},
    {"StartOfAges", "UPDATE LightShows SET TrimStart=1e30", "0 0"},
    {"StartMissing", "UPDATE LightShows SET TrimStart=NULL", "0 0"},
    {"StartAtTheEndLeavesNothingToPlay", "UPDATE LightShows SET TrimStart=60", "0 0"},
    {"EndNegative", "UPDATE LightShows SET TrimEnd=-5", "0 0"},
    {"EndMinusInfinity", "UPDATE LightShows SET TrimEnd=-1e999", "0 0"},
    {"EndInfinity", "UPDATE LightShows SET TrimEnd=1e999", "0 0"},
    {"EndOfYears", "UPDATE LightShows SET TrimEnd=1e9", "0 0"},
    {"EndOfAges", "UPDATE LightShows SET TrimEnd=1e30", "0 0"},
    {"EndMissing", "UPDATE LightShows SET TrimEnd=NULL", "0 0"},
    {"EndLeavingNothingAfterTheStart", "UPDATE LightShows SET TrimStart=0.5, TrimEnd=59.6", "0.5 0"},
};

// Expected: the tempo the controller is given, as it prints.
const StoredCase tempoCases[] = {
    {"SaneTempoStays", "UPDATE LightShows SET Tempo=96", "96"},
    {"Negative", "UPDATE LightShows SET Tempo=-5", "30"},
    {"Zero", "UPDATE LightShows SET Tempo=0", "30"},
    {"MinusInfinity", "UPDATE LightShows SET Tempo=-1e999", "30"},
    {"Infinity", "UPDATE LightShows SET Tempo=1e999", "300"},
    {"AMillion", "UPDATE LightShows SET Tempo=1e6", "300"},
    {"OfYears", "UPDATE LightShows SET Tempo=1e9", "300"},
    {"OfAges", "UPDATE LightShows SET Tempo=1e30", "300"},
};

// Expected: how many beats of count-in are built.
const StoredCase countInCases[] = {
    {"SaneCountInStays", "UPDATE ShowMemos SET CountIn=3", "3"},
    {"Negative", "UPDATE ShowMemos SET CountIn=-5", "0"},
    {"Zero", "UPDATE ShowMemos SET CountIn=0", "0"},
    {"MoreThanTheMenuOffers", "UPDATE ShowMemos SET CountIn=9", "8"},
    {"AHundredThousandAtAMillionBpm", "UPDATE ShowMemos SET CountIn=100000; UPDATE LightShows SET Tempo=1e6", "8"},
    {"ABillion", "UPDATE ShowMemos SET CountIn=1e9", "8"},
    {"TheLargestInt", "UPDATE ShowMemos SET CountIn=2147483647", "8"},
    {"OfAges", "UPDATE ShowMemos SET CountIn=1e30", "0"},
    {"Infinity", "UPDATE ShowMemos SET CountIn=1e999", "0"},
    {"MinusInfinity", "UPDATE ShowMemos SET CountIn=-1e999", "0"},
};

// Expected: the chunk as sent, at 48 kHz.
const StoredCase messageTimeCases[] = {
    {"SaneTimeStays", "UPDATE MidiMessages SET Time=1 WHERE Data1=7", "0: 903c64, 48000: b00764, 240000: 803c40"},
    {"NegativeGoesOutAtTheStart", "UPDATE MidiMessages SET Time=-5 WHERE Data1=7",
     "0: b00764, 0: 903c64, 240000: 803c40"},
    {"ZeroGoesOutAtTheStart", "UPDATE MidiMessages SET Time=0 WHERE Data1=7", "0: 903c64, 0: b00764, 240000: 803c40"},
    {"MinusInfinityIsNotSent", "UPDATE MidiMessages SET Time=-1e999 WHERE Data1=7", "0: 903c64, 240000: 803c40"},
    {"InfinityIsNotSent", "UPDATE MidiMessages SET Time=1e999 WHERE Data1=7", "0: 903c64, 240000: 803c40"},
    {"YearsAwayIsNotSent", "UPDATE MidiMessages SET Time=1e9 WHERE Data1=7", "0: 903c64, 240000: 803c40"},
    {"AgesAwayIsNotSent", "UPDATE MidiMessages SET Time=1e30 WHERE Data1=7", "0: 903c64, 240000: 803c40"},
};

// Expected: the song's length in the show, and the track's stored length once it is loaded.
const StoredCase lengthCases[] = {
    {"SaneLengthStays", "UPDATE AudioFiles SET LengthSecs=59.5", "59.5 59.5"},
    {"ADayStays", "UPDATE AudioFiles SET LengthSecs=86400", "86400 86400.0"},
    {"ZeroIsReadFromTheFile", "UPDATE AudioFiles SET LengthSecs=0", "60 60.0"},
    {"NegativeIsReadFromTheFile", "UPDATE AudioFiles SET LengthSecs=-5", "60 60.0"},
    {"MinusInfinityIsReadFromTheFile", "UPDATE AudioFiles SET LengthSecs=-1e999", "60 60.0"},
    {"InfinityIsReadFromTheFile", "UPDATE AudioFiles SET LengthSecs=1e999", "60 60.0"},
    {"YearsAreReadFromTheFile", "UPDATE AudioFiles SET LengthSecs=1e9", "60 60.0"},
    {"AgesAreReadFromTheFile", "UPDATE AudioFiles SET LengthSecs=1e30", "60 60.0"},
    {"InfinityTrimmedIsReadFromTheFile", "UPDATE AudioFiles SET LengthSecs=1e999; UPDATE LightShows SET TrimEnd=5",
     "55 60.0"},
    {"InfinityWithTheFileGoneTakesNoTime", "UPDATE AudioFiles SET LengthSecs=1e999, Path='Folder/Gone.wav'", "0 Inf"},
    {"NegativeTrimmedWithTheFileGoneTakesNoTime",
     "UPDATE AudioFiles SET LengthSecs=-5, Path='Folder/Gone.wav'; UPDATE LightShows SET TrimEnd=10", "0 -5.0"},
};

// Expected: the volume in dB the backing track plays at.
const StoredCase volumeCases[] = {
    {"SaneVolumeStays", "UPDATE LightShows SET AudioVolume=-6", "-6"},
    {"TheKnobsTopStays", "UPDATE LightShows SET AudioVolume=20", "20"},
    {"AboveTheKnob", "UPDATE LightShows SET AudioVolume=26", "20"},
    {"OfAges", "UPDATE LightShows SET AudioVolume=1e30", "20"},
    {"Infinity", "UPDATE LightShows SET AudioVolume=1e999", "20"},
    {"BelowTheKnob", "UPDATE LightShows SET AudioVolume=-100", "-60"},
    {"MinusInfinity", "UPDATE LightShows SET AudioVolume=-1e999", "-60"},
    {"Missing", "UPDATE LightShows SET AudioVolume=NULL", "0"},
};

// 1 s held, but for the header that claims less, which is believed.
const WavCase wavCases[] = {
    {"HeldAsClaimed", 16, false, false, 8000, 8000, 1.0},
    {"ClaimingLessThanHeld", 16, false, false, 4000, 8000, 0.5},
    {"SixteenBitCutOff", 16, false, false, 16000, 8000, 1.0},
    {"EightBitClaiming2To31Samples", 8, false, false, juce::uint64 (1) << 31, 8000, 1.0},
    {"EightBitCutOff", 8, false, false, 16000, 8000, 1.0},
    {"RF64Claiming2To60Frames", 16, true, false, juce::uint64 (1) << 60, 8000, 1.0},
    {"EightBitRF64Claiming2To60Frames", 8, true, false, juce::uint64 (1) << 60, 8000, 1.0},
    {"AiffHeldAsClaimed", 16, false, true, 8000, 8000, 1.0},
    {"AiffClaiming2To28Frames", 16, false, true, juce::uint64 (1) << 28, 8000, 1.0},
};

INSTANTIATE_TEST_SUITE_P (Cases, StoredTrims, testing::ValuesIn (trimCases), nameOf);
INSTANTIATE_TEST_SUITE_P (Cases, StoredTempos, testing::ValuesIn (tempoCases), nameOf);
INSTANTIATE_TEST_SUITE_P (Cases, StoredCountIns, testing::ValuesIn (countInCases), nameOf);
INSTANTIATE_TEST_SUITE_P (Cases, StoredMessageTimes, testing::ValuesIn (messageTimeCases), nameOf);
INSTANTIATE_TEST_SUITE_P (Cases, StoredLengths, testing::ValuesIn (lengthCases), nameOf);
INSTANTIATE_TEST_SUITE_P (Cases, StoredVolumes, testing::ValuesIn (volumeCases), nameOf);
INSTANTIATE_TEST_SUITE_P (Cases, DamagedWavHeaders, testing::ValuesIn (wavCases), wavNameOf);
} // namespace

TEST_P (StoredTrims, TheSetPlayerPlaysTheSongWithinItsTrackAndTheEngineFiresItOnce)
{
    const auto expected = juce::StringArray::fromTokens (GetParam().expected, " ", "");
    const double start = expected[0].getDoubleValue(), end = expected[1].getDoubleValue();

    const double length = 60.0 - start - end;

    ASSERT_EQ (sequence.getNumElements(), 1);
    EXPECT_EQ (song().trimStart, start);
    EXPECT_EQ (song().trimEnd, end);
    EXPECT_EQ (song().length, length);
    EXPECT_EQ (sequence.getTotalTimeText(), formatSetTime (length, true));
    EXPECT_EQ (sequence.getFinishTimeText(), formatSetTime (length, false));

    // Its box fills the set timeline's column, which shows the whole show.
    EXPECT_EQ (sequence.visibleEnd, length);
    EXPECT_EQ (SetTimelineGeometry::timelineSpan (sequence.getStartTime (0), song().length,
                                                  {sequence.visibleStart, sequence.visibleEnd}, 600),
               SetTimelineGeometry::timelineSpan (0.0, length, {0.0, length}, 600));

    // The player plays the trimmed track, the timeline shows it and counts from its start.
    ASSERT_TRUE (player.hasCurrentTransport());
    EXPECT_NEAR (player.getEndSeconds(), length, 1e-4);
    EXPECT_EQ (editor().window.trimStart, start);
    EXPECT_EQ (editor().window.trimEnd, end);
    EXPECT_EQ (Timeline::getTrimmedLength(), (float)length);

    // A song trimmed at its start catches up to there at its first tick.
    auto firing = firingOf ("120");
    if (start > 0.0)
        firing.insert (firing.begin(), {"beginCatchUp", "endCatchUp"});
    expectPlayedThrough (firing);
}

TEST_P (StoredTempos, TheControllerGetsATempoTheSliderOffersAndTheCountInFollowsIt)
{
    const std::string tempo = GetParam().expected;
    const double beat = (double)(60.0f / std::stof (tempo));

    EXPECT_EQ (lastTempoGiven(), tempo);
    EXPECT_EQ (countIns(), (std::vector<std::string>{beatText (20.0 - 2 * beat, beat), beatText (20.0 - beat, beat)}));

    expectPlayedThrough (firingOf (tempo));
}

TEST_P (StoredCountIns, AreBuiltBeatByBeatNoMoreThanTheMemoOptionsOffer)
{
    const int beats = std::stoi (GetParam().expected);
    const auto tempo = lastTempoGiven();
    const double beat = (double)(60.0f / std::stof (tempo));

    std::vector<std::string> expected;
    for (int k = beats; k >= 1; --k)
        expected.push_back (beatText (20.0 - k * beat, beat));
    EXPECT_EQ (countIns(), expected);

    expectPlayedThrough (firingOf (tempo, beats));
}

TEST_P (StoredMessageTimes, AreSentAtTheirTimeOrNotAtAllAndTheChunkStillListsThem)
{
    EXPECT_EQ (chunk.getMessageData().size(), 3u);
    expectPlayedThrough (firingOf ("120"), GetParam().expected);
}

TEST_P (StoredLengths, TheShowCountsTheTrackOrItsFileAndASongOfNoKnownLengthTakesNoTime)
{
    const auto expected = juce::StringArray::fromTokens (GetParam().expected, " ", "");
    const double length = expected[0].getDoubleValue();

    ASSERT_EQ (sequence.getNumElements(), 1);
    EXPECT_EQ (song().length, length);
    EXPECT_EQ (sequence.getTotalTimeText(), formatSetTime (length, true));
    EXPECT_EQ (sequence.getFinishTimeText(), formatSetTime (length, false));

    // Its box fills the set timeline's column, which shows the whole show: 30 s of nothing when
    // the song takes no time, the first half hour of a long one.
    const double shown = length > 0.0 ? std::min (length, 1800.0) : 30.0;
    EXPECT_EQ (sequence.visibleEnd, shown);
    EXPECT_EQ (SetTimelineGeometry::timelineSpan (sequence.getStartTime (0), song().length,
                                                  {sequence.visibleStart, sequence.visibleEnd}, 600),
               SetTimelineGeometry::timelineSpan (0.0, length, {0.0, shown}, 600));

    // A length read from the file is kept, as for a track not measured yet; a damaged one stays
    // when the file cannot be read.
    EXPECT_EQ (rows ("SELECT LengthSecs FROM AudioFiles"), (Rows{{expected[1].toStdString()}}));

    expectPlayedThrough (firingOf ("120"));
}

TEST_P (StoredVolumes, TheBackingTrackPlaysAtAVolumeTheKnobOffers)
{
    const float decibels = std::stof (GetParam().expected);

    ASSERT_TRUE (player.hasCurrentTransport());
    EXPECT_EQ (player.getVolumeGain(), (float)std::pow (10.0, decibels * 0.05));

    expectPlayedThrough (firingOf ("120"));
}

TEST_P (DamagedWavHeaders, TheTrackLastsAsLongAsItsDataAndNothingBeyondItIsPlayed)
{
    const double seconds = GetParam().secondsPlayed;

    // Measured, shown and played for what the file holds.
    ASSERT_EQ (sequence.getNumElements(), 1);
    EXPECT_NEAR (song().length, seconds, 1e-6);
    EXPECT_NEAR (std::stod (rows ("SELECT LengthSecs FROM AudioFiles").at (0).at (0)), seconds, 1e-6);
    EXPECT_NEAR (Timeline::getFileLength(), seconds, 1e-6);
    ASSERT_TRUE (player.hasCurrentTransport());
    EXPECT_NEAR (player.getEndSeconds(), seconds, 1e-6);

    // Played through and half a second on: the tone, then silence. The blocks are rendered
    // faster than real time, once the read-ahead holds all of them.
    player.startWithFade (0.0);
    const int fileSamplesPlayed = (int)((seconds + 0.5) * wavRate) + 64;
    ASSERT_TRUE (waitUntil (
        [&] { return player.getReadAheadThread().getNumClients() > 0 && readAheadHolds (player, fileSamplesPlayed); }));
    constexpr int blockSize = 512;
    const double rate = 48000.0;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    float heard = 0.0f, afterTheEnd = 0.0f;
    for (int b = 0; b * blockSize < (int)((seconds + 0.5) * rate); ++b)
    {
        block.clear();
        player.processBlock (block, midi);
        const double blockStart = b * blockSize / rate;
        if (blockStart + blockSize / rate < seconds - 0.01)
            heard = std::max (heard, block.getMagnitude (0, 0, blockSize));
        else if (blockStart > seconds + 0.05)
            afterTheEnd = std::max (afterTheEnd, block.getMagnitude (0, 0, blockSize));
    }
    EXPECT_NEAR (heard, wavLevel, 0.02);
    EXPECT_EQ (afterTheEnd, 0.0f);
}
