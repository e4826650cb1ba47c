#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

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

    // The tooltip it was given; when it has none and its label does not fit beside its icon,
    // which is then shown alone, the label.
    juce::String getTooltip() override;

    // The label as it is drawn at the button's present size; none when it does not read whole
    // there.
    std::optional<juce::GlyphArrangement> labelLayout() const;

    std::unique_ptr<juce::Drawable> icon;
    float iconInset = 2.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuxanButton)
};
