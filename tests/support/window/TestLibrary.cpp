/*
 * Builds the test library in the open database: for each of three tracks it writes a tone WAV and
 * a click WAV, imports the tone, and reads back the ids of the track, its click track and its
 * first light show. Every light show is then set to the lighting show name and to 120 BPM. The
 * first light show receives cues and memos that use two MIDI chunks, and the first track a second
 * light show. A show holds the three songs in order. Each step needs the ids made by the steps
 * before it, so the order cannot change.
 */
#include "TestLibrary.h"

#include "TestFiles.h"
#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/MidiEventModel.h"
#include "datastore/SetModel.h"
#include "datastore/TrackImport.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double beatsPerMinute = 120.0;

// A tone whose level steps every bar, so that the waveform shows where it is.
juce::AudioBuffer<float> makeTone (double seconds, double frequency)
{
    // Mono, and as long as the track: 75 s at 44100 Hz gives 3,307,500 samples.
    juce::AudioBuffer<float> buffer (1, (int)(seconds * sampleRate));
    // Four beats at 120 BPM, so each bar lasts 2 s.
    const double barSeconds = 4 * 60.0 / beatsPerMinute;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        const int bar = (int)(t / barSeconds);
        // The level climbs 0.2, 0.35, 0.5, 0.65, 0.8 through five bars and then starts again: t =
        // 9.5 s is bar 4, so 0.8.
        const float level = 0.2f + 0.15f * (float)(bar % 5);
        buffer.setSample (0, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * t));
    }
    return buffer;
}

// A 20-ms click on every beat, louder on the first beat of a bar.
juce::AudioBuffer<float> makeClick (double seconds)
{
    juce::AudioBuffer<float> buffer (1, (int)(seconds * sampleRate));
    buffer.clear();
    // 22050 samples per beat and 882 per click.
    const int beatSamples = (int)(sampleRate * 60.0 / beatsPerMinute);
    const int clickSamples = (int)(sampleRate * 0.02);
    // A beat is written only if it starts inside the buffer, and the inner test cuts short a click
    // that would run past the end.
    for (int beat = 0; beat * beatSamples < buffer.getNumSamples(); ++beat)
    {
        // Beat 0, 4, 8 and so on opens a bar and is played louder.
        const float level = beat % 4 == 0 ? 0.9f : 0.5f;
        for (int i = 0; i < clickSamples && beat * beatSamples + i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, beat * beatSamples + i,
                              level * (float)std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate));
    }
    return buffer;
}

int firstLightShowOf (int trackId)
{
    auto lightShows = AudioFileModel (trackId).getLightShows();
    // 0 when the import made no light show for the track.
    return lightShows.empty() ? 0 : lightShows.front().getId();
}
} // namespace

