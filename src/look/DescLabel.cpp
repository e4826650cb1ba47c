/*
 * Sets up a read-only, word-wrapping text box with scrollbars, no caret and no border, and turns a
 * double-click into a change message.
 */
#include "DescLabel.h"

#include "Palette.h"
#include "settings/Settings.h"

DescLabel::DescLabel()
{
    setFont (arialFont (defaultFontSize));
    setReadOnly (true);
    setCaretVisible (false);
    setScrollbarsShown (true);
    setMultiLine (true, true);
    setColour (juce::TextEditor::backgroundColourId, guiShadeDark);
    setBorder (juce::BorderSize<int> (0));
    setScrollBarThickness (16);
}

void DescLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void DescLabel::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    // Read again so that a palette loaded before the look and feel changes reaches the box.
    setColour (juce::TextEditor::backgroundColourId, guiShadeDark);
}
