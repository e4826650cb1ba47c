#include "LightingTestSupport.h"
#include "TestFiles.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::String productName (LightingProduct product)
{
    return getLightingProductName (product);
}

// Stands in for a file player: two channels of a steady signal.
class SteadySource final : public TestProcessor
{
public:
    // The source has a stereo output bus and no inputs, so it can only feed other nodes.
    SteadySource() : TestProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())) {}

    const juce::String getName() const override { return "Steady"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Every sample of every channel is set to 0.25 on each block, so downstream nodes see a
        // known constant level whatever the block size.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, buffer.getNumSamples());
    }
};
} // namespace

LightingInstall::LightingInstall()
    // Never a name used before in this process: a plug-in file at a path already loaded would
    // be the old module again.
    : root (makeTemporaryFolder ("kestrune-lighting-install"))
{
    // This is written at construction, before any product is installed, so Registry is pointed at
    // this install's file, still empty, from the start.
    writeRegistry();
}

LightingInstall::~LightingInstall()
{
    // An empty File is handed back before the root is deleted, so the override no longer names a
    // file inside the folder about to go.
    Registry::overrideFile ({});
    // The plug-in modules stay loaded for the rest of the process; their files may go.
    root.deleteRecursively();
}

juce::File LightingInstall::builtPlugin (LightingProduct product)
{
    return juce::File (KE_STANDIN_FOLDER)
        .getChildFile (productName (product))
        .getChildFile ("VST32")
        .getChildFile (productName (product) + ".so");
}

juce::File LightingInstall::install (LightingProduct product, const juce::String& data)
{
    // getNonexistentChildFile picks a name not yet taken under root, so a second install of the
    // same product lands in a new folder and so gets a new module path.
    auto folder = root.getNonexistentChildFile (productName (product), "", false);
    auto plugin = folder.getChildFile ("VST32").getChildFile (productName (product) + ".so");
    // createDirectory also makes the product folder above VST32.
    plugin.getParentDirectory().createDirectory();
    // A failed copy counts as a test failure and reports the source path, but install carries on
    // and still returns the plug-in path.
    EXPECT_TRUE (builtPlugin (product).copyFileTo (plugin)) << builtPlugin (product).getFullPathName();
    // The data file sits beside the plug-in with the extension .standin. Its first line names the
    // shared calls.log, and the test's data follows.
    plugin.withFileExtension ("standin").replaceWithText ("log=" + getLogFile().getFullPathName() + "\n" + data);

    (product == LightingProduct::kestruneActive ? kaFolder : luxanFolder) = folder;
    // The registry is rewritten after the product's folder is recorded, so the latest install of
    // each product is the one its InstallDir names. An earlier folder stays on disk but is no
    // longer named.
    writeRegistry();
    return plugin;
}

juce::File LightingInstall::installNonPlugin (LightingProduct product)
{
    auto folder = root.getNonexistentChildFile (productName (product), "", false);
    auto plugin = folder.getChildFile ("VST32").getChildFile (productName (product) + ".so");
    plugin.getParentDirectory().createDirectory();
    // Plain text means a file exists where the plug-in is looked for, but it cannot load as one.
    plugin.replaceWithText ("not a plug-in");

    (product == LightingProduct::kestruneActive ? kaFolder : luxanFolder) = folder;
    writeRegistry();
    return plugin;
}

void LightingInstall::writeRegistry()
{
    juce::String text;
    // Only products installed so far get an InstallDir line; with neither installed, the file is
    // written empty.
    if (kaFolder)
        text << "HKEY_LOCAL_MACHINE\\SOFTWARE\\quarnet\\Kestrune Active\\InstallDir=" << kaFolder->getFullPathName()
             << "\n";
    if (luxanFolder)
        text << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolvek\\LUXAN\\InstallDir=" << luxanFolder->getFullPathName() << "\n";

    // The file is rewritten whole on each call, and Registry is pointed at it again.
    auto file = root.getChildFile ("registry.conf");
    file.replaceWithText (text);
    Registry::overrideFile (file);
}

//==============================================================================
BareGraphHost::BareGraphHost (int numOutputs)
{
    // Formats must be registered before addLightingPlugin turns a description into an instance.
    registerPluginFormats (pluginFormatManager);

    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    graph.setPlayConfigDetails (2, numOutputs, 48000.0, 512);
    // Fixed IDs 1 to 5 mirror the program's layout, so start-up code that connects by node number
    // finds the same nodes here.
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), juce::AudioProcessorGraph::NodeID (1));
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), juce::AudioProcessorGraph::NodeID (2));
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), juce::AudioProcessorGraph::NodeID (3));
    graph.addNode (std::make_unique<SteadySource>(), juce::AudioProcessorGraph::NodeID (4));
    graph.addNode (std::make_unique<SteadySource>(), juce::AudioProcessorGraph::NodeID (5));
    prepare (numOutputs);
}

void BareGraphHost::prepare (int numOutputs)
{
    // The channel layout is set again before prepareToPlay, so a test can re-prepare the graph as
    // a device with a different number of outputs would.
    graph.setPlayConfigDetails (2, numOutputs, 48000.0, 512);
    graph.prepareToPlay (48000.0, 512);
}

juce::AudioPluginInstance* BareGraphHost::addLightingPlugin (const juce::PluginDescription& description)
{
    // failCreation lets a test make creation fail before the format manager is called.
    if (failCreation)
        return nullptr;

    juce::String error;
    // The instance is created at 44100 Hz with 512-sample blocks; the error text is dropped and a
    // null instance gives nullptr.
    auto instance = pluginFormatManager.createPluginInstance (description, 44100.0, 512, error);
    if (instance == nullptr)
        return nullptr;

    // The plug-in always goes in as node 6, next to the fixed nodes 1 to 5.
    auto node = graph.addNode (std::move (instance), juce::AudioProcessorGraph::NodeID (6));
    // The cast hands back the graph-owned processor as a plug-in instance, or nullptr if no node
    // was added.
    return node != nullptr ? dynamic_cast<juce::AudioPluginInstance*> (node->getProcessor()) : nullptr;
}

bool BareGraphHost::addConnection (juce::uint32 sourceNode, int sourceChannel, juce::uint32 destNode, int destChannel)
{
    using NodeID = juce::AudioProcessorGraph::NodeID;
    return graph.addConnection ({{NodeID (sourceNode), sourceChannel}, {NodeID (destNode), destChannel}});
}

bool BareGraphHost::hasConnection (const LightingStartup::Connection& c) const
{
    using NodeID = juce::AudioProcessorGraph::NodeID;
    // This checks a connection in LightingStartup's own form, so tests can compare the start-up's
    // planned wiring with the graph.
    return graph.isConnected ({{NodeID (c.sourceNode), c.sourceChannel}, {NodeID (c.destNode), c.destChannel}});
}
