#pragma once

#include "engine/FilePlayerProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Writes a 16-bit WAV file whose sample i of channel c is value (c, i).
inline juce::File writeWav (const juce::File& file, int numChannels, double rate, juce::int64 numFrames,
                            const std::function<float (int, juce::int64)>& value)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int)numChannels, 16, {}, 0));

    juce::AudioBuffer<float> block (numChannels, 4096);
    for (juce::int64 start = 0; start < numFrames; start += 4096)
    {
        const int n = (int)std::min<juce::int64> (4096, numFrames - start);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, value (c, start + i));
        writer->writeFromAudioSampleBuffer (block, 0, n);
    }

    return file;
}

// A constant-level file: its level survives the 16-bit round trip exactly.
inline juce::File writeConstantWav (const juce::File& file, double rate, double seconds, float level = 0.5f,
                                    int numChannels = 2)
{
    return writeWav (file, numChannels, rate, (juce::int64) (seconds * rate),
                     [level] (int, juce::int64) { return level; });
}

inline juce::File testFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fixtures");
    folder.createDirectory();
    return folder;
}

// Whether every transport buffering on the player's read-ahead thread holds the next `samples`
// samples from where it stands (or has nothing to hold: a section trimmed to nothing, a pass
// that is over). A test that renders faster than real time waits for this before the blocks it
// checks: on a loaded machine the read-ahead may lag any fixed time, and a block read from a
// buffer not filled yet comes out silent.
inline bool readAheadHolds (const FilePlayerProcessor& player, int samples)
{
    juce::AudioBuffer<float> none (2, samples);
    const juce::AudioSourceChannelInfo next (&none, 0, samples);
    const auto& readAhead = player.getReadAheadThread();
    for (int i = 0; i < readAhead.getNumClients(); ++i)
    {
        // Only prepared buffers are clients. Each is a time-slice client by a private base,
        // which only this form of cast may cross.
        auto* buffered = (juce::BufferingAudioSource*)readAhead.getClient (i);
        if (buffered->getTotalLength() > 0 && !buffered->waitForNextAudioBlockReady (next, 0))
            return false;
    }
    return true;
}
