/*
 * Gives the table a one-pixel outline and an 18-pixel header, and swallows wheel events that reach
 * it.
 */
#include "KeTableListBox.h"

KeTableListBox::KeTableListBox (const juce::String& componentName, juce::TableListBoxModel* model)
    : juce::TableListBox (componentName, model)
{
    setOutlineThickness (1);
    setHeaderHeight (18);
}

void KeTableListBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
