#include "PluginHostApp.h"

#include "MainHostWindow.h"
#include "engine/PluginFormats.h"
#include "look/LuxanLookAndFeel.h"
#include "platform/Dialogs.h"
#include "platform/DisplayEventWake.h"
#include "platform/MessageThreadStallLog.h"
#include "platform/PlatformPaths.h"
#include "platform/ProgramLog.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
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
    // Listening from the start, so that a second start during this one's boxes still finds it.
    singleInstance = std::make_unique<SingleInstance> ([this] { anotherInstanceStarted ({}); });
    switch (singleInstance->getStart())
    {
        case SingleInstance::Start::first:
            quitSignals = std::make_unique<QuitSignals> ([this] { quitOnSignal(); });
            // On Linux the framework's own application class adds nothing to the base's start.
            return juce::JUCEApplicationBase::initialiseApp();
        case SingleInstance::Start::another:
            // The running program may still be starting, so it is given a moment to listen.
            singleInstance->tellFirst (3000);
            return false;
        case SingleInstance::Start::refused:
            break;
    }

    dialogs().showMessageBox (Dialogs::Icon::warning, "Kestrune Setlist cannot start",
                              "Kestrune Setlist makes sure that it runs only once, so that two programs never change "
                              "one library. It could not do that:\n\n" +
                                  singleInstance->getProblem());
    setApplicationReturnValue (1);
    return false;
}

void PluginHostApp::initialise (const juce::String&)
{
    // Only the program itself has a log of its own, not a test that runs the application object.
    if (singleInstance != nullptr)
        programLog = std::make_unique<ProgramLog> (ProgramLog::defaultFile());
    stallLog = MessageThreadStallLog::fromEnvironment();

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
    // The window is known before its constructor has returned: its boxes at start-up run inside
    // it. Before it is on the screen there is nothing to raise; it comes to the front when shown.
    auto* window = mainWindowInstance;
    if (window == nullptr || appQuitting || !window->isOnDesktop())
        return;

    if (window->isMinimised())
        window->setMinimised (false);
    window->toFront (true);
}

void PluginHostApp::quitOnSignal()
{
    if (auto* window = mainWindowInstance; window != nullptr && appInitialised)
        window->closeButtonPressed();
    else
        systemRequestedQuit();
}

void PluginHostApp::shutdown()
{
    closeSettingsFiles();
    stallLog = nullptr;
}
