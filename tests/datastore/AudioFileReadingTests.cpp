/*
 * Writes a short stereo tone with each of JUCE's WAV, AIFF, FLAC and Ogg Vorbis writers into a
 * temporary folder, then checks that canReadAudioFile accepts each file and
 * readAudioFileLengthSecs reports the length that was written. A second test checks that a file
 * holding only an ASF header, a text file named .wav and a file that does not exist are all
 * rejected and have no length. Each test calls registerAudioFormats on audioFormatManager before
 * the checks.
 */
#include "TestFiles.h"
#include "datastore/MediaFolder.h"
#include "settings/AudioFormats.h"

#include <gtest/gtest.h>

namespace
{
// Writes `seconds` of a quiet tone in the given format.
juce::File writeTone (juce::AudioFormat& format, const juce::File& file, double sampleRate, double seconds)
{
    // The frame count is truncated to an int. At 1.5 seconds this gives 72000 frames at 48000 Hz
    // and 66150 at 44100 Hz, so each file holds exactly 1.5 seconds.
    juce::AudioBuffer<float> buffer (2, (int)(sampleRate * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, 0.1f * (float)std::sin (i * 0.05));
        buffer.setSample (1, i, 0.0f);
    }

    auto stream = file.createOutputStream();
    // Asks for 16-bit stereo with no metadata and quality index 0. On failure the stream stays
    // with the unique_ptr, and the empty File returned below fails the caller's existsAsFile
    // check.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));
    if (writer == nullptr)
        return {};
    // Release comes only after the writer exists. Releasing earlier would leak the stream on
    // failure, and keeping it would delete it twice.
    stream.release(); // the writer owns it now
    // The writer is destroyed at the return, which closes the file before the caller reads it
    // back.
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}
} // namespace

TEST (AudioFileReading, EachLinuxFormatIsReadWithItsLength)
{
    registerAudioFormats (audioFormatManager);
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        juce::AudioFormat* format;
        const char* name;
        double rate;
    };

    for (auto c : {Case{&wav, "tone.wav", 48000.0}, Case{&aiff, "tone.aiff", 44100.0},
                   Case{&flac, "tone.flac", 48000.0}, Case{&ogg, "tone.ogg", 44100.0}})
    {
        auto file = writeTone (*c.format, folder.getChildFile (c.name), c.rate, 1.5);
        ASSERT_TRUE (file.existsAsFile()) << c.name;

        EXPECT_TRUE (canReadAudioFile (file)) << c.name;
        auto length = readAudioFileLengthSecs (file);
        ASSERT_TRUE (length.has_value()) << c.name;
        // The tolerance of 0.001 seconds must also hold for the lossy Ogg file.
        EXPECT_NEAR (*length, 1.5f, 0.001f) << c.name;
    }
}

TEST (AudioFileReading, WindowsMediaAndOtherUnreadableFilesHaveNoLength)
{
    registerAudioFormats (audioFormatManager);
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;

    // The header of an ASF (Windows Media) file, then nothing a reader here understands.
    auto wma = folder.getChildFile ("song.wma");
    const juce::uint8 asfHeader[] = {0x30, 0x26, 0xb2, 0x75, 0x8e, 0x66, 0xcf, 0x11,
                                     0xa6, 0xd9, 0x00, 0xaa, 0x00, 0x62, 0xce, 0x6c};
    wma.replaceWithData (asfHeader, sizeof (asfHeader));
    auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all");

    // missing.wav is never created, so this covers a path with no file.
    for (auto& file : {wma, text, folder.getChildFile ("missing.wav")})
    {
        EXPECT_FALSE (canReadAudioFile (file)) << file.getFileName();
        EXPECT_FALSE (readAudioFileLengthSecs (file).has_value()) << file.getFileName();
    }
}
