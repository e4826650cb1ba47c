#include "WindowDriver.h"

#include "DisplayQuery.h"
#include "TestFiles.h"
#include "datastore/KeDatabase.h"
#include "engine/PluginWindow.h"
#include "platform/PlatformPaths.h"
#include "platform/Registry.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"
#include "shell/MainHostWindow.h"
#include "shell/PluginHostApp.h"
#include "shell/VertPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

namespace
{
juce::String currentTestName()
{
    auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return info != nullptr ? juce::String (info->test_suite_name()) + "." + info->name() : juce::String ("test");
}

juce::JUCEApplicationBase* createApplication()
{
    return new PluginHostApp();
}
} // namespace

WindowDriver::WindowDriver (Audio audio) : root (makeTemporaryFolder ("kestrune-window"))
{
    executableFolder().createDirectory();
    libraryFolder().createDirectory();
    mediaFolder().createDirectory();
    PlatformPaths::overrideExecutableFolder (executableFolder());
    PlatformPaths::overrideLibraryFolder (libraryFolder());
    writeFreshLibrary (libraryFile());

    // The bundled controller, registered as the test command registers it beside the program;
    // its call log stays in this test's folder.
    auto registry = root.getChildFile ("registry.conf");
    registry.replaceWithText ("HKEY_LOCAL_MACHINE\\SOFTWARE\\quarnet\\Kestrune Active\\InstallDir=" KE_STANDIN_FOLDER
                              "/Kestrune Active\n"
                              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tolvek\\LUXAN\\InstallDir=" KE_STANDIN_FOLDER "/LUXAN\n");
    Registry::overrideFile (registry);
    setenv ("KE_STANDIN_LOG", root.getChildFile ("standin.log").getFullPathName().toRawUTF8(), 1);

    createAppProperties();
    auto& settings = userSettings();
    settings.setValue ("mediaFolder", mediaFolder().getFullPathName());
    // Seen already: the start-up tip would otherwise be the first box of every test.
    settings.setValue ("newIn19Tip", true);

    if (audio == Audio::jack && std::getenv ("KE_JACK_RUNNING") != nullptr)
    {
        settings.setValue ("audioDeviceState", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                                               "audioInputDeviceName=\"\"/>");
    }
    else
    {
        // Chosen devices with empty names: the window runs without an audio device, whatever
        // the machine has. Nor does the device scan reach the test command's JACK server: a client
        // opened and closed there by every window test would load the server the playing tests
        // need, and under load such a close can hang inside the JACK library.
        setenv ("JACK_DEFAULT_SERVER", "kestrune-window-tests-without-audio", 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        settings.setValue ("audioDeviceState", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" "
                                               "audioInputDeviceName=\"\"/>");
    }
}

WindowDriver::~WindowDriver()
{
    stop();
    juce::JUCEApplicationBase::createInstance = nullptr;

    Registry::overrideFile ({});
    PlatformPaths::clearOverrides();
    root.deleteRecursively();
}

const TestLibrary& WindowDriver::generateLibrary()
{
    registerAudioFormats (audioFormatManager);
    mediaFolderPath = mediaFolder().getFullPathName() + "/";

    auto* database = KeDatabase::getInstance();
    EXPECT_TRUE (database->open (libraryFile().getFullPathName()));
    generated = TestLibrary::generate (root.getChildFile ("Sources"));
    database->close();
    return *generated;
}

void WindowDriver::start()
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    app.reset (static_cast<PluginHostApp*> (juce::JUCEApplicationBase::createInstance()));
    app->initialise ({});
    ASSERT_NE (mainWindowInstance, nullptr);
    pump();

    // Start-up ends with the timer's first tick opening the lighting controller's window where
    // there is room for it, which then holds the keyboard: the user goes back to the main
    // window, as the tests do here.
    EXPECT_TRUE (pumpUntil ([this] { return !window().isLightingWindowPending(); }));
    window().toFront (true);
    pump();
}

void WindowDriver::stop()
{
    // The program's own end: the settings files close, then the window goes with the
    // application object.
    if (app != nullptr)
    {
        app->shutdown();
        app = nullptr;
    }
}

MainHostWindow& WindowDriver::window() const
{
    jassert (mainWindowInstance != nullptr);
    return *mainWindowInstance;
}

VertPanel& WindowDriver::content() const
{
    return *window().getContentPanel();
}

bool WindowDriver::invokeCommand (juce::CommandID command)
{
    return commandManager != nullptr && commandManager->invokeDirectly (command, false);
}

void WindowDriver::pressKey (const juce::KeyPress& key)
{
    auto* peer = window().getPeer();
    ASSERT_NE (peer, nullptr);
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    peer->handleKeyUpOrDown (true);
    peer->handleKeyPress (key);
    peer->handleKeyUpOrDown (false);
    juce::ModifierKeys::currentModifiers = {};
}

juce::Point<float> WindowDriver::toPeer (juce::Component& component, juce::Point<int> position)
{
    auto* peer = component.getPeer();
    EXPECT_NE (peer, nullptr) << "the component is not on the screen";
    return peer != nullptr ? peer->getComponent().getLocalPoint (&component, position).toFloat() : position.toFloat();
}

void WindowDriver::mouseEvent (juce::Component& component, juce::Point<float> inPeer, juce::ModifierKeys buttons)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;

    const bool pressing =
        buttons.isAnyMouseButtonDown() && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    juce::ModifierKeys::currentModifiers = buttons;
    // The hand moves on 20 ms after each event, however long the program took over the last.
    eventTime += 20;
    juce::Component::SafePointer<juce::Component> target (&component);
    auto* targetWindow = component.getTopLevelComponent();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            eventTime);

    // The display delivers a press to the window it shows on top at that point. Where another
    // window of the program covers the target, the press never reaches it: say so, rather than
    // let the test fail later for a reason nobody can see.
    if (pressing && target != nullptr)
    {
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        if (under == nullptr || under->getTopLevelComponent() != targetWindow)
            ADD_FAILURE() << "a press at " << peer->localToGlobal (inPeer).toString() << " on '"
                          << targetWindow->getName() << "' reached "
                          << (under != nullptr ? "'" + under->getTopLevelComponent()->getName() + "'"
                                               : juce::String ("no window"));
    }
}

