#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class DisplayEventWake;
class MainHostWindow;
class MessageThreadStallLog;
class ProgramLog;
class QuitSignals;
class SingleInstance;

// The application object. Runs on the message thread.
class PluginHostApp final : public juce::JUCEApplication
{
public:
    PluginHostApp();
    ~PluginHostApp() override;

    const juce::String getApplicationName() override { return "Kestrune Setlist"; }
    const juce::String getApplicationVersion() override { return "1.9.5"; }
    // The framework's single-instance lock is one for the whole machine, whoever runs the
    // program; the program takes one of its own per user instead (initialiseApp).
    bool moreThanOneInstanceAllowed() override { return true; }

    // The start: takes the user's single-instance lock, then the framework's start. A second
    // start that finds the lock held asks the running program to show its window, and ends.
    bool initialiseApp() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    // A second launch: its command line is not used; the main window comes to the front.
    void anotherInstanceStarted (const juce::String&) override;

private:
    void showSplash();
    // A quit signal: the close button's way out once the window is up, before that the end of
    // the start at its next step.
    void quitOnSignal();

    // Set by initialiseApp, which only the program itself runs (not a test that runs the
    // application object in its own process). Declared first, so that the lock goes last:
    // after the window, and with it the library, is gone.
    std::unique_ptr<SingleInstance> singleInstance;
    // The real program's log, which the framework's and libraries' lines go to: it goes after
    // the window and its audio device have said their last.
    std::unique_ptr<ProgramLog> programLog;
    std::unique_ptr<QuitSignals> quitSignals;
    // Only while KE_MESSAGE_STALL_LOG names a file: the benchmarks' record of message-thread stalls.
    std::unique_ptr<MessageThreadStallLog> stallLog;

    // Declared before the window so that it goes after it: the window's last events still count.
    std::unique_ptr<DisplayEventWake> displayEventWake;
    std::unique_ptr<MainHostWindow> mainWindow;
};

extern juce::ApplicationCommandManager* commandManager;
