#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A text button with an optional icon at its left end, drawn through the current look and
// feel. Message thread only.
class LuxanButton : public juce::TextButton
{
public:
    LuxanButton (const juce::String& buttonText, const juce::String& iconFileName = {},
                 const juce::String& tooltip = {});
    ~LuxanButton() override;

    // Takes the compiled-in image of that file name as the icon; a name that is not found
    // leaves the icon as it was. Does not repaint.
    void setIcon (const juce::String& iconFileName);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::unique_ptr<juce::Drawable> icon;
    float iconInset = 2.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuxanButton)
};
