#pragma once

#include "engine/LightingStartup.h"
#include "engine/MyPlayHead.h"
#include "engine/PluginFormats.h"
#include "platform/Launcher.h"
#include "platform/ProcessExit.h"
#include "platform/Registry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Installs copies of the stand-in lighting controller in a temporary machine: each product in
// its own install folder named by a registry file of its own, with a data file of the test's
// choosing. A fresh copy is a fresh plug-in module, so each install starts with a clean
// controller.
class LightingInstall
{
public:
    LightingInstall();
    ~LightingInstall();

    static juce::File builtPlugin (LightingProduct);

    // The stand-in with `data` as its data file ("version=2.1.4", "table=none", shows...).
    juce::File install (LightingProduct, const juce::String& data = "show=Main\nbank=Wash: Off, Red\n");

    // A file with the plug-in's name that is not a plug-in.
    juce::File installNonPlugin (LightingProduct);

    juce::File getLogFile() const { return root.getChildFile ("calls.log"); }
    juce::String readLog() const { return getLogFile().loadFileAsString(); }

private:
    void writeRegistry();

    juce::File root;
    std::optional<juce::File> kaFolder, luxanFolder;
};

// The lighting start-up's view of a graph: a bare processor graph with the program's nodes 1-5
// (audio in, MIDI in, audio out, and two stereo sources in place of the players).
class BareGraphHost final : public LightingGraphHost
{
public:
    explicit BareGraphHost (int numOutputs = 4);

    void detachGraphFromDevice() override { ++detachCalls; }
    void attachGraphToDevice() override { ++attachCalls; }
    juce::KnownPluginList& getKnownPluginList() override { return knownPlugins; }
    juce::AudioPluginFormat& getVstFormat() override { return vstFormat; }
    juce::AudioPluginInstance* addLightingPlugin (const juce::PluginDescription&) override;
    void setGraphPlayHead (juce::AudioPlayHead* head) override { graph.setPlayHead (head); }
    bool addConnection (juce::uint32 sourceNode, int sourceChannel, juce::uint32 destNode, int destChannel) override;

    // Prepares the graph as a device with these outputs would.
    void prepare (int numOutputs);

    bool hasConnection (const LightingStartup::Connection&) const;

    juce::AudioProcessorGraph graph;
    juce::KnownPluginList knownPlugins;
    juce::VSTPluginFormat vstFormat;
    int detachCalls = 0, attachCalls = 0;
    bool failCreation = false;
};

// ProcessExit::terminate throws this while a test watches the exit.
struct ProcessExited
{
    int code;
};

struct ScopedExitCatcher
{
    ScopedExitCatcher()
    {
        ProcessExit::setHandler ([] (int code) { throw ProcessExited{code}; });
    }
    ~ScopedExitCatcher() { ProcessExit::setHandler (nullptr); }
};

class RecordingLauncher final : public Launcher
{
public:
    RecordingLauncher() { setLauncher (this); }
    ~RecordingLauncher() override { setLauncher (nullptr); }

    bool openUrl (const juce::String& url) override
    {
        opened.add (url);
        return browserStarts;
    }
    bool openDocument (const juce::File& document) override
    {
        opened.add (document.getFullPathName());
        return true;
    }

    juce::StringArray opened;
    bool browserStarts = true;
};
