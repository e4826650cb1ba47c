/*
 * Writes the sine tone WAV used by the waveform tests: one channel at 8 kHz.
 */
#include "WaveformTestSupport.h"

juce::File writeToneWav (const juce::File& file, double seconds, float level)
{
    constexpr double sampleRate = 8000.0;
    // Truncates, so 0 seconds yields an empty buffer.
    const auto numSamples = (int)(seconds * sampleRate);
    juce::AudioBuffer<float> buffer (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));

    writeWavFile (file, buffer, sampleRate);
    return file;
}