void WindowDriver::beginGesture()
{
    // A display stamps each event with the time the hand made it, not the time the program
    // gets to it: a program busy between the two halves of a double click still sees them
    // 40 ms apart. A new gesture starts now, and a second after the last one, so that it is
    // never taken for the second click of the one before.
    eventTime = juce::jmax (eventTime + 1000, juce::Time::currentTimeMillis());
}

void WindowDriver::click (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers)
{
    const auto at = toPeer (component, position);
    const auto down = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    beginGesture();
    mouseEvent (component, at, modifiers);
    mouseEvent (component, at, down);
    mouseEvent (component, at, modifiers);
}

void WindowDriver::doubleClick (juce::Component& component, juce::Point<int> position)
{
    const auto at = toPeer (component, position);
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    beginGesture();
    mouseEvent (component, at, {});
    for (int i = 0; i < 2; ++i)
    {
        mouseEvent (component, at, down);
        mouseEvent (component, at, {});
    }
}

void WindowDriver::drag (juce::Component& component, juce::Point<int> from, juce::Point<int> to,
                         juce::ModifierKeys modifiers, int steps)
{
    // Both ends are fixed on the screen where the drag starts: the component may move under
    // the mouse as it is dragged.
    const auto start = toPeer (component, from);
    const auto end = toPeer (component, to);
    const auto down = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    beginGesture();
    mouseEvent (component, start, modifiers);
    mouseEvent (component, start, down);
    for (int i = 1; i <= steps; ++i)
        mouseEvent (component, start + (end - start) * (float)i / (float)steps, down);
    mouseEvent (component, end, modifiers);
}

void WindowDriver::press (juce::Component& component, juce::Point<int> position, juce::ModifierKeys buttons)
{
    const auto at = toPeer (component, position);
    beginGesture();
    mouseEvent (component, at, {});
    mouseEvent (component, at, buttons);
}

void WindowDriver::release (juce::Component& component, juce::Point<int> position)
{
    // The button was held for as long as the test waited.
    eventTime = juce::jmax (eventTime, juce::Time::currentTimeMillis());
    mouseEvent (component, toPeer (component, position), {});
}

bool WindowDriver::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return ::pumpUntil (condition, timeoutMs);
}

void WindowDriver::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void WindowDriver::drawNow (juce::Component& component)
{
    component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

namespace
{
juce::File snapshotFile (const juce::File& root, const juce::String& name)
{
    const auto screenshotDir = juce::SystemStats::getEnvironmentVariable ("KE_SCREENSHOT_DIR", {});
    auto folder = screenshotDir.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (screenshotDir)
                                             : root.getChildFile ("snapshots");
    folder.createDirectory();

    auto file = folder.getChildFile (currentTestName() + "-" + name + ".png");
    file.deleteFile();
    return file;
}

void writePng (const juce::Image& image, const juce::File& file)
{
    juce::PNGImageFormat png;
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk() && png.writeImageToStream (image, stream)) << file.getFullPathName();
}
} // namespace

juce::File WindowDriver::snapshotOfScreen (juce::Rectangle<int> area, const juce::String& name)
{
    const auto pixels = screenPixels (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    EXPECT_FALSE (pixels.empty()) << "the display did not give its pixels";
    if (pixels.empty())
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[(size_t)(y * area.getWidth() + x)]));
    return saveSnapshot (image, name);
}

void* WindowDriver::standInFunction (const char* name)
{
    struct Search
    {
        std::string path;
    } search;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data)
        {
            const std::string path (info->dlpi_name != nullptr ? info->dlpi_name : "");
            if (path.size() > 18 && path.compare (path.size() - 18, 18, "Kestrune Active.so") == 0)
                static_cast<Search*> (data)->path = path;
            return 0;
        },
        &search);
    if (search.path.empty())
        return nullptr;

    auto* module = dlopen (search.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return nullptr;
    auto* function = dlsym (module, name);
    dlclose (module);
    return function;
}

juce::File WindowDriver::snapshot (juce::Component& component, const juce::String& name)
{
    return saveSnapshot (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name);
}

juce::File WindowDriver::saveSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFile (root, name);
    writePng (image, file);
    return file;
}
