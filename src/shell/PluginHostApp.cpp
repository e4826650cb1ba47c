#include "PluginHostApp.h"

#include "MainHostWindow.h"
#include "engine/PluginFormats.h"
#include "look/LuxanLookAndFeel.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"
#include "platform/DisplayEventWake.h"
#include "platform/PlatformPaths.h"

juce::ApplicationCommandManager* commandManager = nullptr;

PluginHostApp::PluginHostApp() = default;

PluginHostApp::~PluginHostApp()
{
    mainWindow = nullptr;
}

void PluginHostApp::showSplash()
{
    auto splashFile = PlatformPaths::executableFolder().getChildFile ("splash.png");
    auto image = juce::ImageCache::getFromFile (splashFile);

    if (! image.isValid())
        return;

    // The splash screen deletes itself: after 2 seconds, or on a mouse click once shown.
    auto* splash = new juce::SplashScreen ("Kestrune Setlist", image, false);
    splash->deleteAfterDelay (juce::RelativeTime::seconds (2.0), true);
}

void PluginHostApp::initialise (const juce::String&)
{
    displayEventWake = std::make_unique<DisplayEventWake>();
    showSplash();

    registerAudioFormats (audioFormatManager);

    createAppProperties();

    installLookAndFeel();

    commandManager = new juce::ApplicationCommandManager();
    commandManager->getKeyMappings()->resetToDefaultMappings();

    registerPluginFormats (pluginFormatManager);

    // The window sets mainWindowInstance itself, first thing, because its constructor
    // already shows modal boxes parented to it.
    mainWindow = std::make_unique<MainHostWindow>();

    commandManager->registerAllCommandsForTarget (mainWindow.get());
    // The main window carries out every command, also while the keyboard focus is in another
    // window of the program (a plug-in's editor).
    commandManager->setFirstCommandTarget (mainWindow.get());
    mainWindow->menuItemsChanged();
}

void PluginHostApp::shutdown()
{
    closeSettingsFiles();
}
