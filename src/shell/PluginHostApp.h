#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class DisplayEventWake;
class InstanceSignal;
class MainHostWindow;
class MessageThreadStallLog;
class ProgramLog;

// The application object. Runs on the message thread.
class PluginHostApp final : public juce::JUCEApplication
{
public:
    PluginHostApp();
    ~PluginHostApp() override;

    const juce::String getApplicationName() override { return "Kestrune Setlist"; }
    const juce::String getApplicationVersion() override { return "1.9.5"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    // The framework's start, which takes the single-instance lock before `initialise`. A second
    // start that finds it held asks the running program to show its window, and ends.
    bool initialiseApp() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    // A second launch: its command line is not used; the main window comes to the front.
    void anotherInstanceStarted (const juce::String&) override;

private:
    void showSplash();

    // The real program's log, which the framework's and libraries' lines go to; declared first so
    // that it goes last, after the window and its audio device have said their last.
    std::unique_ptr<ProgramLog> programLog;
    // Set by initialiseApp: the program itself started, holding the single-instance lock, and
    // not a test that runs the application object in its own process.
    bool startedAsProgram = false;
    bool initialiseRan = false;
    std::unique_ptr<InstanceSignal> anotherStart;
    // Only while KE_MESSAGE_STALL_LOG names a file: the benchmarks' record of message-thread stalls.
    std::unique_ptr<MessageThreadStallLog> stallLog;

    // Declared before the window so that it goes after it: the window's last events still count.
    std::unique_ptr<DisplayEventWake> displayEventWake;
    std::unique_ptr<MainHostWindow> mainWindow;
};

extern juce::ApplicationCommandManager* commandManager;
