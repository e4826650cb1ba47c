/*
 * Checks the filter graph document through a gtest fixture that registers the audio and plug-in
 * formats and creates the app properties before each test, and hands out a graphs folder under the
 * home directory for files. Each test builds a FilterGraph and acts on it through its public
 * calls: connect, add a filter, save, load, clear and the recent-file list. It then reads the
 * underlying juce::AudioProcessorGraph, the node properties and the global mainFilePlayer and
 * clickFilePlayer pointers to see what changed. The internal plug-in format and the document
 * component are checked the same way, with ScriptedDialogs recording any message shown.
 */
#include "ScriptedDialogs.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/FilterGraph.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/InternalPluginFormat.h"
#include "engine/PluginFormats.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace
{
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using NodeID = juce::AudioProcessorGraph::NodeID;

class FilterGraphTest : public testing::Test
{
protected:
    // Runs before each test body, so plug-in creation, file loading and userSettings() below have
    // their formats and properties in place.
    void SetUp() override
    {
        registerAudioFormats (audioFormatManager);
        registerPluginFormats (pluginFormatManager);
        createAppProperties();
    }

    // createDirectory also succeeds when the folder already exists, so every test can call this
    // repeatedly and get the same folder.
    juce::File folder()
    {
        auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("graphs");
        f.createDirectory();
        return f;
    }

    // Held for the whole test, so JUCE's message manager exists while graphs and components are
    // built and destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
};

// Returns the I/O processor type as an int, or -1 when the processor is not an
// AudioGraphIOProcessor, which matches none of the IOProcessor types.
int ioType (juce::AudioProcessor* p)
{
    auto* io = dynamic_cast<IOProcessor*> (p);
    return io != nullptr ? (int)io->getType() : -1;
}
} // namespace

TEST_F (FilterGraphTest, FreshGraphHasFiveNodesAtTheirPlacesNoConnectionsAndNoName)
{
    FilterGraph graph;
    auto& g = graph.getGraph();

    ASSERT_EQ (g.getNumNodes(), 5);
    EXPECT_EQ (ioType (g.getNodeForId (NodeID (1))->getProcessor()), IOProcessor::audioInputNode);
    EXPECT_EQ (ioType (g.getNodeForId (NodeID (2))->getProcessor()), IOProcessor::midiInputNode);
    EXPECT_EQ (ioType (g.getNodeForId (NodeID (3))->getProcessor()), IOProcessor::audioOutputNode);
    EXPECT_EQ (g.getNodeForId (NodeID (4))->getProcessor(), mainFilePlayer);
    EXPECT_EQ (g.getNodeForId (NodeID (5))->getProcessor(), clickFilePlayer);
    EXPECT_NE (mainFilePlayer, clickFilePlayer);

    // Expected x and y fractions for nodes 1 to 5; row id - 1 holds node id's place, so node 4 is
    // expected at 0.1, 0.3.
    const float places[5][2] = {{0.5f, 0.1f}, {0.25f, 0.1f}, {0.5f, 0.9f}, {0.1f, 0.3f}, {0.5f, 0.5f}};
    for (juce::uint32 id = 1; id <= 5; ++id)
    {
        auto node = g.getNodeForId (NodeID (id));
        // Streaming id names the node whose place differs.
        EXPECT_EQ ((double)node->properties["x"], (double)places[id - 1][0]) << id;
        EXPECT_EQ ((double)node->properties["y"], (double)places[id - 1][1]) << id;
    }

    EXPECT_TRUE (g.getConnections().empty());
    EXPECT_EQ (graph.getDocumentTitle(), "Unnamed");
    EXPECT_FALSE (graph.hasChangedSinceSaved());
    EXPECT_EQ (graph.getLightingPluginNode(), nullptr);
}

TEST_F (FilterGraphTest, SavedDocumentHoldsOnlyTheDeclarationAndAnEmptyElement)
{
    FilterGraph graph;
    auto file = folder().getChildFile ("show.filtergraph");

    ASSERT_TRUE (graph.saveDocument (file).wasOk());

    // Compares the whole file text, CRLF line ends included, so any attribute, child or extra line
    // would fail.
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<FILTERGRAPH/>\r\n");
}

