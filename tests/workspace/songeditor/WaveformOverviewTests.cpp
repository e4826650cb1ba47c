// The waveform overview and its cache file beside the audio file.
#include "WaveformTestSupport.h"

#include "settings/AudioFormats.h"
#include "workspace/songeditor/WaveEditor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Each test drives a real WaveEditor's overview against WAV files in a temporary folder. It pumps
// the message loop until the background read has written the ".luxan" cache beside the track, or
// until a set time has passed with nothing changing.
class WaveformOverviewTest : public testing::Test
{
protected:
    WaveformOverviewTest() { registerAudioFormats (audioFormatManager); }

    // Declared first so the JUCE GUI exists before the editor is built and is torn down after it.
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFolder temporary;
    WaveEditor editor; // forwards the thumbnail's change messages as in the program
};
} // namespace

TEST_F (WaveformOverviewTest, CacheIsWrittenOnceTheTrackIsReadAndReadsBackTheSameWaveform)
{
    const auto track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 12.0);
    const auto cache = temporary.folder.getChildFile ("Tone.wav.luxan");

    editor.setAudioFile (track.getFullPathName());
    // The length is known as soon as the file is opened, before the waveform is read. Until the
    // read finishes and the cache is written, the overview reports that it needs saving.
    EXPECT_DOUBLE_EQ (editor.window.fileLength, 12.0);
    EXPECT_TRUE (editor.overview.needsSaving());

    ASSERT_TRUE (pumpUntil ([&] { return cache.existsAsFile(); }));
    EXPECT_FALSE (editor.overview.needsSaving());

    // The framework reads back what it wrote: the same length and the same levels.
    juce::AudioThumbnailCache readerCache (1);
    // A separate thumbnail, with its own one-entry cache, loads the written file. This proves the
    // file stands on its own.
    juce::AudioThumbnail reread (64, audioFormatManager, readerCache);
    juce::FileInputStream stream (cache);
    ASSERT_TRUE (reread.loadFrom (stream));
    auto& original = editor.overview.getThumbnail();
    EXPECT_TRUE (reread.isFullyLoaded());
    EXPECT_DOUBLE_EQ (reread.getTotalLength(), original.getTotalLength());
    EXPECT_EQ (reread.getNumChannels(), 1);
    // The tone's peak is about 0.5. The loop then compares minima and maxima over half-second
    // spans starting every 1.5 s.
    EXPECT_NEAR (reread.getApproximatePeak(), 0.5f, 0.01f);
    for (double t = 0.0; t < 12.0; t += 1.5)
    {
        float readMin = 0, readMax = 0, min = 0, max = 0;
        reread.getApproximateMinMax (t, t + 0.5, 0, readMin, readMax);
        original.getApproximateMinMax (t, t + 0.5, 0, min, max);
        EXPECT_EQ (readMin, min) << t;
        EXPECT_EQ (readMax, max) << t;
    }
}

TEST_F (WaveformOverviewTest, ExistingCacheIsReadAndNeverWrittenAgain)
{
    const auto track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 6.0);
    const auto cache = temporary.folder.getChildFile ("Tone.wav.luxan");
    editor.setAudioFile (track.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return cache.existsAsFile(); }));
    juce::MemoryBlock written;
    cache.loadFileAsData (written);

    // Loaded again (a new track in between): drawn from the cache at once, file untouched.
    editor.setAudioFile ({});
    // Clearing the file first makes this a real reload, not a call with an unchanged path.
    editor.setAudioFile (track.getFullPathName());
    EXPECT_FALSE (editor.overview.needsSaving());
    EXPECT_TRUE (editor.overview.getThumbnail().isFullyLoaded());
    EXPECT_NEAR (editor.overview.getThumbnail().getApproximatePeak(), 0.5f, 0.01f);
    // The 300 ms loop gives any background read or write a chance to happen before the file is
    // compared byte for byte.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    juce::MemoryBlock afterReload;
    cache.loadFileAsData (afterReload);
    EXPECT_EQ (afterReload, written);
}

