#pragma once

#include "platform/MidiPorts.h"
#include "workspace/remote/RemoteControl.h"

#include <memory>
#include <vector>

class MainHostWindow;
class RightPanel;

// The main window's remote control: the rules wired to the real players, views and timeline,
// and the MIDI inputs whose messages reach the window. Message thread, except that the inputs
// deliver on their own threads.
class MainWindowRemote final : public RemoteControl::Host,
                               private juce::ChangeListener,
                               private juce::FocusChangeListener,
                               private juce::KeyListener
{
public:
    explicit MainWindowRemote (MainHostWindow&);
    ~MainWindowRemote() override;

    RemoteControl control{*this};

    // Opens every MIDI input the device manager has enabled, in the system's order, with the
    // window as their callback. From then on each of those inputs is open exactly while the
    // device manager has it enabled: one switched off in the preferences stops at once, and
    // starts again when switched back on. Closing stops them all and stops following.
    void openMidiInputs (juce::AudioDeviceManager&, juce::MidiInputCallback&);
    void closeMidiInputs();

    bool isMainPlayerPlaying() override;
    bool isMainPlaying() override;
    void startBoth (double fadeSeconds) override;
    void stopBoth (double fadeSeconds) override;
    void setPositionOfBoth (double seconds) override;
    void toggleLoopOfBoth() override;
    bool isSongEditorVisible() override;
    bool isSetPlayerVisible() override;
    void tapTempo() override;
    void selectNextSong (bool cue, bool playImmediately) override;
    void selectPreviousSong (bool cue, bool playImmediately) override;
    bool isStopConfirmShown() override;
    void showStopConfirm (const juce::String& message) override;
    void hideStopConfirm() override;
    bool isBoxUp() override;

private:
    // A right-hand view that exists and is the one shown.
    bool isShown (juce::Component* RightPanel::*view) const;

    // The device manager changed: opens and closes the inputs to match what it has enabled.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void followEnabledInputs();

    // A component of the window that has the keyboard hears its own keys before the window
    // does (a button takes Return as a click, a tree the arrows): the learned keys are heard
    // there first, so that they act wherever the keyboard is.
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    juce::Component::SafePointer<juce::Component> keyboardHolder;

    MainHostWindow& window;
    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::MidiInputCallback* inputCallback = nullptr;
    juce::StringArray startupInputs; // the inputs enabled when the window opened them
    std::vector<std::unique_ptr<MidiInputPort>> midiInputs;
};
