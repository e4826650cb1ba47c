#include "MainHostWindow.h"

#include "LibraryLocation.h"
#include "MainWindowRemote.h"
#include "MidiOutputStartup.h"
#include "PluginHostApp.h"
#include "VertPanel.h"
#include "engine/InternalPluginFormat.h"
#include "engine/LightingStartup.h"
#include "platform/Dialogs.h"
#include "platform/PlatformPaths.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "workspace/library/Tips.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

MainHostWindow* mainWindowInstance = nullptr;

namespace
{
// The editor whose engine runs the show.
WaveEditor* showEditor()
{
    return timelineInstance != nullptr ? timelineInstance->waveEditor : nullptr;
}
} // namespace

juce::String MainHostWindow::getVersionString()
{
    const int major = 1, minor = 9, revision = 5;
    return juce::String (major) + "." + juce::String (minor) + "." + juce::String (revision);
}

juce::String MainHostWindow::getTitleWithVersion()
{
    return "Kestrune Setlist V" + getVersionString();
}

void MainHostWindow::resolveMediaFolder()
{
    auto& settings = userSettings();
    const auto stored = settings.getValue ("mediaFolder", {});

    // A relative folder would move with the working directory: the default is used instead, and
    // the setting is left as written.
    mediaFolderPath = juce::File::isAbsolutePath (stored)
                          ? stored
                          : PlatformPaths::commonDataFolder().getFullPathName() + "/Kestrune/Media Files";

    if (stored.isEmpty())
        settings.setValue ("mediaFolder", mediaFolderPath);

    if (!mediaFolderPath.endsWith ("/"))
        mediaFolderPath << "/";
}

MainHostWindow::MainHostWindow()
    : juce::DocumentWindow (getTitleWithVersion(), juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons, false)
{
    // Modal boxes further down are parented to the main window, and timers and MIDI
    // callbacks may look for it while those boxes run.
    mainWindowInstance = this;
    workspaceHost = this;

    setUsingNativeTitleBar (true);

    resolveMediaFolder();
    loadSettingsIntoGlobals();

    // The library of an earlier version moves from beside the program to the data folder, a
    // first start gets the empty one the installation supplies, and a restore cut short by a
    // kill or a power cut is finished or undone before the library it was replacing is opened;
    // while its undo waits, the library stays closed (the box of the recovery said why).
    if (settleLibraryLocation (this) && !openDatabase())
        dialogs().showMessageBox (Dialogs::Icon::info, "[#1020] Kestrune Setlist error", "Could not open database.",
                                  "OK", this);

    initialiseAudioDevice();

    setResizable (true, false);
    setResizeLimits (500, 400, 10000, 10000);
    centreWithSize (900, 700);
    setTitleBarHeight (20);

    contentPanel = new VertPanel (deviceManager);
    setContentOwned (contentPanel, false);

    restoreWindowStateFromString (userSettings().getValue ("mainWindowPos", {}));

    // The native window is made once, here, at its final bounds. Made earlier, every change of
    // title bar or resizability would replace it, and each replacement shows up as a small
    // window that flashes. Boxes shown before this point are centred on the screen.
    addToDesktop();
    setVisible (true);
    toFront (true);
    // Let the window paint before the long steps that follow.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    InternalPluginFormat().getAllTypes (internalTypes);

    knownPluginList.addChangeListener (this);

    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());
    // Key listeners are asked last-added first: the remote control's keys come before the
    // commands' keys, so that a key the performer taught (say "s") starts and stops playback
    // instead of running the command that has it by default.
    addKeyListener (this);

    initGraph();

    remote = std::make_unique<MainWindowRemote> (*this);
    startTimer (RemoteControl::tickMs);

    registerMidiInputCallbacks();

    setMenuBar (this);
    if (commandManager != nullptr)
        setApplicationCommandManagerToWatch (commandManager);

    warnIfTrackLibraryEmpty();

    appInitialised = true;
    menuItemsChanged();

    switchView (lightShowListView, -1);

    openLightingWindowPending = true;

    openMidiOutputs();

    // From here on the show keeps its own time, whatever the window is doing.
    if (auto* editor = showEditor())
        editor->engine.startClock();

    showTip ("newIn19",
             "What's new in the 1.9 release:\n\n* Grid Mode layout for shows (for random access to songs).\n* Songs "
             "can be coloured in show tab.\n* Backup & restore feature.\n* "
             "Improved performance when editing lightshows.\n* Multiple selection of tracks, for quick show creation.",
             this);
}

MainHostWindow::~MainHostWindow()
{
    appQuitting = true;
    stopTimer();
    if (auto* editor = showEditor())
        editor->engine.stopClock();
    stopMidiOutputSending();

    // A quit that came from the system rather than the close button still has its content:
    // the players must leave the device manager while it exists.
    deleteContent();

    closeDatabase();

    auto& settings = userSettings();
    settings.setValue ("mainWindowPos", getWindowStateAsString());
    settings.saveIfNeeded();

    removeMidiInputCallbacks();

    setMenuBar (nullptr);
    removeKeyListener (this);
    if (commandManager != nullptr)
    {
        removeKeyListener (commandManager->getKeyMappings());
        if (commandManager->getFirstCommandTarget (0) == this)
            commandManager->setFirstCommandTarget (nullptr);
    }
    knownPluginList.removeChangeListener (this);

    if (mainWindowInstance == this)
        mainWindowInstance = nullptr;
    if (workspaceHost == this)
        workspaceHost = nullptr;
}

void MainHostWindow::initialiseAudioDevice()
{
    auto savedState = juce::parseXML (userSettings().getValue ("audioDeviceState", {}));

    deviceManager.initialise (256, 256, savedState.get(), true, {}, nullptr);

    if (savedState == nullptr || !savedState->getTagName().equalsIgnoreCase ("DEVICESETUP"))
    {
        // Without saved preferences the default output runs without an audio input.
        auto setup = deviceManager.getAudioDeviceSetup();
        setup.inputDeviceName = {};
        deviceManager.setAudioDeviceSetup (setup, true);
    }
}

void MainHostWindow::registerMidiInputCallbacks()
{
    remote->openMidiInputs (deviceManager, *this);
}

void MainHostWindow::removeMidiInputCallbacks()
{
    if (remote != nullptr)
        remote->closeMidiInputs();
}

void MainHostWindow::deleteContent()
{
    if (contentPanel == nullptr)
        return;

    contentPanel = nullptr;
    clearContentComponent();
}

void MainHostWindow::closeButtonPressed()
{
    // The import's loop is below this call on the stack, with views that the quit deletes.
    if (endImportBeforeQuit())
        return;

    appQuitting = true;
    deleteContent();

    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
