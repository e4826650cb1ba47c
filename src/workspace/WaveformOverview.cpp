#include "WaveformOverview.h"

#include "settings/AudioFormats.h"

namespace
{
constexpr int sourceSamplesPerThumbnailSample = 64;
constexpr size_t cacheWriteBufferSize = 16384;
} // namespace

WaveformOverview::WaveformOverview() : thumbnail (sourceSamplesPerThumbnailSample, audioFormatManager, thumbnailCache)
{
}

juce::File WaveformOverview::cacheFileFor (const juce::String& path)
{
    return juce::File (path + ".luxan");
}

double WaveformOverview::setAudioFile (const juce::String& path)
{
    thumbnailCache.clear();
    if (path.isEmpty())
    {
        thumbnail.clear();
        return 0.0;
    }

    overviewNeedsSaving = true;
    audioPath = path;
    // The hash ignores the file's time, so a track copied or restored keeps its overview.
    thumbnail.setSource (new juce::FileInputSource (juce::File (path), false));
    const double length = thumbnail.getTotalLength();

    const auto cacheFile = cacheFileFor (path);
    if (cacheFile.existsAsFile())
    {
        if (auto stream = cacheFile.createInputStream())
            thumbnail.loadFrom (*stream);
        overviewNeedsSaving = false;
    }
    return length;
}

void WaveformOverview::thumbnailChanged()
{
    // A file no format reads counts as fully loaded with nothing in it: no cache for that.
    if (!overviewNeedsSaving || audioPath.isEmpty() || !thumbnail.isFullyLoaded() || thumbnail.getTotalLength() <= 0.0)
        return;

    juce::FileOutputStream stream (cacheFileFor (audioPath), cacheWriteBufferSize);
    if (stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk())
        thumbnail.saveTo (stream);
    overviewNeedsSaving = false;
}
