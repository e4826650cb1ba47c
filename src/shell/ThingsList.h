#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One remote-control action as the learn window lists it: its label and the prefix of its
// settings ("Ch", "Cc", "Note", "Key" and the key's "KeyModifiers").
struct RemoteThing
{
    juce::String label;
    juce::String prefix;
};

// The list of remote-control actions in the "Remote Control" window, with their assignments as
// the settings hold them. Message thread, except storeMidi, which learning calls on the MIDI
// input thread (the settings store serialises its own writes).
class ThingsList final : public juce::ListBox, public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    // Who hears of every change of the selection: the learn panel, which keeps a copy of it for
    // the MIDI input thread. An interface, so that the list needs nothing of the panel that
    // owns it.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void selectionChanged() = 0;
    };

    explicit ThingsList (Owner& owner);

    void addThing (const juce::String& label, const juce::String& prefix);

    // The actions of the selected rows, in row order.
    std::vector<const RemoteThing*> getSelectedThings() const;

    // The assignment as text: "", "CC 64 (ch1)", "Note 36 (ch10) | F1", "ctrl + Z"...
    static juce::String describeThing (const RemoteThing&);

    // Writes the action's channel, controller and note (each taken as a signed 8-bit number).
    static bool storeMidi (const RemoteThing&, int channel, int controller, int note);

    // Writes -1 to the action's channel, controller, note and key (and no modifiers).
    static void clearThing (const RemoteThing&);

    void paint (juce::Graphics&) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // Every key goes on to the panel, which learns it: a page-turner pedal sends PageDown or an
    // arrow, which the list would otherwise take to move its selection.
    bool keyPressed (const juce::KeyPress&) override;

    const std::vector<RemoteThing>& getThings() const noexcept { return things; }

private:
    Owner& owner;
    std::vector<RemoteThing> things;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThingsList)
};
