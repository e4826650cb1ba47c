#include "TrackFixture.h"

#include "settings/AudioFormats.h"
#include "settings/Settings.h"

TrackFixture::TrackFixture()
{
    registerAudioFormats (audioFormatManager);
    media = folder.getChildFile ("Kestrune's Media/Media Files");
    sources = folder.getChildFile ("Sources");
    sources.createDirectory();
    mediaFolderPath = media.getFullPathName() + "/";
    openFreshLibrary();
}

juce::File TrackFixture::writeWav (const juce::String& relativePath, double seconds, float level)
{
    auto file = sources.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::AudioBuffer<float> buffer (1, (int)(48000 * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, level * (float)std::sin (i * 0.01));

    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000, 1, 16, {}, 0));
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}
