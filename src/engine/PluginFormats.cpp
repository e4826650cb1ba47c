/*
 * Holds the shared format manager and fills it once.
 */
#include "PluginFormats.h"

#include "InternalPluginFormat.h"

juce::AudioPluginFormatManager pluginFormatManager;

void registerPluginFormats (juce::AudioPluginFormatManager& manager)
{
    // A manager holding any format is left alone.
    if (manager.getNumFormats() > 0)
        return;

    manager.addFormat (new juce::VSTPluginFormat());
    manager.addFormat (new InternalPluginFormat());
}
