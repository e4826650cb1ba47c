#include "AudioFormats.h"

juce::AudioFormatManager audioFormatManager;

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();
}
