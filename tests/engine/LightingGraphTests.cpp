// The lighting start-up on the program's own graph component, as the main window runs it.
#include "LightingTestSupport.h"
#include "Waiting.h"

#include "ScriptedDialogs.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/GraphLightingHost.h"
#include "engine/LightingHost.h"

#include <gtest/gtest.h>

TEST (LightingGraph, TheControllerBecomesNodeSixAndIsWiredOnceTheDeviceHasTheChannels)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScriptedDialogs dialogs;
    registerPluginFormats (pluginFormatManager);
    LightingInstall install;
    install.install (LightingProduct::kestruneActive);

    juce::AudioDeviceManager deviceManager; // no device yet: the graph has no audio ends
    GraphDocumentComponent component (deviceManager);
    juce::KnownPluginList knownPlugins;
    juce::VSTPluginFormat vstFormat;
    GraphLightingHost host (component, knownPlugins, vstFormat);
    LightingStartup startup (host);

    ScopedExitCatcher exitCatcher;
    try
    {
        startup.run();
    }
    catch (const ProcessExited& exited)
    {
        FAIL() << "exit " << exited.code << ": " << dialogs.titles().joinIntoString (" | ") << " "
               << (dialogs.shown().empty() ? juce::String() : dialogs.shown().back().message);
    }
    host.keepConnecting (startup);

    auto node = component.getGraph().getLightingPluginNode();
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getProcessor()->getName(), "Kestrune Active");
    EXPECT_EQ (lightingProductName, "Kestrune Active");
    EXPECT_TRUE (dialogs.shown().empty());

    // A device with two inputs and four outputs opens: the device manager's change message
    // lets the refused connections be made.
    auto& graph = component.getGraph().getGraph();
    EXPECT_GT (startup.getNumPendingConnections(), 0);
    graph.setPlayConfigDetails (2, 4, 48000.0, 512);
    graph.prepareToPlay (48000.0, 512);
    deviceManager.sendChangeMessage();
    pumpPostedMessages();

    EXPECT_EQ (startup.getNumPendingConnections(), 0);
    using NodeID = juce::AudioProcessorGraph::NodeID;
    for (auto& c : LightingStartup::getLightingConnections())
        EXPECT_TRUE (
            graph.isConnected ({{NodeID (c.sourceNode), c.sourceChannel}, {NodeID (c.destNode), c.destChannel}}))
            << c.sourceNode << ":" << c.sourceChannel << " -> " << c.destNode << ":" << c.destChannel;

    // The graph hands its play head, and with it the tempo, to the controller.
    playHead.setBpm (141.0f);
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
        graph.processBlock (buffer, midi);

    EXPECT_TRUE (install.readLog().contains ("processTempo 141.000")) << install.readLog();
}

TEST (LightingGraph, TheControlTableIsForgottenWithTheGraphThatHoldsTheController)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScriptedDialogs dialogs;
    registerPluginFormats (pluginFormatManager);
    LightingInstall install;
    install.install (LightingProduct::kestruneActive);

    juce::AudioDeviceManager deviceManager;
    {
        GraphDocumentComponent component (deviceManager);
        juce::KnownPluginList knownPlugins;
        juce::VSTPluginFormat vstFormat;
        GraphLightingHost host (component, knownPlugins, vstFormat);
        LightingStartup startup (host);
        ScopedExitCatcher exitCatcher;
        ASSERT_NO_THROW (startup.run());
        ASSERT_NE (lightingControlTable, nullptr);
    }
    // The controller's module is gone: its table must not be called any more.
    EXPECT_EQ (lightingControlTable, nullptr);
}
