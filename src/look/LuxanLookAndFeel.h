#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one look and feel of the program: JUCE's dark scheme with the colour ids taken from the
// palette at construction, and buttons, tick boxes, knobs, tabs and property rows drawn in the
// program's own way. Fonts are built from the font sizes at the moment of drawing. Message
// thread only.
class LuxanLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LuxanLookAndFeel();
    ~LuxanLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    // The menu bar's colour under its titles.
    static juce::Colour menuBarColour (juce::MenuBarComponent&);

    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    // The height of the line the framework gives a dialog's field names.
    static constexpr float alertLabelLineHeight = 14.0f;
    juce::Font getAlertWindowFont() override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width,
                                         int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LuxanLookAndFeel)
};

// The look and feel in use; set and cleared only by installLookAndFeel.
extern LuxanLookAndFeel* currentLookAndFeel;

// The sphere colour of a tick box: more saturated, and contrasted when pressed or under the mouse.
juce::Colour createBaseColour (juce::Colour buttonColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown);

// Reads the colour scheme from the settings, rebuilds the palette and makes a new look and
// feel the default one.
void installLookAndFeel();
