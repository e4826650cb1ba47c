#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The process-wide plug-in format manager, filled once at start-up.
extern juce::AudioPluginFormatManager pluginFormatManager;

// The VST 2 format first, then the graph's internal node types.
void registerPluginFormats (juce::AudioPluginFormatManager&);
