#include "PluginHostApp.h"

#include "MainHostWindow.h"
#include "engine/PluginFormats.h"
#include "look/LuxanLookAndFeel.h"
#include "platform/DisplayEventWake.h"
#include "platform/InstanceSignal.h"
#include "platform/MessageThreadStallLog.h"
#include "platform/PlatformPaths.h"
#include "platform/ProgramLog.h"
#include "settings/AppState.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"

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

    if (!image.isValid())
        return;

    // The splash screen deletes itself: after 2 seconds, or on a mouse click once shown.
    auto* splash = new juce::SplashScreen ("Kestrune Setlist", image, false);
    splash->deleteAfterDelay (juce::RelativeTime::seconds (2.0), true);
}

bool PluginHostApp::initialiseApp()
{
    startedAsProgram = true;
    // On Linux the framework's own application class adds nothing to the base's start.
    if (juce::JUCEApplicationBase::initialiseApp())
        return true;

    // A second start is the one way the framework's start ends before `initialise`; the running
    // program may still be starting, so it is given a moment to listen.
    if (!initialiseRan)
        InstanceSignal::tellRunningInstance (getApplicationName(), 3000);
    return false;
}

void PluginHostApp::initialise (const juce::String&)
{
    initialiseRan = true;
    if (startedAsProgram)
        programLog = std::make_unique<ProgramLog> (ProgramLog::defaultFile());
    stallLog = MessageThreadStallLog::fromEnvironment();
    // From the start, so that a second start during this one's boxes still finds it.
    if (startedAsProgram)
        anotherStart = std::make_unique<InstanceSignal> (getApplicationName(), [this] { anotherInstanceStarted ({}); });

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

void PluginHostApp::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow == nullptr || appQuitting)
        return;

    if (mainWindow->isMinimised())
        mainWindow->setMinimised (false);
    mainWindow->toFront (true);
}

void PluginHostApp::shutdown()
{
    anotherStart = nullptr;
    closeSettingsFiles();
    stallLog = nullptr;
}
