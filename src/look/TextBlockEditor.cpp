/*
 * Wraps a word-wrapping text editor that fills the component and starts with the given text.
 */
#include "TextBlockEditor.h"

#include "settings/Settings.h"

TextBlockEditor::TextBlockEditor (const juce::String& text) : editor (std::make_unique<juce::TextEditor>())
{
    editor->setMultiLine (true, true);
    editor->setReturnKeyStartsNewLine (true);
    // The size is kept between 0.1 and 10000, so a zero or negative setting still gives a usable
    // font.
    editor->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(),
                                 juce::jlimit (0.1f, 10000.0f, defaultFontSize), juce::Font::plain));
    editor->setText (text, true);
    addAndMakeVisible (editor.get());
}

void TextBlockEditor::resized()
{
    editor->setBounds (getLocalBounds());
}