TEST_F (FilterGraphTest, LoadingChecksOnlyTheRootNameIgnoringCaseAndChangesNothing)
{
    FilterGraph graph;
    auto& g = graph.getGraph();
    // Gives the graph four output channels, so the connection to output channel 3 below is
    // accepted; RefusedConnectionChangesNothing shows that connection refused when the output node
    // has no channels.
    g.setPlayConfigDetails (0, 4, 48000.0, 512);
    g.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (graph.addConnection (4, 0, 3, 0));
    ASSERT_TRUE (graph.addConnection (5, 1, 3, 3));

    struct Case
    {
        const char* text;
        bool valid;
    };
    // Root names matched ignoring case, with children and attributes allowed, against a longer
    // name, another name, text that is not XML and an empty file.
    const Case cases[] = {{"<?xml version=\"1.0\"?><FILTERGRAPH/>", true},
                          {"<filtergraph><x/></filtergraph>", true},
                          {"<FilterGraph a=\"1\"/>", true},
                          {"<FILTERGRAPHS/>", false},
                          {"<GRAPH/>", false},
                          {"not xml at all", false},
                          {"", false}};

    for (auto& c : cases)
    {
        auto file = folder().getChildFile ("in.filtergraph");
        file.replaceWithText (c.text);

        const auto result = graph.loadDocument (file);

        EXPECT_EQ (result.wasOk(), c.valid) << c.text;
        // Every refusal, whatever its cause, gives the same message.
        if (!c.valid)
            EXPECT_EQ (result.getErrorMessage(), "Not a valid filter graph file") << c.text;
        // Accepted or refused, each load leaves the five nodes and two connections made above.
        EXPECT_EQ (g.getNumNodes(), 5);
        EXPECT_EQ (g.getConnections().size(), 2u);
    }
}

TEST_F (FilterGraphTest, DeeplyNestedDocumentIsRefusedWithTheUsualMessage)
{
    FilterGraph graph;

    // Deep enough to overflow the XML reader's recursion, under the sanitizers too.
    const int depth = 100000;
    // 100000 opening tags followed by 100000 closing ones; the second case hides the same nesting
    // inside an entity that only nests once expanded.
    const auto deep = juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    const juce::String cases[] = {
        "<FILTERGRAPH>" + deep + "</FILTERGRAPH>",
        "<!DOCTYPE FILTERGRAPH [<!ENTITY e \"" + deep + "\">]><FILTERGRAPH>&e;</FILTERGRAPH>", // nested when expanded
    };

    for (auto& text : cases)
    {
        auto file = folder().getChildFile ("deep.filtergraph");
        ASSERT_TRUE (file.replaceWithText (text));

        const auto result = graph.loadDocument (file);

        EXPECT_FALSE (result.wasOk());
        EXPECT_EQ (result.getErrorMessage(), "Not a valid filter graph file");
    }
    // Neither refused load changed the graph.
    EXPECT_EQ (graph.getGraph().getNumNodes(), 5);
}

TEST_F (FilterGraphTest, SavingWhereNothingCanBeWrittenFails)
{
    FilterGraph graph;
    // A plain file stands where a folder is needed, so nothing can be written at the child path
    // beneath it.
    auto blocker = folder().getChildFile ("file");
    blocker.replaceWithText ("x");

    const auto result = graph.saveDocument (blocker.getChildFile ("show.filtergraph"));

    EXPECT_FALSE (result.wasOk());
    EXPECT_EQ (result.getErrorMessage(), "Couldn't write to the file");
}

TEST_F (FilterGraphTest, RecentFilesKeepTheTenNewestAndMoveAReopenedOneToTheFront)
{
    FilterGraph graph;
    juce::Array<juce::File> files;
    // Eleven files, one more than the list keeps.
    for (int i = 0; i < 11; ++i)
        files.add (folder().getChildFile ("g" + juce::String (i) + ".filtergraph"));

    for (auto& f : files)
        graph.setLastDocumentOpened (f);

    auto stored = juce::StringArray::fromLines (userSettings().getValue ("recentFilterGraphFiles"));
    ASSERT_EQ (stored.size(), 10);
    // Newest first: stored[0] is files[10] and stored[9] is files[1], so files[0] has dropped off
    // the end.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (stored[i], files[10 - i].getFullPathName());
    EXPECT_EQ (graph.getLastDocumentOpened(), files[10]);

    // files[5] is already in the list; reopening it moves it to the front, files[10] shifts to
    // second and the size stays 10.
    graph.setLastDocumentOpened (files[5]);

    stored = juce::StringArray::fromLines (userSettings().getValue ("recentFilterGraphFiles"));
    ASSERT_EQ (stored.size(), 10);
    EXPECT_EQ (stored[0], files[5].getFullPathName());
    EXPECT_EQ (stored[1], files[10].getFullPathName());
    EXPECT_FALSE (stored.contains (files[0].getFullPathName()));
    EXPECT_EQ (graph.getLastDocumentOpened(), files[5]);
}