TEST_F (WaveformOverviewTest, ATrackWithAGoodCacheOpensFromItWithoutBeingRead)
{
    const auto track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 2.0);
    const auto cache = temporary.folder.getChildFile ("Tone.wav.luxan");
    editor.setAudioFile (track.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return cache.existsAsFile(); }));

    // The cache's waveform, turned down to a quarter: what is drawn comes from it alone.
    juce::MemoryBlock quieter;
    cache.loadFileAsData (quieter);
    // Every byte from 52 on is read as a signed level and divided by four, e.g. 100 becomes 25. A
    // waveform drawn from this data peaks near 0.125, not the track's 0.5.
    for (size_t i = 52; i < quieter.getSize(); ++i)
        quieter[i] = (char)((juce::int8)quieter[i] / 4);
    cache.replaceWithData (quieter.getData(), quieter.getSize());

    editor.setAudioFile ({});
    // The track's length comes back at once even though its samples are not read.
    EXPECT_DOUBLE_EQ (editor.overview.setAudioFile (track.getFullPathName()), 2.0);
    auto& thumbnail = editor.overview.getThumbnail();
    EXPECT_FALSE (editor.overview.needsSaving());
    EXPECT_TRUE (thumbnail.isFullyLoaded());
    const float peak = thumbnail.getApproximatePeak();
    EXPECT_NEAR (peak, 0.125f, 0.01f);

    // Nothing reads the track behind it, nor writes the cache again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    // The peak is unchanged after the wait, so no background read of the track replaced the cached
    // levels.
    EXPECT_EQ (thumbnail.getApproximatePeak(), peak);
    juce::MemoryBlock after;
    cache.loadFileAsData (after);
    EXPECT_EQ (after, quieter);
}

TEST_F (WaveformOverviewTest, ACacheThatDoesNotDescribeItsTrackIsIgnoredAndWrittenAgainOnceTheTrackIsRead)
{
    const auto track = writeToneWav (temporary.folder.getChildFile ("Short.wav"), 0.1);
    const auto other = writeToneWav (temporary.folder.getChildFile ("Other.wav"), 0.3);
    const auto cache = temporary.folder.getChildFile ("Short.wav.luxan");
    // Loads a track, waits for its cache to appear and returns the cache's bytes.
    const auto readCache = [] (const juce::File& audio, const juce::File& file, WaveEditor& e)
    {
        e.setAudioFile (audio.getFullPathName());
        EXPECT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }));
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    };
    // A valid cache for a track three times as long. It is used as the "another track's" case.
    const auto othersCache = readCache (other, temporary.folder.getChildFile ("Other.wav.luxan"), editor);
    const auto good = readCache (track, cache, editor);

    const auto setInt = [] (juce::MemoryBlock& data, size_t offset, int value)
    {
        // Writes a 32-bit value in little-endian byte order at the given offset.
        const auto bytes = juce::ByteOrder::swapIfBigEndian ((juce::uint32)value);
        data.copyFrom (&bytes, offset, 4);
    };
    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
    };
    const Case cases[] = {
        {"no samples per point", [&] (juce::MemoryBlock& data) { setInt (data, 4, 0); }},
        {"2^31 - 1 points", [&] (juce::MemoryBlock& data) { setInt (data, 24, 0x7fffffff); }},
        {"a million channels", [&] (juce::MemoryBlock& data) { setInt (data, 28, 1000000); }},
        {"another sample rate", [&] (juce::MemoryBlock& data) { setInt (data, 32, 44100); }},
        {"half of it read", [&] (juce::MemoryBlock& data) { setInt (data, 16, 400); }},
        {"another track's", [&] (juce::MemoryBlock& data) { data = othersCache; }},
        {"cut short", [] (juce::MemoryBlock& data) { data.setSize (data.getSize() - 2); }},
        {"not a waveform", [] (juce::MemoryBlock& data) { data.replaceAll ("not a waveform", 14); }},
    };
    // Each damage below is applied to a fresh copy of the good cache.
    for (const auto& c : cases)
    {
        auto damaged = good;
        c.damage (damaged);
        // The next line clears the file so the load after it is a real reload.
        cache.replaceWithData (damaged.getData(), damaged.getSize());

        editor.setAudioFile ({});
        EXPECT_DOUBLE_EQ (editor.overview.setAudioFile (track.getFullPathName()), 0.1) << c.what;
        // Even with the cache rejected, the length and one channel come from the track itself, and
        // the overview needs saving again.
        EXPECT_EQ (editor.overview.getThumbnail().getNumChannels(), 1) << c.what;
        EXPECT_TRUE (editor.overview.needsSaving()) << c.what;

        // Read from the track, written again, and the next track loads as ever.
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                juce::MemoryBlock now;
                cache.loadFileAsData (now);
                // The rewritten cache must match the good one byte for byte.
                return now == good;
            }))
            << c.what;
        EXPECT_NEAR (editor.overview.getThumbnail().getApproximatePeak(), 0.5f, 0.01f) << c.what;
        // After each damaged case, another track still loads and reports its own 0.3-s length.
        EXPECT_DOUBLE_EQ (editor.overview.setAudioFile (other.getFullPathName()), 0.3) << c.what;
    }
}