TestLibrary TestLibrary::generate (const juce::File& sourcesFolder)
{
    TestLibrary library;
    library.tracks = {{"Opening Tone", 75.0}, {"Ballad Tone", 20.0}, {"Encore Tone", 12.0}};

    const double frequencies[] = {220.0, 330.0, 440.0};
    for (size_t i = 0; i < library.tracks.size(); ++i)
    {
        auto& track = library.tracks[i];
        auto source = sourcesFolder.getChildFile ("Gig").getChildFile (track.name + ".wav");
        writeWavFile (source, makeTone (track.seconds, frequencies[i]), sampleRate);
        // The click file goes where clickTrackPathOf puts it beside the source, and the import is
        // then expected to pair it with the track; the check below fails if the click track id
        // stays 0.
        writeWavFile (juce::File (clickTrackPathOf (source.getFullPathName())), makeClick (track.seconds), sampleRate);

        importAudioFileBatch ({source.getFullPathName()});

        AudioFileModel model;
        // EXPECT rather than ASSERT: a failed lookup is reported, but the loop goes on with
        // whatever ids the model holds.
        EXPECT_TRUE (model.findByPath (source.getFullPathName())) << track.name;
        track.id = model.getId();
        track.clickTrackId = model.getClickTrackId();
        track.lightShowId = firstLightShowOf (track.id);
        EXPECT_NE (track.clickTrackId, 0) << track.name;

        LightShowModel lightShow (track.lightShowId);
        lightShow.setString ("LuxanShowName", lightingShowName);
        lightShow.setFloat ("Tempo", (float)beatsPerMinute);
    }

    MidiEventModel piano;
    piano.create ("Keys", "Piano patch");
    // A program change to 5, then controller 7 set to 100, on channel 1.
    piano.addMessage (0.0f, "Keys Out", 1, 192, 5, 0);
    piano.addMessage (0.0f, "Keys Out", 1, 176, 7, 100);
    library.pianoChunkId = piano.getId();

    MidiEventModel blackout;
    blackout.create ("Stage", "Blackout");
    blackout.addMessage (0.0f, "Stage Out", 16, 144, 60, 127);
    // A note-on for note 60 at 0, and its note-off half a second later.
    blackout.addMessage (0.5f, "Stage Out", 16, 128, 60, 0);
    library.blackoutChunkId = blackout.getId();

    const int opening = library.tracks[0].lightShowId;
    struct Cue
    {
        float time, duration, fadeIn, fadeOut;
        const char* bank;
        const char* preset;
    };
    // Eight cues on the opening light show; some have zero duration or fades, and each bank
    // appears more than once.
    const Cue cues[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, "Front Wash", "Warm"},  {2.0f, 6.0f, 0.5f, 1.0f, "Back Light", "Amber"},
        {4.0f, 0.0f, 0.0f, 0.0f, "Movers", "Sweep"},     {9.0f, 4.0f, 1.0f, 0.5f, "Front Wash", "Red"},
        {12.0f, 10.0f, 0.0f, 2.0f, "Movers", "Circle"},  {16.0f, 0.0f, 0.0f, 0.0f, "Back Light", "Strobe"},
        {24.0f, 0.0f, 2.0f, 0.0f, "Front Wash", "Blue"}, {40.0f, 8.0f, 1.0f, 1.0f, "Movers", "Ballyhoo"},
    };
    for (auto& cue : cues)
        LuxanCueModel().create (opening, cue.time, cue.duration, cue.fadeIn, cue.fadeOut, cue.bank, cue.preset);

    // The piano chunk fills one chunk argument of the Verse memo and the blackout chunk the next
    // argument of the Break memo, so both memo slots are covered.
    ShowMemoModel().create (opening, 6.0f, "Verse", "Verse one: keep it quiet", 4, library.pianoChunkId, 0, 4.0f);
    ShowMemoModel().create (opening, 14.0f, "Chorus", "All together now", 0, 0, 0, 6.0f);
    ShowMemoModel().create (opening, 26.0f, "Break", "Drums only", 2, 0, library.blackoutChunkId, 3.0f);
    ShowMemoModel().create (opening, 50.0f, "Outro", "Thank you and good night", 0, 0, 0, 4.0f);

    const int ballad = library.tracks[1].lightShowId;
    LuxanCueModel().create (ballad, 0.0f, 0.0f, 2.0f, 0.0f, "Back Light", "White");
    ShowMemoModel().create (ballad, 4.0f, "Ballad", "Slow, with feeling", 4, 0, 0, 4.0f);

    LightShowModel acoustic;
    // The second light show on the first track, at 96 BPM and with no cues or memos.
    acoustic.create (library.tracks[0].id, "Acoustic version", lightingShowName, "Without the movers", 96.0f);
    library.acousticLightShowId = acoustic.getId();

    SetModel show;
    show.create ("Friday Gig", "Club tour");
    library.showId = show.getId();
    // The songs are inserted at positions 0 to 2, each with its own pair of flags and last number;
    // songIds is read back in the order getElements returns.
    show.insertElement (library.tracks[0].lightShowId, 0, false, false, 1);
    show.insertElement (library.tracks[1].lightShowId, 1, true, false, 2);
    show.insertElement (library.tracks[2].lightShowId, 2, false, true, 0);
    for (auto& song : show.getElements())
        library.songIds.push_back (song.getId());

    return library;
}
