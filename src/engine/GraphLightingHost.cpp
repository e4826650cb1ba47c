/*
 * Forwards the lighting start-up's graph requests to the GraphDocumentComponent and its
 * FilterGraph. Once keepConnecting is called, it also retries that start-up's pending connections
 * whenever the device manager reports a change.
 */
#include "GraphLightingHost.h"

#include "GraphDocumentComponent.h"

GraphLightingHost::GraphLightingHost (GraphDocumentComponent& component, juce::KnownPluginList& list,
                                      juce::AudioPluginFormat& format)
    : graphComponentAlive (&component), graphComponent (component), knownPlugins (list), vstFormat (format),
      deviceManager (component.getDeviceManager())
{
}

GraphLightingHost::~GraphLightingHost()
{
    // Removing a listener that was never added does nothing.
    deviceManager.removeChangeListener (this);
}

void GraphLightingHost::keepConnecting (LightingStartup& startup)
{
    lightingStartup = &startup;
    deviceManager.addChangeListener (this);
}

void GraphLightingHost::detachGraphFromDevice()
{
    graphComponent.detachPlayerFromDevice();
}

void GraphLightingHost::attachGraphToDevice()
{
    graphComponent.attachPlayerToDevice();
}

juce::AudioPluginInstance* GraphLightingHost::addLightingPlugin (const juce::PluginDescription& description)
{
    // The cast yields null when creation failed or the processor is not an AudioPluginInstance.
    return dynamic_cast<juce::AudioPluginInstance*> (graphComponent.createNewPlugin (&description, 200, 200));
}

void GraphLightingHost::setGraphPlayHead (juce::AudioPlayHead* head)
{
    graphComponent.getGraph().setPlayHead (head);
}

bool GraphLightingHost::addConnection (juce::uint32 sourceNode, int sourceChannel, juce::uint32 destNode,
                                       int destChannel)
{
    return graphComponent.getGraph().addConnection (sourceNode, sourceChannel, destNode, destChannel);
}

void GraphLightingHost::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The SafePointer turns null once the graph component is deleted, so no retry reaches a graph
    // that has gone.
    if (graphComponentAlive != nullptr && lightingStartup != nullptr && lightingStartup->getNumPendingConnections() > 0)
        lightingStartup->connectPending();
}
