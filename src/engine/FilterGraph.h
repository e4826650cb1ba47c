#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

// The application's one processor graph and its "*.filtergraph" document. The constructor
// builds the audio input (node 1), MIDI input (2), audio output (3), the main player (4) and the
// click player (5); the lighting controller is added later through addFilter and wired with
// addConnection. A document file carries no graph content: loading only checks its root.
//
// Threads: everything here runs on the message thread; the graph renders on the audio thread.
class FilterGraph final : public juce::FileBasedDocument
{
public:
    // The graph's MIDI channel index in a connection.
    static constexpr int midiChannelIndex = juce::AudioProcessorGraph::midiChannelIndex;

    FilterGraph();
    ~FilterGraph() override;

    // Creates the plug-in through the process-wide format manager (44100 Hz, 512-sample blocks)
    // and adds it as the next node at (x, y), fractions of the editor area. On failure shows
    // "Couldn't create filter" and returns null.
    juce::AudioProcessor* addFilter (const juce::PluginDescription*, double x, double y);

    // Connects a source node's channel to a destination node's channel (midiChannelIndex for
    // MIDI). False when the graph refuses it; nothing changes then.
    bool addConnection (juce::uint32 sourceNodeId, int sourceChannel, juce::uint32 destNodeId, int destChannel);

    // Closes every plug-in window and removes every node and connection.
    void clear();

    std::unique_ptr<juce::XmlElement> createXml() const;

    // The lighting controller's node (id 6), or null before it is added.
    juce::AudioProcessorGraph::Node::Ptr getLightingPluginNode() const;

    // The graph passes this play head to every node before each block (a head set on a node
    // would be overwritten). Not owned; must outlive the graph's rendering.
    void setPlayHead (juce::AudioPlayHead*);

    juce::AudioProcessorGraph& getGraph() noexcept { return graph; }

    // FileBasedDocument
    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File&) override;
    juce::Result saveDocument (const juce::File&) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File&) override;

private:
    void forgetLightingController();

    juce::AudioProcessorGraph graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterGraph)
};
