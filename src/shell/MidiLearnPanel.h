#pragma once

#include "ThingsList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The content of the "Remote Control" window: the remote-control actions with their
// assignments, learned from the next MIDI note, controller or key while selected.
//
// Threads: learnFromMidiMessage runs on the MIDI input thread, under the hand-off lock that
// also guards `midiLearnActive`; everything else runs on the message thread. The MIDI thread
// reads a copy of the selection, never the list itself.
class MidiLearnPanel final : public juce::Component,
                             public juce::Timer,
                             public juce::Button::Listener,
                             public ThingsList::Owner
{
public:
    MidiLearnPanel();
    ~MidiLearnPanel() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    // Learns the buffer's note-ons and controllers into the selected actions of the panel in
    // `midiLearnActive`, then reloads the remote-control map. True when an action learned one.
    // MIDI input thread; the caller holds `midiLearnLock`.
    static bool learnFromMidiMessage (const juce::MidiBuffer&);

    void addThings();

    // The list tells the panel of every change of its selection (message thread).
    void selectionChanged() override;

    std::atomic<bool> changed{false};
    ThingsList* thingsList = nullptr;        // owned as a child
    juce::TextButton* clearButton = nullptr; // owned as a child
    juce::Label* listeningLabel = nullptr;   // owned as a child
    juce::Label* instructionLabel = nullptr; // owned as a child

private:
    bool learnFrom (const juce::MidiBuffer&);

    juce::CriticalSection selectionLock;
    std::vector<RemoteThing> selectedCopy; // guarded by selectionLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnPanel)
};

// The open learn panel, null while the "Remote Control" window is closed. The message thread
// sets and clears it under `midiLearnLock`; the MIDI input thread reads it and hands over to
// the panel under the same lock, so a panel is deleted only once no hand-off can reach it.
extern MidiLearnPanel* midiLearnActive;
extern juce::CriticalSection midiLearnLock;

// The MIDI input thread's hand-off: learns the message into the open panel, if any. True when
// a selected action learned it.
bool handOffToMidiLearn (const juce::MidiMessage&);
