/*
 * Keeps the application's processor graph and acts as its file document. Adding nodes, adding
 * connections and clearing all go to the juce::AudioProcessorGraph member and call changed(),
 * which marks the document modified and notifies change listeners such as the editor panel. Each
 * node's position lives in its properties as "x" and "y" fractions. Saving writes only a
 * FILTERGRAPH root. The recent-files list is kept as one string in the user settings.
 */
#include "FilterGraph.h"

#include "FilePlayerProcessor.h"
#include "InternalPluginFormat.h"
#include "LightingHost.h"
#include "PluginFormats.h"
#include "PluginWindow.h"
#include "platform/Dialogs.h"
#include "settings/BoundedXml.h"
#include "settings/Settings.h"

namespace
{
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

// Settings key under which the whole recent-files list is stored as a single string.
const char* const recentFilesKey = "recentFilterGraphFiles";
constexpr int maxRecentFiles = 10;

// Rebuilt from the settings on each call, so every read sees what the last setLastDocumentOpened
// stored.
juce::RecentlyOpenedFilesList loadRecentFiles()
{
    juce::RecentlyOpenedFilesList recentFiles;
    recentFiles.setMaxNumberOfItems (maxRecentFiles);
    recentFiles.restoreFromString (userSettings().getValue (recentFilesKey));
    return recentFiles;
}

// Stored as doubles, the same property type addFilter writes.
void setPosition (juce::AudioProcessorGraph::Node& node, float x, float y)
{
    node.properties.set ("x", (double)x);
    node.properties.set ("y", (double)y);
}
} // namespace

FilterGraph::FilterGraph()
    : juce::FileBasedDocument (".filtergraph", "*.filtergraph", "Load a filter graph", "Save a filter graph")
{
    InternalPluginFormat internalFormat;
    addFilter (internalFormat.getDescriptionFor (IOProcessor::audioInputNode), 0.5f, 0.1f);
    addFilter (internalFormat.getDescriptionFor (IOProcessor::midiInputNode), 0.25f, 0.1f);
    addFilter (internalFormat.getDescriptionFor (IOProcessor::audioOutputNode), 0.5f, 0.9f);

    auto mainPlayer = std::make_unique<FilePlayerProcessor>();
    // Taken before the move, after which mainPlayer is empty; the graph owns the processor from
    // here on.
    mainFilePlayer = mainPlayer.get();
    if (auto node = graph.addNode (std::move (mainPlayer)))
    {
        setPosition (*node, 0.1f, 0.3f);
        changed();
    }

    auto clickPlayer = std::make_unique<FilePlayerProcessor>();
    clickFilePlayer = clickPlayer.get();
    if (auto node = graph.addNode (std::move (clickPlayer)))
    {
        setPosition (*node, 0.5f, 0.5f);
        changed();
    }

    // Each node added above called changed(); a fresh graph starts unmodified, so the document
    // won't ask to be saved before anything is done to it.
    setChangedFlag (false);
}

FilterGraph::~FilterGraph()
{
    // Plug-in editors close before their processors go, and the lighting table is dropped before
    // graph.clear() unloads the controller's module.
    PluginWindow::closeAllCurrentlyOpenWindows();
    forgetLightingController();
    graph.clear();
}

void FilterGraph::forgetLightingController()
{
    // The control table lies in the controller's module, which goes with its node: a call
    // through the table after that would jump into unloaded code.
    if (getLightingPluginNode() != nullptr)
        lightingControlTable = nullptr;
}

juce::AudioProcessor* FilterGraph::addFilter (const juce::PluginDescription* desc, double x, double y)
{
    if (desc == nullptr)
        return nullptr;

    juce::String error;

    // The synchronous creation fills error when it fails; that text is what the warning below
    // shows.
    if (auto instance = pluginFormatManager.createPluginInstance (*desc, 44100.0, 512, error))
    {
        if (auto node = graph.addNode (std::move (instance)))
        {
            node->properties.set ("x", x);
            node->properties.set ("y", y);
            changed();
            return node->getProcessor();
        }
    }

    dialogs().showMessageBox (Dialogs::Icon::warning, "Couldn't create filter", error);
    return nullptr;
}

bool FilterGraph::addConnection (juce::uint32 sourceNodeId, int sourceChannel, juce::uint32 destNodeId, int destChannel)
{
    using NodeID = juce::AudioProcessorGraph::NodeID;
    // The graph refuses, for example, a connection it already has or one that would feed a node
    // back into itself; the document then stays unmarked.
    const bool added =
        graph.addConnection ({{NodeID (sourceNodeId), sourceChannel}, {NodeID (destNodeId), destChannel}});

    if (added)
        changed();

    return added;
}

void FilterGraph::clear()
{
    PluginWindow::closeAllCurrentlyOpenWindows();
    forgetLightingController();
    graph.clear();
    changed();
}

std::unique_ptr<juce::XmlElement> FilterGraph::createXml() const
{
    return std::make_unique<juce::XmlElement> ("FILTERGRAPH");
}

juce::AudioProcessorGraph::Node::Ptr FilterGraph::getLightingPluginNode() const
{
    return graph.getNodeForId (juce::AudioProcessorGraph::NodeID (6));
}

void FilterGraph::setPlayHead (juce::AudioPlayHead* head)
{
    graph.setPlayHead (head);
}

juce::String FilterGraph::getDocumentTitle()
{
    // A document never saved, or whose file has since been removed, is titled "Unnamed".
    if (!getFile().existsAsFile())
        return "Unnamed";

    return getFile().getFileNameWithoutExtension();
}

juce::Result FilterGraph::loadDocument (const juce::File& file)
{
    auto xml = parseXmlFileWithinLimits (file);

    // The root tag is compared ignoring case; nothing beneath it is read.
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase ("FILTERGRAPH"))
        return juce::Result::fail ("Not a valid filter graph file");

    return juce::Result::ok();
}

juce::Result FilterGraph::saveDocument (const juce::File& file)
{
    // Written as UTF-8 with CRLF line ends, lines wrapped at 60 characters.
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";

    if (!createXml()->writeTo (file, format))
        return juce::Result::fail ("Couldn't write to the file");

    return juce::Result::ok();
}

juce::File FilterGraph::getLastDocumentOpened()
{
    // Entry 0 is the most recently added file; with an empty list this gives a default File.
    return loadRecentFiles().getFile (0);
}

void FilterGraph::setLastDocumentOpened (const juce::File& file)
{
    auto recentFiles = loadRecentFiles();
    // addFile moves the file to the front, removing any earlier entry for it, and drops entries
    // past the ten kept.
    recentFiles.addFile (file);
    userSettings().setValue (recentFilesKey, recentFiles.toString());
}
