#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A multi-line text field to put inside a box as a custom component; the owner sizes it and
// reads the text back from `editor`. Message thread only.
class TextBlockEditor final : public juce::Component
{
public:
    explicit TextBlockEditor (const juce::String& text);

    void resized() override;

    std::unique_ptr<juce::TextEditor> editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextBlockEditor)
};
