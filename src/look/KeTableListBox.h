#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Implemented by the panels that own a KeTableListBox; the table itself never calls it.
class KeTableListBoxListener
{
public:
    virtual ~KeTableListBoxListener() = default;
    virtual void keTableListBoxEvent (int row) = 0;
};

// The table of the MIDI message and MIDI chunk lists: a thin outline, an 18-pixel header, and
// a wheel that scrolls nothing behind it. Message thread only.
class KeTableListBox : public juce::TableListBox
{
public:
    KeTableListBox (const juce::String& componentName, juce::TableListBoxModel* model);

    // A wheel event that reaches the table component itself stops here.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    KeTableListBoxListener* listener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeTableListBox)
};
