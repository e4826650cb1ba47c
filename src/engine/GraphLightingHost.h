#pragma once

#include "LightingStartup.h"

#include <juce_audio_utils/juce_audio_utils.h>

class GraphDocumentComponent;

// The lighting start-up's view of the program's graph component. It also listens to the device
// manager: a device opened later with more channels lets the connections refused at start-up
// (the click player to outputs 3 and 4 on a two-output device) be made then.
// Message thread.
class GraphLightingHost final : public LightingGraphHost, private juce::ChangeListener
{
public:
    GraphLightingHost (GraphDocumentComponent&, juce::KnownPluginList&, juce::AudioPluginFormat& vstFormat);
    ~GraphLightingHost() override;

    // Retries the start-up's refused connections on every change of the device manager.
    void keepConnecting (LightingStartup&);

    void detachGraphFromDevice() override;
    void attachGraphToDevice() override;
    juce::KnownPluginList& getKnownPluginList() override { return knownPlugins; }
    juce::AudioPluginFormat& getVstFormat() override { return vstFormat; }
    // Through the graph editor panel at (200, 200), as a plug-in added by hand would be.
    juce::AudioPluginInstance* addLightingPlugin (const juce::PluginDescription&) override;
    void setGraphPlayHead (juce::AudioPlayHead*) override;
    bool addConnection (juce::uint32 sourceNode, int sourceChannel, juce::uint32 destNode, int destChannel) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The content, and the graph with it, goes before the main window at shut-down.
    juce::Component::SafePointer<juce::Component> graphComponentAlive;
    GraphDocumentComponent& graphComponent;
    juce::KnownPluginList& knownPlugins;
    juce::AudioPluginFormat& vstFormat;
    juce::AudioDeviceManager& deviceManager;
    LightingStartup* lightingStartup = nullptr;
};
