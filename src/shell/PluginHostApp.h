#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class DisplayEventWake;
class MainHostWindow;

// The application object. Runs on the message thread.
class PluginHostApp final : public juce::JUCEApplication
{
public:
    PluginHostApp();
    ~PluginHostApp() override;

    const juce::String getApplicationName() override { return "Kestrune Setlist"; }
    const juce::String getApplicationVersion() override { return "1.9.5"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    // A second launch hands over its command line, which the program does not use.
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void showSplash();

    // Declared before the window so that it goes after it: the window's last events still count.
    std::unique_ptr<DisplayEventWake> displayEventWake;
    std::unique_ptr<MainHostWindow> mainWindow;
};

extern juce::ApplicationCommandManager* commandManager;
