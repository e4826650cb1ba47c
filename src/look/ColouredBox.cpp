/*
 * Paints itself in one colour and deletes all its children when destroyed.
 */
#include "ColouredBox.h"

ColouredBox::ColouredBox (juce::Colour c) : colour (c)
{
    setName ("ColouredBox");
}

ColouredBox::~ColouredBox()
{
    deleteAllChildren();
}

void ColouredBox::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}
