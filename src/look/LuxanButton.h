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

    // The tooltip it was given; when it has none and its label does not read whole (its icon
    // is then shown alone, or as much of the label as fits), the label.
    juce::String getTooltip() override;

    // The label as it is drawn at the button's present size; none when it does not read whole
    // there. In a toolbar it is drawn no larger than the row's text size.
    std::optional<juce::GlyphArrangement> labelLayout() const;

    // The largest text size with which the label reads whole at the button's present size,
    // whatever its row; none when it does not read whole there.
    std::optional<float> largestLabelHeight() const;

    std::unique_ptr<juce::Drawable> icon;
    float iconInset = 2.0f;

private:
    juce::Font buttonFont() const;
    juce::Rectangle<int> usualArea (const juce::Font&) const;
    juce::Rectangle<int> innerArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuxanButton)
};
