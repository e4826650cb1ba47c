// The waveform overview and its cache file beside the audio file.
#include "WaveformTestSupport.h"

#include "settings/AudioFormats.h"
#include "workspace/WaveEditor.h"

#include <gtest/gtest.h>

namespace
{
class WaveformOverviewTest : public testing::Test
{
protected:
    WaveformOverviewTest() { registerAudioFormats (audioFormatManager); }

    // Declared first, so the message manager exists while the folder and editor are built and is
    // torn down only after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFolder temporary;
    WaveEditor editor; // forwards the thumbnail's change messages as in the program
};
} // namespace

TEST_F (WaveformOverviewTest, CacheIsWrittenOnceTheTrackIsReadAndReadsBackTheSameWaveform)
{
    // At 8 kHz, 12 seconds is 96000 samples, which reads back as a length of exactly 12.0.
    const auto track = writeToneWav (temporary.folder.getChildFile ("Tone.wav"), 12.0);
    const auto cache = temporary.folder.getChildFile ("Tone.wav.luxan");

    editor.setAudioFile (track.getFullPathName());
    EXPECT_DOUBLE_EQ (editor.window.fileLength, 12.0);
    // Right after loading, the overview still needs saving; the wait below lasts until the cache
    // file, named as the track plus an added extension, exists.
    EXPECT_TRUE (editor.overview.needsSaving());

    ASSERT_TRUE (pumpUntil ([&] { return cache.existsAsFile(); }));
    EXPECT_FALSE (editor.overview.needsSaving());

    // The framework reads back what it wrote: the same length and the same levels.
    juce::AudioThumbnailCache readerCache (1);
    // A separate thumbnail with its own one-entry cache and 64 source samples per level reads the
    // file, so nothing here comes from the editor's thumbnail.
    juce::AudioThumbnail reread (64, audioFormatManager, readerCache);
    juce::FileInputStream stream (cache);
    ASSERT_TRUE (reread.loadFrom (stream));
    auto& original = editor.overview.getThumbnail();
    EXPECT_TRUE (reread.isFullyLoaded());
    EXPECT_DOUBLE_EQ (reread.getTotalLength(), original.getTotalLength());
    EXPECT_EQ (reread.getNumChannels(), 1);
    // 0.5 is the default tone level of writeToneWav.
    EXPECT_NEAR (reread.getApproximatePeak(), 0.5f, 0.01f);
    // Eight half-second windows starting at 0, 1.5, ... 10.5 must match exactly; the streamed time
    // names the window that failed.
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
    // The written bytes, compared after the reload to show the cache was not rewritten.
    cache.loadFileAsData (written);

    // Loaded again (a new track in between): drawn from the cache at once, file untouched.
    editor.setAudioFile ({});
    editor.setAudioFile (track.getFullPathName());
    EXPECT_FALSE (editor.overview.needsSaving());
    EXPECT_TRUE (editor.overview.getThumbnail().isFullyLoaded());
    EXPECT_NEAR (editor.overview.getThumbnail().getApproximatePeak(), 0.5f, 0.01f);
    // Runs the message loop for 300 ms so that a late save would have landed before the bytes are
    // compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    juce::MemoryBlock afterReload;
    cache.loadFileAsData (afterReload);
    EXPECT_EQ (afterReload, written);

    // Even a cache that cannot be read is kept, although the track is then read again.
    cache.replaceWithText ("not a waveform");
    editor.setAudioFile (track.getFullPathName());
    // The wait's result is not checked; only the kept file text matters here.
    pumpUntil ([&] { return editor.overview.getThumbnail().isFullyLoaded(); });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (cache.loadFileAsString(), "not a waveform");
}

TEST_F (WaveformOverviewTest, UnreadableOrEmptyFileHasNoLengthAndNoCache)
{
    const auto unreadable = temporary.folder.getChildFile ("Broken.wav");
    unreadable.replaceWithText ("no audio here");
    // Zero seconds gives zero samples: a WAV with no audio.
    const auto empty = writeToneWav (temporary.folder.getChildFile ("Empty.wav"), 0.0);

    for (const auto& file : {unreadable, empty})
    {
        editor.setAudioFile (file.getFullPathName());
        EXPECT_EQ (editor.window.fileLength, 0.0) << file.getFileName();
        EXPECT_EQ (editor.window.viewLength, 0.0);
        // Gives a background build 300 ms to write a cache before checking that none exists.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_FALSE (juce::File (file.getFullPathName() + ".luxan").exists()) << file.getFileName();
    }
}
