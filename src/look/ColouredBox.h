#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component filled with one colour: the base of nearly every panel. It owns its children
// and deletes them when it goes, so panels built on it add children as plain pointers and
// never delete them themselves. Message thread only.
class ColouredBox : public juce::Component
{
public:
    explicit ColouredBox (juce::Colour colour);
    ~ColouredBox() override;

    void paint (juce::Graphics&) override;

    // Owners assign it (usually from the palette when the look and feel changes) and repaint.
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColouredBox)
};