TEST_F (FilterGraphTest, RefusedConnectionChangesNothing)
{
    FilterGraph graph;

    // No node 9 exists in a fresh graph.
    EXPECT_FALSE (graph.addConnection (4, 0, 9, 0));
    EXPECT_FALSE (graph.addConnection (4, 0, 3, 2)) << "no device, so the output node has no channels";

    EXPECT_TRUE (graph.getGraph().getConnections().empty());
    EXPECT_FALSE (graph.hasChangedSinceSaved());
}

TEST_F (FilterGraphTest, InternalFormatOffersInputOutputAndMidiAndRefusesOtherNames)
{
    InternalPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.getAllTypes (types);

    // Indexes 0 to 2 match getDescriptionFor in order, and index 3 is past the end, giving
    // nullptr.
    ASSERT_EQ (types.size(), 3);
    EXPECT_EQ (types[0]->name, format.getDescriptionFor (0)->name);
    EXPECT_EQ (types[1]->name, format.getDescriptionFor (1)->name);
    EXPECT_EQ (types[2]->name, format.getDescriptionFor (2)->name);
    EXPECT_EQ (format.getDescriptionFor (3), nullptr);
    EXPECT_EQ (format.getName(), "Internal");

    // Copies a real description and changes only the name, so creation reaches the Internal format
    // and fails on the name alone.
    auto unknown = *types[0];
    unknown.name = "Something Else";
    juce::String error;
    auto instance = pluginFormatManager.createPluginInstance (unknown, 44100.0, 512, error);

    EXPECT_EQ (instance, nullptr);
    EXPECT_EQ (error, "Unable to load Internal plug-in");
}

TEST_F (FilterGraphTest, PluginThatCannotBeCreatedIsReportedAndLeavesTheGraph)
{
    FilterGraph graph;
    ScriptedDialogs dialogs;
    InternalPluginFormat format;
    auto unknown = *format.getDescriptionFor (0);
    unknown.name = "Something Else";

    // A failed creation returns nullptr, shows one warning whose text is the format's error, and
    // adds no node.
    EXPECT_EQ (graph.addFilter (&unknown, 0.1, 0.1), nullptr);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[0].title, "Couldn't create filter");
    EXPECT_EQ (dialogs.shown()[0].message, "Unable to load Internal plug-in");
    EXPECT_EQ (graph.getGraph().getNumNodes(), 5);
}

TEST_F (FilterGraphTest, AddedNodeIsTheSixthAndMarksTheDocumentChanged)
{
    FilterGraph graph;
    InternalPluginFormat format;

    // Description 2 is the one the panel test offers as MIDI input; the node it creates is the one
    // getLightingPluginNode finds.
    auto* processor = graph.addFilter (format.getDescriptionFor (2), 0.2, 0.4);

    ASSERT_NE (processor, nullptr);
    auto node = graph.getLightingPluginNode();
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getProcessor(), processor);
    EXPECT_EQ ((double)node->properties["x"], 0.2);
    EXPECT_TRUE (graph.hasChangedSinceSaved());
}

TEST_F (FilterGraphTest, ClearingTheGraphLeavesNoDanglingPlayerPointers)
{
    FilterGraph graph;

    // Removes all five nodes, players included, and the global player pointers are reset along
    // with them.
    graph.clear();

    EXPECT_EQ (graph.getGraph().getNumNodes(), 0);
    EXPECT_EQ (mainFilePlayer, nullptr);
    EXPECT_EQ (clickFilePlayer, nullptr);
    EXPECT_TRUE (graph.hasChangedSinceSaved());
}

TEST_F (FilterGraphTest, PanelThatWasNeverLaidOutAddsAPluginWithoutDividingByZero)
{
    juce::AudioDeviceManager deviceManager;
    InternalPluginFormat format;
    {
        // The component is never given bounds, so its width and height stay zero.
        GraphDocumentComponent component (deviceManager);
        EXPECT_EQ (FilePlayerProcessor::getDeviceManager(), &deviceManager);

        // Dropping at 200, 200 in a zero-sized panel stores the place as 0, 0 instead of dividing
        // by zero.
        ASSERT_NE (component.createNewPlugin (format.getDescriptionFor (2), 200, 200), nullptr);

        auto node = component.getGraph().getLightingPluginNode();
        EXPECT_EQ ((double)node->properties["x"], 0.0);
        EXPECT_EQ ((double)node->properties["y"], 0.0);
    }

    // Destroying the component clears the players' device manager and the main player pointer.
    EXPECT_EQ (FilePlayerProcessor::getDeviceManager(), nullptr);
    EXPECT_EQ (mainFilePlayer, nullptr);
}
