#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The waveform of the loaded track, reduced to one point per 64 samples, with its cache file
// beside the audio file (the path with ".luxan" appended). A track is read once on the
// thumbnail cache's thread ("thumb cache"); when that has finished the cache file is written,
// and from then on the track opens from it and the file is never written again.
// Message thread; the thumbnail reports progress by change messages on that thread.
class WaveformOverview
{
public:
    WaveformOverview();

    // Loads the track at the full path, from its cache file when there is one, and returns
    // its length in seconds (0 for a file no format reads). An empty path unloads the
    // waveform and keeps everything else.
    double setAudioFile (const juce::String& path);

    // Call on every change message of the thumbnail: writes the cache file once the
    // thumbnail holds the whole track. A cache that cannot be written is tried again the
    // next time the track is loaded; nothing is reported.
    void thumbnailChanged();

    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }
    const juce::AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }
    bool needsSaving() const noexcept { return overviewNeedsSaving; }
    const juce::String& getAudioPath() const noexcept { return audioPath; }

    static juce::File cacheFileFor (const juce::String& audioPath);

private:
    juce::AudioThumbnailCache thumbnailCache{5};
    juce::AudioThumbnail thumbnail;
    juce::String audioPath;
    bool overviewNeedsSaving = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformOverview)
};
