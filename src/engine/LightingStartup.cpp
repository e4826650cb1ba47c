/*
 * Starts the lighting controller. run detaches the graph, picks a product from the installed
 * plug-in files and the stored preference, and scans and adds its plug-in. It then checks the
 * version and control table, hands over the callbacks, wires the fixed connections and reattaches
 * the graph. Every failure shows a box, saves the settings and ends the process, so run returns
 * only once the global table is set.
 */
#include "LightingStartup.h"

#include "LightingHost.h"
#include "MyPlayHead.h"
#include "datastore/SupportContact.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/ProcessExit.h"
#include "platform/Registry.h"
#include "platform/vst2compat/pluginterfaces/vst2.x/aeffectx.h"
#include "settings/Settings.h"

const char* const lightingDownloadPage = "https://www.kestrune.example/downloads";

namespace
{
// The VST 2 effect record behind a plug-in instance, null for any other kind of plug-in.
struct EffectRecordFinder final : juce::ExtensionsVisitor
{
    // Only a VST client visit sets the pointer; for any other plug-in it stays null, and run then
    // reads version 0 and refuses.
    void visitVSTClient (const VSTClient& client) override { effect = static_cast<AEffect*> (client.getAEffectPtr()); }

    AEffect* effect = nullptr;
};

const juce::uint32 midiChannel = juce::AudioProcessorGraph::midiChannelIndex;

juce::String contactLine()
{
    return juce::String (".\n\nContact ") + supportContactAddress + " if help required.";
}
} // namespace

LightingChoice chooseLightingProduct (bool gotKestruneActive, bool gotLuxan, bool wantKestruneActive)
{
    LightingChoice choice;

    // With both files present the preference decides; with only one, that one is taken whatever is
    // wanted. For example, only the first product installed and no wish for it gives the first
    // product with storeOne, so the setting comes to name what was taken.
    if (gotKestruneActive && (wantKestruneActive || !gotLuxan))
    {
        choice.product = LightingProduct::kestruneActive;
        if (!wantKestruneActive)
            choice.settingChange = LightingChoice::SettingChange::storeOne;
    }
    else
    {
        choice.product = LightingProduct::luxan;
        if (wantKestruneActive)
            choice.settingChange = LightingChoice::SettingChange::storeEmpty;
    }

    return choice;
}

int makePluginVersionNumber (int versionField)
{
    // Each byte becomes one decimal place: a field of 0x010704 gives 4 + 70 + 100 = 174. A byte
    // above 9 adds into the higher places, so 0x000C00 gives 120.
    const int b0 = versionField & 0xff;
    const int b1 = (versionField >> 8) & 0xff;
    const int b2 = (versionField >> 16) & 0xff;
    return b0 + 10 * b1 + 100 * b2;
}

juce::String getLightingProductName (LightingProduct product)
{
    return product == LightingProduct::kestruneActive ? "Kestrune Active" : "LUXAN";
}

juce::File getLightingPluginFile (LightingProduct product)
{
    const bool ka = product == LightingProduct::kestruneActive;
    const auto installDir =
        Registry::readLocalMachineString (ka ? "HKEY_LOCAL_MACHINE\\SOFTWARE\\quarnet\\Kestrune Active\\InstallDir"
                                             : "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolvek\\LUXAN\\InstallDir");

    if (installDir.isEmpty())
        return {};

    return Registry::resolveFolder (installDir)
        .getChildFile ("VST32")
        .getChildFile (ka ? "Kestrune Active.so" : "LUXAN.so");
}

const std::vector<LightingStartup::Connection>& LightingStartup::getLightingConnections()
{
    // Each entry is source node and channel, then destination node and channel; node 6 is the
    // controller that addLightingPlugin adds.
    static const std::vector<Connection> connections = {
        {2, (int)midiChannel, 6, (int)midiChannel}, // MIDI input to the controller
        {1, 0, 6, 0},
        {1, 1, 6, 1}, // audio input to the controller
        {4, 0, 6, 0},
        {4, 1, 6, 1}, // main player to the controller
        {4, 0, 3, 0},
        {4, 1, 3, 1}, // main player to outputs 1 and 2
        {5, 0, 3, 2},
        {5, 1, 3, 3}, // click player to outputs 3 and 4
    };
    return connections;
}

LightingStartup::LightingStartup (LightingGraphHost& graphHost) : host (graphHost) {}

void LightingStartup::fail (const juce::String& title, const juce::String& message)
{
    dialogs().showMessageBox (Dialogs::Icon::warning, title, message);
    // The process ends without the orderly shut-down: what start-up stored must reach the disk.
    userSettings().saveIfNeeded();
    ProcessExit::terminate (0);
}

void LightingStartup::failToOpen()
{
    fail ("Failed opening lighting control window",
          juce::String ("Please install the latest Kestrune Active or LUXAN release.\n\nContact ") +
              supportContactAddress + " if help required.");
}

