/*
 * Lists the remote-control actions and learns an assignment for the selected ones, either from a
 * key press on the message thread or from MIDI handed over by the input thread. A key press writes
 * its key code and modifiers straight into the user settings. MIDI goes through
 * handOffToMidiLearn, which finds the open panel under midiLearnLock and learns against a copy of
 * the selection that selectionChanged keeps under selectionLock. Each path that stores or clears
 * an assignment sets `changed`, and the 250 ms timer then redraws the list on the message thread,
 * so the MIDI thread never touches a component.
 */
#include "MidiLearnPanel.h"

#include "look/Palette.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"
#include "workspace/remote/RemoteControl.h"

MidiLearnPanel* midiLearnActive = nullptr;
juce::CriticalSection midiLearnLock;

namespace
{
// Returns a centred, read-only label with white text; the constructor adds each one as a child and
// deleteAllChildren frees it.
juce::Label* makeLabel (const juce::String& text, juce::Font font)
{
    auto* label = new juce::Label ({}, text);
    label->setFont (font);
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}
} // namespace

MidiLearnPanel::MidiLearnPanel()
{
    thingsList = new ThingsList (*this);
    addAndMakeVisible (thingsList);

    clearButton = new juce::TextButton ("forgetBtn");
    clearButton->setButtonText ("Clear...");
    clearButton->addListener (this);
    addAndMakeVisible (clearButton);

    listeningLabel = makeLabel ("Listening for MIDI and key presses...", arialFont (18.0f).boldened());
    addAndMakeVisible (listeningLabel);

    instructionLabel = makeLabel ("Select one or more controls in the list, then transmit some MIDI or press a key.",
                                  arialFont (16.0f));
    addAndMakeVisible (instructionLabel);

    // Every child exists by now, so the resized() that setSize triggers can place them all.
    setSize (650, 500);
    addThings();
    thingsList->setMultipleSelectionEnabled (true);
    startTimer (250);
}

MidiLearnPanel::~MidiLearnPanel()
{
    // Cleared assignments stop acting from here on.
    reloadRemoteControlMap();
    // Frees the list, button and labels that the constructor created with new.
    deleteAllChildren();
    stopTimer();
}

void MidiLearnPanel::addThings()
{
    thingsList->addThing ("Show Library : Start/stop playback", "start");
    thingsList->addThing ("Show Library : Rewind to start", "rewind");
    thingsList->addThing ("Show Library : Previous song", "prev");
    thingsList->addThing ("Show Library : Next song", "next");
}

void MidiLearnPanel::paint (juce::Graphics& g)
{
    g.fillAll (guiShadeDark);
}

void MidiLearnPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The labels start at a margin of about 2.5% and span about 95% of the width: at the initial
    // 650 wide, left = roundToInt (16.38) = 16 and width = roundToInt (617.3) = 617.
    const int left = juce::roundToInt (w * 0.0252), width = juce::roundToInt (w * 0.9497);

    // The list leaves a 110-pixel column on the right for the Clear button, which is 80 wide and
    // sits 90 from the right edge.
    thingsList->setBounds (10, 80, w - 110, h - 90);
    clearButton->setBounds (w - 90, 88, 80, 48);
    listeningLabel->setBounds (left, 10, width, 24);
    instructionLabel->setBounds (left, 40, width, 24);
}

bool MidiLearnPanel::keyPressed (const juce::KeyPress& key)
{
    // ESC closes the window, and it reaches the panel before the window sees it: learned, it
    // would replace the selected actions' keys as the window closes.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
        return false;

    auto& settings = userSettings();
    // Each selected action stores the key under "<prefix>Key" and "<prefix>KeyModifiers"; with
    // nothing selected the key is still consumed but nothing is stored.
    for (auto* thing : thingsList->getSelectedThings())
    {
        settings.setValue (thing->prefix + "Key", key.getKeyCode());
        settings.setValue (thing->prefix + "KeyModifiers", RemoteControl::learnedModifiersOf (key));
        changed = true;
    }

    // Reloaded at once, so a learned key acts while the panel is still open.
    reloadRemoteControlMap();
    return true;
}

void MidiLearnPanel::buttonClicked (juce::Button* button)
{
    if (button != clearButton)
        return;

    const auto selected = thingsList->getSelectedThings();
    if (selected.empty())
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, {}, "Select something in the list first.", "OK", this);
        return;
    }

    if (!dialogs().showOkCancelBox (Dialogs::Icon::info, {}, "Really clear MIDI assignments for the selected controls?",
                                    "Yes", "No", this))
        return;

    for (auto* thing : selected)
        ThingsList::clearThing (*thing);
    // Lets the timer redraw the list with the cleared entries.
    changed = true;
}

void MidiLearnPanel::timerCallback()
{
    // exchange reads and clears the flag in one step, so a change flagged by the MIDI thread after
    // this point is picked up on the next tick.
    if (!changed.exchange (false))
        return;

    repaint();
    thingsList->updateContent();
    thingsList->repaint();
}

void MidiLearnPanel::selectionChanged()
{
    // The copy is built outside the lock so the MIDI thread waits only for the swap; `copy`, which
    // then holds the old selection, is destroyed after the lock is released.
    std::vector<RemoteThing> copy;
    for (auto* thing : thingsList->getSelectedThings())
        copy.push_back (*thing);

    const juce::ScopedLock sl (selectionLock);
    selectedCopy.swap (copy);
}

bool MidiLearnPanel::learnFromMidiMessage (const juce::MidiBuffer& buffer)
{
    // With no open panel this still reloads the map and returns false.
    const bool learned = midiLearnActive != nullptr && midiLearnActive->learnFrom (buffer);
    reloadRemoteControlMap();
    return learned;
}

bool MidiLearnPanel::learnFrom (const juce::MidiBuffer& buffer)
{
    std::vector<RemoteThing> selected;
    {
        // The lock is held only for the copy; learning then runs on it while the message thread
        // may swap in a new selection.
        const juce::ScopedLock sl (selectionLock);
        selected = selectedCopy;
    }

    bool learned = false;
    for (const auto& thing : selected)
    {
        // Every event is offered to every selected action: a note-on stores its note with
        // controller -1, a controller stores its number with note -1. isNoteOn (false) skips
        // note-ons of velocity zero.
        for (const auto metadata : buffer)
        {
            const auto message = metadata.getMessage();
            if (message.isNoteOn (false) &&
                ThingsList::storeMidi (thing, message.getChannel(), -1, message.getNoteNumber()))
                learned = true;
            else if (message.isController() &&
                     ThingsList::storeMidi (thing, message.getChannel(), message.getControllerNumber(), -1))
                learned = true;
        }
    }

    if (learned)
        changed = true;
    return learned;
}

bool handOffToMidiLearn (const juce::MidiMessage& message)
{
    // The lock stays held through the learning, so the panel cannot be cleared and deleted while
    // it learns.
    const juce::ScopedLock sl (midiLearnLock);
    if (midiLearnActive == nullptr)
        return false;

    juce::MidiBuffer buffer;
    // A one-event buffer at sample position 0 lets the same learning path serve a single message.
    buffer.addEvent (message, 0);
    return MidiLearnPanel::learnFromMidiMessage (buffer);
}
