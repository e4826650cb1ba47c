#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The waveform of the loaded track, reduced to one point per 64 samples, with its cache file
// beside the audio file (the path with ".luxan" appended). A track whose cache file describes
// it opens from that file without being read; any other track is read once on the thumbnail
// cache's thread ("thumb cache"), and when that has finished its cache file is written (again,
// over a cache that did not describe it).
// Message thread; the thumbnail reports progress by change messages on that thread.
class WaveformOverview
{
public:
    WaveformOverview();

    // Loads the track at the full path, from its cache file when that describes it, and
    // returns its length in seconds (0 for a file no format reads). An empty path unloads the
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

    // What tells one version of an audio file from another without reading it: its size and
    // its modification time in milliseconds.
    struct AudioStamp
    {
        juce::int64 size = 0;
        juce::int64 modified = 0;

        static AudioStamp of (const juce::File& audio);
        bool operator== (const AudioStamp& other) const noexcept
        {
            return size == other.size && modified == other.modified;
        }
    };

    // True when the cache file holds the whole waveform of a track of that length, channel
    // count and sample rate, in points of `samplesPerPoint` samples, was made from the version
    // of the audio file that `stamp` describes, and holds nothing else. A file beside a track
    // may be damaged, stem from another track or from the track before it was rendered again:
    // handed to the thumbnail unchecked, its numbers decide what is allocated and what is
    // divided by, and its waveform is drawn for audio that is no longer there.
    static bool cacheDescribesTrack (const juce::File& cache, const juce::AudioFormatReader& track, AudioStamp stamp,
                                     int samplesPerPoint);

private:
    // Hands the thumbnail the cache file of the track being loaded when it asks for stored
    // data, which it does before it starts to read the audio file: a good cache is all it
    // gets, and its reading thread never starts.
    class CacheFiles final : public juce::AudioThumbnailCache
    {
    public:
        CacheFiles();

        juce::File track; // set only while a track is being loaded
        AudioStamp trackStamp;
        bool loadedFromFile = false;

    private:
        bool loadNewThumb (juce::AudioThumbnailBase&, juce::int64 hashCode) override;
    };

    CacheFiles thumbnailCache;
    juce::AudioThumbnail thumbnail;
    juce::String audioPath;
    AudioStamp audioStamp; // of the audio file when it was loaded
    bool overviewNeedsSaving = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformOverview)
};
