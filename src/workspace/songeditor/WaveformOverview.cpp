#include "workspace/songeditor/WaveformOverview.h"

#include "settings/AudioFormats.h"

#include <cstring>

namespace
{
constexpr int sourceSamplesPerThumbnailSample = 64;
constexpr size_t cacheWriteBufferSize = 16384;

// The thumbnail's own file layout: "jatm", samples per point (int32), samples in the track and
// samples read (int64 each), points, channels and sample rate (int32 each), 16 reserved bytes,
// then per point one minimum and one maximum byte per channel. Little-endian.
// The reserved bytes, which the thumbnail skips when it reads, hold the audio file's size and
// modification time (milliseconds since 1970) as int64 each: a track rendered again in place
// keeps its length, channels and rate, and only these tell its cache is of the old audio.
constexpr juce::int64 cacheStampOffset = 4 + 4 + 8 + 8 + 4 + 4 + 4;
constexpr juce::int64 cacheHeaderSize = cacheStampOffset + 16;
} // namespace

WaveformOverview::AudioStamp WaveformOverview::AudioStamp::of (const juce::File& audio)
{
    return {audio.getSize(), audio.getLastModificationTime().toMilliseconds()};
}

WaveformOverview::CacheFiles::CacheFiles() : juce::AudioThumbnailCache (5) {}

bool WaveformOverview::CacheFiles::loadNewThumb (juce::AudioThumbnailBase& thumb, juce::int64)
{
    const auto cache = WaveformOverview::cacheFileFor (track.getFullPathName());
    if (track == juce::File() || !cache.existsAsFile())
        return false;

    const std::unique_ptr<juce::AudioFormatReader> reader (audioFormatManager.createReaderFor (track));
    if (reader == nullptr || !cacheDescribesTrack (cache, *reader, trackStamp, sourceSamplesPerThumbnailSample))
        return false;

    juce::FileInputStream stream (cache);
    loadedFromFile = stream.openedOk() && thumb.loadFrom (stream);
    return loadedFromFile;
}

WaveformOverview::WaveformOverview() : thumbnail (sourceSamplesPerThumbnailSample, audioFormatManager, thumbnailCache)
{
}

juce::File WaveformOverview::cacheFileFor (const juce::String& path)
{
    return juce::File (path + ".luxan");
}

bool WaveformOverview::cacheDescribesTrack (const juce::File& cache, const juce::AudioFormatReader& track,
                                            AudioStamp stamp, int samplesPerPoint)
{
    const juce::int64 trackSamples = track.lengthInSamples;
    const int channels = (int)track.numChannels;
    if (trackSamples <= 0 || channels <= 0 || track.sampleRate < 1.0 || samplesPerPoint <= 0)
        return false;

    juce::FileInputStream in (cache);
    if (!in.openedOk() || in.getTotalLength() < cacheHeaderSize)
        return false;

    char magic[4] = {};
    in.read (magic, 4);
    if (std::memcmp (magic, "jatm", 4) != 0)
        return false;

    const int pointSamples = in.readInt();
    const juce::int64 total = in.readInt64();
    const juce::int64 finished = in.readInt64();
    const juce::int64 points = in.readInt();
    const int cacheChannels = in.readInt();
    const int sampleRate = in.readInt();
    const AudioStamp cacheStamp{in.readInt64(), in.readInt64()};

    // The thumbnail makes one point more than whole points fit, and holds the whole track once
    // fewer than one point's samples are left to read.
    const juce::int64 wholePoints = trackSamples / samplesPerPoint;
    return cacheStamp == stamp && pointSamples == samplesPerPoint && total == trackSamples &&
           cacheChannels == channels && sampleRate == (int)track.sampleRate && points >= wholePoints &&
           points <= wholePoints + 1 && finished >= trackSamples - samplesPerPoint && finished <= trackSamples &&
           in.getTotalLength() == cacheHeaderSize + points * channels * 2;
}

double WaveformOverview::setAudioFile (const juce::String& path)
{
    thumbnailCache.clear();
    if (path.isEmpty())
    {
        thumbnail.clear();
        return 0.0;
    }

    audioPath = path;
    // Taken before the track is read: a file that changes while it is read leaves a cache that
    // its next load does not take.
    audioStamp = AudioStamp::of (juce::File (path));
    thumbnailCache.track = juce::File (path);
    thumbnailCache.trackStamp = audioStamp;
    thumbnailCache.loadedFromFile = false;
    // The hash ignores the file's time: whether a cache file holds this version of the track is
    // told by its stamp alone.
    thumbnail.setSource (new juce::FileInputSource (juce::File (path), false));
    thumbnailCache.track = juce::File();

    overviewNeedsSaving = !thumbnailCache.loadedFromFile;
    return thumbnail.getTotalLength();
}

void WaveformOverview::thumbnailChanged()
{
    // A file no format reads counts as fully loaded with nothing in it: no cache for that.
    if (!overviewNeedsSaving || audioPath.isEmpty() || !thumbnail.isFullyLoaded() || thumbnail.getTotalLength() <= 0.0)
        return;

    juce::FileOutputStream stream (cacheFileFor (audioPath), cacheWriteBufferSize);
    if (stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk())
    {
        thumbnail.saveTo (stream);
        stream.setPosition (cacheStampOffset);
        stream.writeInt64 (audioStamp.size);
        stream.writeInt64 (audioStamp.modified);
    }
    overviewNeedsSaving = false;
}
