#include "WaveformTestSupport.h"

#include "TestFiles.h"

juce::File writeToneWav (const juce::File& file, double seconds, float level)
{
    constexpr double sampleRate = 8000.0;
    const auto numSamples = (int)(seconds * sampleRate);
    juce::AudioBuffer<float> buffer (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));

    writeWavFile (file, buffer, sampleRate);
    return file;
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

TemporaryFolder::TemporaryFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("kestrune-waveform-" + juce::Uuid().toDashedString()))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}