juce::OwnedArray<juce::PluginDescription> LightingStartup::scan (LightingProduct product)
{
    // Describing the plug-in loads it once, and the framework writes its loading lines to the
    // terminal; the instance made right after writes them again, which reads as a retry. The
    // scan's lines are left out, so the terminal tells of the one plug-in that runs.
    struct Silent final : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    } silent;
    // The previous logger is put back as soon as the scan returns, so only the scan's lines are
    // dropped.
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&silent);

    juce::OwnedArray<juce::PluginDescription> found;
    host.getKnownPluginList().scanAndAddFile (getLightingPluginFile (product).getFullPathName(), false, found,
                                              host.getVstFormat());

    juce::Logger::setCurrentLogger (previous);
    return found;
}

void LightingStartup::run()
{
    host.detachGraphFromDevice();

    auto& settings = userSettings();
    if (settings.containsKey ("useOrvane"))
        useOrvaneSetting = settings.getIntValue ("useOrvane");
    // A stored value replaces the member's current one; only the value 1 asks for the first
    // product.
    const bool wantKA = useOrvaneSetting == 1;

    const bool gotKA = getLightingPluginFile (LightingProduct::kestruneActive).existsAsFile();
    const bool gotLUXAN = getLightingPluginFile (LightingProduct::luxan).existsAsFile();

    if (!gotKA && !gotLUXAN)
    {
        // Either button ends the process with code 1; only the second opens the download page
        // first.
        const bool quit = dialogs().showOkCancelBox (
            Dialogs::Icon::warning, "Lighting control software not found",
            "Kestrune Setlist uses Kestrune Active or LUXAN to control your lights.\n"
            "Click below to download the latest software from our web site, then restart.\n\n"
            "(Minimum requirement: Kestrune Active 2.1.5 or LUXAN 1.7.4)",
            "Quit", "Visit download page...");

        if (!quit)
            openWebPage (lightingDownloadPage);

        settings.saveIfNeeded();
        ProcessExit::terminate (1);
    }

    const auto choice = chooseLightingProduct (gotKA, gotLUXAN, wantKA);
    auto product = choice.product;

    // The setting is rewritten to match the product actually taken: 1 for the first, an empty
    // value for the second.
    if (choice.settingChange == LightingChoice::SettingChange::storeOne)
        settings.setValue ("useOrvane", 1);
    else if (choice.settingChange == LightingChoice::SettingChange::storeEmpty)
        settings.setValue ("useOrvane", juce::String());

    auto found = scan (product);

    if (found.isEmpty())
    {
        // The fallback needs the first product's file to exist; a failed scan of the first product
        // is never retried with the second.
        if (product == LightingProduct::luxan && gotKA)
        {
            dialogs().showMessageBox (Dialogs::Icon::warning, "Could not open the LUXAN window",
                                      "Attempting to load Kestrune Active instead...");
            product = LightingProduct::kestruneActive;
            found = scan (product);
        }

        if (found.isEmpty())
            failToOpen();
    }

    auto* instance = host.addLightingPlugin (*found.getFirst());

    if (instance == nullptr)
        failToOpen();

    instance->setPlayHead (&playHead);
    host.setGraphPlayHead (&playHead);

    EffectRecordFinder finder;
    instance->getExtensions (finder);
    auto* effect = finder.effect;
    auto* table = effect != nullptr ? static_cast<LightingControlTable*> (effect->user) : nullptr;
    // A missing effect record gives version 0, which fails whichever version check applies first.
    const int version = effect != nullptr ? makePluginVersionNumber (effect->version) : 0;

    if (product == LightingProduct::kestruneActive && version < 215)
        fail ("Unsupported version of Kestrune Active detected!",
              juce::String ("Install Kestrune Active 2.1.5 (or better) from ") + lightingDownloadPage + contactLine());

    // This check runs for both products, but a first-product version that passed 215 also passes
    // 174, so it refuses only second-product versions below 174.
    if (version < 174)
        fail ("Unsupported version of LUXAN detected!",
              juce::String ("Install LUXAN 1.7.4 (or better) from ") + lightingDownloadPage + contactLine());

    if (table == nullptr)
        fail ("Failed opening lighting control window",
              juce::String ("Please install the latest release of Kestrune Active or LUXAN from ") +
                  lightingDownloadPage + contactLine());

    // The global is set only after every check has passed, so other code sees null until the
    // controller is accepted.
    lightingControlTable = table;
    lightingHostCallbacks = {onLightingStartStopRequest, onLightingRewindRequest};
    // The controller keeps this address, so the record must outlive every call it may make.
    lightingControlTable->registerHostCallbacks (&lightingHostCallbacks);

    // Every connection starts out pending; any the graph refuses now, such as outputs 3 and 4 on a
    // two-output device, stay for a later retry.
    pending = getLightingConnections();
    connectPending();

    host.attachGraphToDevice();

    // The name changes only on success, and it names the fallback product when the scan fell back.
    lightingProductName = getLightingProductName (product);
}

void LightingStartup::connectPending()
{
    std::vector<Connection> refused;

    // Each call tries every pending connection once and keeps only the refused ones, so calling it
    // again after a device change retries just what is still missing.
    for (auto& c : pending)
        if (!host.addConnection (c.sourceNode, c.sourceChannel, c.destNode, c.destChannel))
            refused.push_back (c);

    pending = std::move (refused);
}
