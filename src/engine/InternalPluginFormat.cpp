/*
 * Supplies the graph's I/O nodes as a plug-in format. The descriptions are filled in from
 * temporary AudioGraphIOProcessor objects at construction, and creation matches a requested
 * description against them by name.
 */
#include "InternalPluginFormat.h"

using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

InternalPluginFormat::InternalPluginFormat()
{
    // Temporaries, used only to fill in the three descriptions.
    IOProcessor (IOProcessor::audioOutputNode).fillInPluginDescription (audioOutDesc);
    IOProcessor (IOProcessor::audioInputNode).fillInPluginDescription (audioInDesc);
    IOProcessor (IOProcessor::midiInputNode).fillInPluginDescription (midiInDesc);
}

void InternalPluginFormat::getAllTypes (juce::OwnedArray<juce::PluginDescription>& results) const
{
    results.add (new juce::PluginDescription (audioInDesc));
    results.add (new juce::PluginDescription (audioOutDesc));
    results.add (new juce::PluginDescription (midiInDesc));
}

// The pointers returned refer to this object's members and last only as long as it does.
const juce::PluginDescription* InternalPluginFormat::getDescriptionFor (int type) const
{
    switch (type)
    {
        case IOProcessor::audioInputNode:
            return &audioInDesc;
        case IOProcessor::audioOutputNode:
            return &audioOutDesc;
        case IOProcessor::midiInputNode:
            return &midiInDesc;
        default:
            return nullptr;
    }
}

// The sample rate and block size are ignored.
void InternalPluginFormat::createPluginInstance (const juce::PluginDescription& desc, double, int,
                                                 PluginCreationCallback callback)
{
    std::unique_ptr<juce::AudioPluginInstance> instance;

    // Matched on the name alone; any other description yields no instance.
    if (desc.name == audioOutDesc.name)
        instance = std::make_unique<IOProcessor> (IOProcessor::audioOutputNode);
    else if (desc.name == audioInDesc.name)
        instance = std::make_unique<IOProcessor> (IOProcessor::audioInputNode);
    else if (desc.name == midiInDesc.name)
        instance = std::make_unique<IOProcessor> (IOProcessor::midiInputNode);

    // The callback runs before this returns, with an error text only when no instance was made.
    if (instance == nullptr)
        callback (nullptr, "Unable to load Internal plug-in");
    else
        callback (std::move (instance), {});
}
