#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the lighting start-up needs from the main window and its processor graph. The main
// window implements it over its graph component; tests implement it over a bare graph.
class LightingGraphHost
{
public:
    virtual ~LightingGraphHost() = default;

    // The graph leaves the audio device while it changes, and comes back once wired.
    virtual void detachGraphFromDevice() = 0;
    virtual void attachGraphToDevice() = 0;

    virtual juce::KnownPluginList& getKnownPluginList() = 0;
    virtual juce::AudioPluginFormat& getVstFormat() = 0;

    // Adds the controller to the graph as node 6; null when it could not be created.
    virtual juce::AudioPluginInstance* addLightingPlugin (const juce::PluginDescription&) = 0;

    // The graph's play head, which the graph passes on to every node.
    virtual void setGraphPlayHead (juce::AudioPlayHead*) = 0;

    virtual bool addConnection (juce::uint32 sourceNode, int sourceChannel, juce::uint32 destNode, int destChannel) = 0;
};

enum class LightingProduct
{
    kestruneActive,
    luxan
};

// How the product was chosen, and what becomes of the setting "useOrvane".
struct LightingChoice
{
    enum class SettingChange
    {
        none,
        storeOne,  // Kestrune Active was taken although LUXAN was preferred
        storeEmpty // LUXAN was taken although Kestrune Active was preferred
    };

    LightingProduct product = LightingProduct::kestruneActive;
    SettingChange settingChange = SettingChange::none;
};

// Both installed: the preferred one; one installed: that one. Needs at least one installed.
LightingChoice chooseLightingProduct (bool gotKestruneActive, bool gotLuxan, bool wantKestruneActive);

// The VST 2 version field read as bytes b0 (lowest), b1, b2: b0 + 10 b1 + 100 b2.
int makePluginVersionNumber (int versionField);

juce::String getLightingProductName (LightingProduct);

// Where the product's plug-in file would be: its install folder from the registry stand-in
// followed by VST32 and the product's file name.
juce::File getLightingPluginFile (LightingProduct);

// The download page named in the lighting messages (the support address is the program's
// one supportContactAddress).
extern const char* const lightingDownloadPage;

// Finds, loads, checks and wires the lighting controller. Message thread; run once at start-up.
// Every failure shows its box and ends the process (exit code 1 when no lighting software is
// installed, 0 otherwise), after saving the settings.
class LightingStartup
{
public:
    explicit LightingStartup (LightingGraphHost&);

    // Returns only on success.
    void run();

    // Connections the graph refused because a node lacked the channels at start-up (an audio
    // device with two outputs has no outputs 3 and 4). Retried whenever the device changes.
    int getNumPendingConnections() const noexcept { return (int)pending.size(); }
    void connectPending();

    struct Connection
    {
        juce::uint32 sourceNode;
        int sourceChannel;
        juce::uint32 destNode;
        int destChannel;
    };

    // The controller's connections in the order they are made.
    static const std::vector<Connection>& getLightingConnections();

private:
    juce::OwnedArray<juce::PluginDescription> scan (LightingProduct);
    [[noreturn]] void fail (const juce::String& title, const juce::String& message);
    [[noreturn]] void failToOpen();

    LightingGraphHost& host;
    std::vector<Connection> pending;
};
