// The main window's remote control: its timer, keys and MIDI input, and the "Remote Control"
// window in which actions learn their notes, controllers and keys.
#include "MainHostWindow.h"

#include "MainWindowRemote.h"
#include "MidiLearnPanel.h"
#include "settings/AppState.h"

void MainHostWindow::showRemoteControlWindow()
{
    // The hand-off lock keeps the MIDI thread out of a panel while it is swapped or deleted.
    auto takeActivePanel = []
    {
        const juce::ScopedLock sl (midiLearnLock);
        return std::unique_ptr<MidiLearnPanel> (std::exchange (midiLearnActive, nullptr));
    };

    takeActivePanel().reset();

    auto* panel = new MidiLearnPanel();
    {
        const juce::ScopedLock sl (midiLearnLock);
        midiLearnActive = panel;
    }

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Remote Control";
    options.dialogBackgroundColour = juce::Colour (0xff808080);
    options.content.setNonOwned (panel);
    options.componentToCentreAround = getTopLevelComponent();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.runModal();

    // Cleared before the panel goes, under the lock: a hand-off running now finishes first.
    takeActivePanel().reset();
}

bool MainHostWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return remote != nullptr && remote->control.keyPressed (key);
}

void MainHostWindow::timerCallback()
{
    if (appQuitting)
        return;

    if (openLightingWindowPending)
    {
        openLightingWindowPending = false;
        // Never over the show: without room beside the window, View > Lighting design opens it.
        toggleLightingEditorWindow (true);
    }

    if (remote != nullptr)
        remote->control.tick();
}

void MainHostWindow::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const bool taught = handOffToMidiLearn (message);
    RemoteControl::handleMidiMessage (message, taught);
}
