#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Creates the graph's internal audio-input, audio-output and MIDI-input nodes. One instance is
// registered in the process-wide format manager; temporary ones hand out the descriptions.
// Message thread.
class InternalPluginFormat final : public juce::AudioPluginFormat
{
public:
    InternalPluginFormat();

    // Appends the audio-input, audio-output and MIDI-input descriptions, in that order.
    void getAllTypes (juce::OwnedArray<juce::PluginDescription>& results) const;

    // The description of an internal node type (0 audio input, 1 audio output, 2 MIDI input).
    const juce::PluginDescription* getDescriptionFor (int type) const;

    juce::String getName() const override { return "Internal"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override
    {
        return fileOrIdentifier;
    }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

private:
    void createPluginInstance (const juce::PluginDescription&, double initialSampleRate, int initialBufferSize,
                               PluginCreationCallback) override;

    juce::PluginDescription audioOutDesc;
    juce::PluginDescription audioInDesc;
    juce::PluginDescription midiInDesc;
};
