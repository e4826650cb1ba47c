/*
 * Draws the stop-confirmation box: the box's colour, a bevel one pixel in from each edge, and a
 * centred large label that the box owns as a child.
 */
#include "workspace/songeditor/StopConfirm.h"

#include "look/Palette.h"
#include "settings/Settings.h"

StopConfirm::StopConfirm (const juce::String& message)
    : ColouredBox (guiColour), label (new juce::Label ("Lbl", message))
{
    label->setFont (arialFont (largeFontSize));
    label->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void StopConfirm::paint (juce::Graphics& g)
{
    g.fillAll (colour);
    juce::LookAndFeel_V2::drawBevel (g, 1, 1, getWidth() - 2, getHeight() - 2, 2, juce::Colours::black,
                                     juce::Colours::white, false);
}

void StopConfirm::resized()
{
    // The label is inset 10 pixels on each side, so a box 200 by 80 gives it 180 by 60.
    label->setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}
