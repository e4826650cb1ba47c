/*
 * Builds the track fixture's media and sources folders under the fixture folder, opens a fresh
 * library, and writes test WAV files into sources.
 */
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

    // At the default 0.25 s this gives (int)(48000 * 0.25) = 12000 mono samples of a sine scaled
    // by level. Files of one length but different levels therefore differ in content.
    juce::AudioBuffer<float> buffer (1, (int)(48000 * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, level * (float)std::sin (i * 0.01));

    writeWavFile (file, buffer, 48000);
    return file;
}
