#pragma once

#include "ScriptedDialogs.h"
#include "TestLibrary.h"
#include "Waiting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class MainHostWindow;
class PluginHostApp;
class VertPanel;

// Drives the real program's main window inside a test process (on the display the test
// command starts): the application object starts as the program does, over a temporary
// machine with its own library, media folder and settings, the bundled stand-in lighting
// controller, and no audio device unless the test asks for JACK's dummy device (which the test
// command runs: KE_JACK_RUNNING). Every box goes to the scripted dialogs. Tests that ask for it
// belong in suites named "...OnJack", which take turns on the device.
//
// One driver per test, and one test per process: the program's singletons and process-wide
// pointers are never reset. Everything runs on the test's thread, which is the message thread.
class WindowDriver
{
public:
    enum class Audio
    {
        none,
        jack
    };
    explicit WindowDriver (Audio audio = Audio::none);
    ~WindowDriver();

    // Fills the library with the generated tracks, light shows and show. Call before start();
    // without it the window opens on an empty library.
    const TestLibrary& generateLibrary();
    const TestLibrary& library() const { return *generated; }

    // Builds the main window as the program's start-up does; returns once it is up, the
    // lighting controller's window has opened by itself where it has room beside the main window
    // (or stayed closed), and the main window is in front again.
    // Settings written before it (userSettings()) are what the program finds.
    void start();

    // Ends the program as its quit does: the settings files close and the window goes. The
    // driver cannot start it again.
    void stop();

    MainHostWindow& window() const;
    VertPanel& content() const;
    ScriptedDialogs& dialogs() { return scripted; }

    // Invokes a command as its menu item or key would; false when no target performs it.
    bool invokeCommand (juce::CommandID);

    // A key pressed and released through the window's peer, as the display delivers it.
    void pressKey (const juce::KeyPress&);

    // Mouse clicks and drags at points of a component (where it is when the gesture starts),
    // delivered through the peer that holds it. Each starts with the mouse moving to the first
    // point.
    void click (juce::Component&, juce::Point<int> position, juce::ModifierKeys modifiers = {});
    void doubleClick (juce::Component&, juce::Point<int> position);
    void drag (juce::Component&, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys modifiers = {},
               int steps = 8);

    // The two halves of a click, for what happens while a button is held: the mouse moves to
    // the point and presses the buttons given, and later lets go of them there.
    void press (juce::Component&, juce::Point<int> position,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void release (juce::Component&, juce::Point<int> position);

    // Runs the message loop until the condition holds; false when `timeoutMs` passed first.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = waitLimitMs);

    // Runs the message loop for a while.
    void pump (int milliseconds = 50);

    // Draws the component now, as its next repaint would, for what the program places only as
    // it draws; the display need not have shown it.
    void drawNow (juce::Component&);

    // A picture of the component as drawn now, saved as "<test name>-<name>.png" in
    // KE_SCREENSHOT_DIR when that is set, else in the test's temporary folder. Returns the file.
    juce::File snapshot (juce::Component&, const juce::String& name);
    // The image, saved and named as snapshot() does.
    juce::File saveSnapshot (const juce::Image&, const juce::String& name);

    // What the display itself shows of the screen's area (windows the program does not draw
    // itself, such as a plug-in's editor, included), saved and named as snapshot() does.
    juce::File snapshotOfScreen (juce::Rectangle<int> area, const juce::String& name);

    // An exported function of the stand-in lighting controller that the program loaded, or null.
    static void* standInFunction (const char* name);

    // The folders that stand in for the executable's, the library's and the media folder.
    juce::File executableFolder() const { return root.getChildFile ("bin"); }
    juce::File libraryFolder() const { return root.getChildFile ("Library"); }
    juce::File mediaFolder() const { return root.getChildFile ("Media Files"); }
    juce::File libraryFile() const { return libraryFolder().getChildFile ("Kestrune.db"); }

private:
    static juce::Point<float> toPeer (juce::Component&, juce::Point<int> position);
    void beginGesture();
    void mouseEvent (juce::Component&, juce::Point<float> inPeer, juce::ModifierKeys buttons);

    juce::File root;
    juce::ScopedJuceInitialiser_GUI gui;
    ScriptedDialogs scripted;
    std::optional<TestLibrary> generated;
    std::unique_ptr<PluginHostApp> app;
    juce::int64 eventTime = 0;
};