TEST_F (WaveformOverviewTest, ATrackRenderedAgainInPlaceIsReadAgainThoughItsShapeIsTheSame)
{
    // A new mix of the same length, channels and rate, hence of the same size: its cache header
    // still fits it, only the file's time has changed, to later or (copied in with its time
    // kept) to earlier than the cache.
    struct Case
    {
        const char* what;
        juce::RelativeTime timeAfterCache;
    };
    const Case cases[] = {{"saved after the cache", juce::RelativeTime::seconds (2.0)},
                          {"copied in with an older time", juce::RelativeTime::days (-1.0)}};
    for (const auto& c : cases)
    {
        const auto track = writeToneWav (temporary.folder.getChildFile (juce::String (c.what) + ".wav"), 0.5);
        // The cache's name comes from the overview itself instead of being built by the test.
        const auto cache = WaveformOverview::cacheFileFor (track.getFullPathName());
        editor.setAudioFile (track.getFullPathName());
        ASSERT_TRUE (pumpUntil ([&] { return cache.existsAsFile(); })) << c.what;
        const auto oldSize = track.getSize();

        writeToneWav (track, 0.5, 0.25f);
        // The same length, channel count and rate keep the size equal, so only the file's time
        // tells the old mix from the new one.
        ASSERT_EQ (track.getSize(), oldSize) << c.what;
        // The new time is either 2 s after the cache's time or a day before it. Either way, the
        // track's time no longer matches its cache.
        track.setLastModificationTime (cache.getLastModificationTime() + c.timeAfterCache);

        editor.setAudioFile ({});
        EXPECT_DOUBLE_EQ (editor.overview.setAudioFile (track.getFullPathName()), 0.5) << c.what;
        EXPECT_TRUE (editor.overview.needsSaving()) << c.what;
        // Waits for the fresh read to finish and write a cache, then checks that the drawn peak is
        // the new mix's 0.25.
        EXPECT_TRUE (pumpUntil ([&] { return !editor.overview.needsSaving(); })) << c.what;
        EXPECT_NEAR (editor.overview.getThumbnail().getApproximatePeak(), 0.25f, 0.01f) << c.what;

        // The cache written for the new mix is taken as its own the next time.
        editor.setAudioFile ({});
        editor.setAudioFile (track.getFullPathName());
        EXPECT_FALSE (editor.overview.needsSaving()) << c.what;
        EXPECT_NEAR (editor.overview.getThumbnail().getApproximatePeak(), 0.25f, 0.01f) << c.what;
    }
}

TEST_F (WaveformOverviewTest, UnreadableOrEmptyFileHasNoLengthAndNoCache)
{
    const auto unreadable = temporary.folder.getChildFile ("Broken.wav");
    unreadable.replaceWithText ("no audio here");
    const auto empty = writeToneWav (temporary.folder.getChildFile ("Empty.wav"), 0.0);

    for (const auto& file : {unreadable, empty})
    {
        editor.setAudioFile (file.getFullPathName());
        // An unreadable or empty file gives no length and no view.
        EXPECT_EQ (editor.window.fileLength, 0.0) << file.getFileName();
        EXPECT_EQ (editor.window.viewLength, 0.0);
        // Even after 300 ms of message handling, no cache file appears beside either file.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_FALSE (juce::File (file.getFullPathName() + ".luxan").exists()) << file.getFileName();
    }
}
