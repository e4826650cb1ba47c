/*
 * Implements the application's look and feel: palette colours set once in the constructor, and
 * drawing overrides for buttons, tick boxes, menu bar titles, file chooser rows, tab text, rotary
 * knobs and property panels, with fonts mostly taken from arialFont at the palette's sizes. Button
 * labels go through ButtonLabel, the same layout LuxanButton uses, and fall back to fitted text
 * when no size reads whole. Menu titles and file rows first work out the colour that lies under
 * their text, then write in readableTextOn of it. installLookAndFeel loads the colour scheme
 * before building a new instance and replaces the global one held in currentLookAndFeel.
 */
#include "LuxanLookAndFeel.h"

#include "ButtonLabel.h"
#include "Palette.h"

#include "settings/Settings.h"
#include <juce_gui_extra/juce_gui_extra.h>

// The instance installLookAndFeel owns and replaces; null until it first runs.
LuxanLookAndFeel* currentLookAndFeel = nullptr;

namespace
{
// Scales the bottom of a button's gradient and how much of its distance from white a pressed
// button's channels keep.
constexpr float pressFactor = 0.7142857f;

// Clamps to 0..255 and truncates towards zero: 144.29 becomes 144, -3 becomes 0, 300 becomes 255.
juce::uint8 truncatedChannel (float value)
{
    return (juce::uint8)juce::jlimit (0.0f, 255.0f, value);
}

// Moves each colour channel towards 255, keeping pressFactor of its distance from white; alpha is
// kept. A channel of 100 is 155 from white, keeps 110.7 of it, and becomes 144.
juce::Colour lightenedForPress (juce::Colour c)
{
    auto lighten = [] (juce::uint8 channel)
    { return truncatedChannel (255.0f - (255.0f - (float)channel) * pressFactor); };
    return juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha());
}

// Multiplies each RGB channel by factor, clamped to a byte, and sets alpha outright: a channel of
// 200 at pressFactor gives 142.
juce::Colour scaledRgb (juce::Colour c, float factor, juce::uint8 alpha)
{
    return juce::Colour (truncatedChannel ((float)c.getRed() * factor), truncatedChannel ((float)c.getGreen() * factor),
                         truncatedChannel ((float)c.getBlue() * factor), alpha);
}
} // namespace

// The tick box sphere's colour: saturation raised by 1.3, then moved towards its contrasting
// colour by 0.2 when down or by 0.1 when highlighted; down wins when both hold.
juce::Colour createBaseColour (juce::Colour buttonColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown)
{
    const auto base = buttonColour.withMultipliedSaturation (1.3f);

    if (shouldDrawButtonAsDown)
        return base.contrasting (0.2f);

    if (shouldDrawButtonAsHighlighted)
        return base.contrasting (0.1f);

    return base;
}

// Palette values are read once here, so a changed scheme reaches these ids only through a new
// instance, as installLookAndFeel builds it.
LuxanLookAndFeel::LuxanLookAndFeel()
{
    using namespace juce;

    // An unselected button takes the complement at half alpha and half saturation; a selected one
    // takes it whole.
    setColour (TextButton::buttonColourId, complementColour.withMultipliedAlpha (0.5f).withMultipliedSaturation (0.5f));
    setColour (TextButton::textColourOffId, textColour);
    setColour (TextButton::textColourOnId, textColour);
    setColour (TextButton::buttonOnColourId, complementColour);
    setColour (AlertWindow::backgroundColourId, guiShadeDark);
    setColour (AlertWindow::textColourId, textColour);
    setColour (AlertWindow::outlineColourId, guiShadeLighter);
    setColour (Slider::textBoxBackgroundColourId, guiShadeDarker);
    setColour (Slider::backgroundColourId, guiShadeDark);
    setColour (Slider::thumbColourId, guiShadeLight);
    setColour (Slider::textBoxTextColourId, textColour);
    setColour (Label::textColourId, textColour);
    // Fully transparent, so labels show what lies behind them.
    setColour (Label::backgroundColourId, Colour (0x00000000));
    setColour (CaretComponent::caretColourId, textColour);
    setColour (TextEditor::backgroundColourId, guiShadeDarker);
    setColour (TextEditor::textColourId, textColour);
    setColour (TextEditor::highlightColourId, Colour (0x80808080));
    setColour (TextEditor::highlightedTextColourId, textColour);
    setColour (TextEditor::focusedOutlineColourId, guiShadeLighter);
    setColour (ToggleButton::textColourId, textColour);
    setColour (ComboBox::backgroundColourId, guiColour);
    setColour (ComboBox::textColourId, textColour);
    setColour (ComboBox::outlineColourId, guiShadeDarker);
    setColour (ComboBox::buttonColourId, guiShadeDarker);
    setColour (ComboBox::arrowColourId, guiShadeLighter);
    setColour (ScrollBar::thumbColourId, guiShadeLighter);
    setColour (ColourSelector::backgroundColourId, guiColour);
    setColour (TabbedComponent::backgroundColourId, guiShadeDarker);
    setColour (TabbedComponent::outlineColourId, guiShadeDark);
    setColour (Toolbar::backgroundColourId, guiShadeDark);
    setColour (Toolbar::labelTextColourId, textColour);
    setColour (TreeView::backgroundColourId, guiShadeDark);
    setColour (TreeView::linesColourId, textColour);
    setColour (ListBox::outlineColourId, guiShadeLighter);
    setColour (ListBox::backgroundColourId, guiShadeDark);
    // A file chooser's selected row, which the dark scheme fills near black: on this scheme's
    // list it hardly shows. It takes the trees' selection colour.
    setColour (DirectoryContentsDisplayComponent::highlightColourId, complementColour);
}

LuxanLookAndFeel::~LuxanLookAndFeel() = default;

// Draws a shadowed rounded outline inset one pixel, filled top to bottom with a gradient and
// stroked in darkened guiShadeDarker. Only the down, toggle and enabled states change it; the
// highlight flag does not.
void LuxanLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour, bool, bool shouldDrawButtonAsDown)
{
    using namespace juce;

    const float width = (float)button.getWidth();
    const float height = (float)button.getHeight();

    Path outline;
    // Clamped at zero so that a button under 2 pixels wide or high gets an empty rectangle, not a
    // negative one.
    outline.addRoundedRectangle (1.0f, 1.0f, jmax (0.0f, width - 2.0f), jmax (0.0f, height - 2.0f), 3.0f);
    DropShadow (Colour (0x20000000), 1, {0, 1}).drawForPath (g, outline);

    auto base = backgroundColour;

    // A pressed button is lightened unless it is toggled on; then its colour is left as it is.
    if (shouldDrawButtonAsDown && !button.getToggleState())
        base = lightenedForPress (base);

    const bool enabled = button.isEnabled();

    // Alpha is replaced, not multiplied: 0x33 is 51 of 255, a fifth.
    if (!enabled)
        base = base.withAlpha ((uint8)0x33);

    // Top at the base colour, bottom at its channels scaled by pressFactor with the same alpha: a
    // channel of 140 runs down to 100.
    g.setGradientFill (
        ColourGradient (base, 0.0f, 0.0f, scaledRgb (base, pressFactor, base.getAlpha()), 0.0f, height, false));
    g.fillPath (outline);

    // Half of guiShadeDarker's channels, opaque when enabled and at alpha 0x33 otherwise.
    g.setColour (scaledRgb (guiShadeDarker, 0.5f, enabled ? (uint8)0xff : (uint8)0x33));
    g.strokePath (outline, PathStrokeType (1.0f));
}

// One size for every text button; the height argument plays no part, which lets LuxanButton pass a
// fixed 36.
juce::Font LuxanLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return arialFont (smallFontSize);
}

// Lays the label out between the rounded ends with no icon room; when ButtonLabel finds no size
// that reads whole, it is squeezed into that room on up to two lines. The highlight and down flags
// do not change the text.
void LuxanLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    using namespace juce;

    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto usual = ButtonLabel::usualArea (button, font, 0);
    if (const auto label = ButtonLabel::fit (button.getButtonText(), font, usual, ButtonLabel::innerArea (button, 0)))
        label->draw (g);
    else
        g.drawFittedText (button.getButtonText(), usual, Justification::centred, 2);
}

void LuxanLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace juce;

    // Focus, here or in a child, draws a rectangle round the whole button in the editors' focused
    // outline colour.
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    const float height = (float)button.getHeight();
    // Three quarters of the height, capped at 15, then enlarged by 1.1: a 16-pixel button gives 12
    // × 1.1 = 13.2, a 30-pixel one 16.5.
    const float tickWidth = jmin (15.0f, height * 0.75f) * 1.1f;

    // The tick box sits 4 pixels from the left, centred vertically.
    drawTickBox (g, button, 4.0f, (height - tickWidth) * 0.5f, tickWidth, tickWidth, button.getToggleState(),
                 button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (arialFont (smallFontSize));

    // Dims what is drawn after it, which here is only the text.
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 5 pixels past the truncated tick width (13.2 gives 18) and keeps 2 pixels
    // free at the right, on up to 10 lines.
    const int textX = (int)tickWidth + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      Justification::centredLeft, 10);
}

// The sphere is 70% of w, centred vertically in h; its colour is the component's button colour,
// halved in alpha when disabled, passed through createBaseColour.
void LuxanLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                    bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                                    bool shouldDrawButtonAsDown)
{
    using namespace juce;

    const float boxSize = w * 0.7f;
    const auto sphereColour = createBaseColour (
        component.findColour (TextButton::buttonColourId).withMultipliedAlpha (isEnabled ? 1.0f : 0.5f),
        shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // Outline weight: 1.1 when pressed or hovered, 0.5 at rest, 0.3 when disabled.
    const float outline = isEnabled ? ((shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted) ? 1.1f : 0.5f) : 0.3f;

    LookAndFeel_V2::drawGlassSphere (g, x, y + (h - boxSize) * 0.5f, boxSize, sphereColour, outline);

    if (ticked)
    {
        // The tick is drawn in a 9 by 9 box, then scaled to w by h and moved to (x, y): with w = h
        // = 13.2 it spans 6.6 by 8.8 pixels.
        Path tick;
        tick.startNewSubPath (1.5f, 3.0f);
        tick.lineTo (3.0f, 6.0f);
        tick.lineTo (6.0f, 0.0f);

        g.setColour (isEnabled ? textColour : textColour.withMultipliedAlpha (0.5f));
        g.strokePath (tick, PathStrokeType (2.5f), AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));
    }
}

// Menus use the same small size as the buttons.
juce::Font LuxanLookAndFeel::getPopupMenuFont()
{
    return arialFont (smallFontSize);
}

juce::Font LuxanLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return arialFont (smallFontSize);
}

void LuxanLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                        const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                        juce::MenuBarComponent& menuBar)
{
    using namespace juce;

    // The dark scheme writes the titles in the buttons' white, which on the light bar it draws
    // over the window's grey reads as disabled; and it dims them whenever the window is not the
    // active one, which it stays after a dialog when the keyboard goes elsewhere, though the bar
    // still opens its menus. The titles take black or white, whichever reads better on what lies
    // under them, and are never dimmed: nothing repaints the bar when a dialog ends.
    auto under = menuBarColour (menuBar);
    // An open or hovered title lays the on colour over the bar's colour, and the text is judged
    // against that blend.
    if (isMenuOpen || isMouseOverItem)
    {
        under = under.overlaidWith (menuBar.findColour (TextButton::buttonOnColourId));
        g.fillAll (under);
    }

    g.setColour (readableTextOn (under));
    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, Justification::centred, 1);
}

void LuxanLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                           const juce::String& filename, juce::Image* icon,
                                           const juce::String& fileSizeDescription,
                                           const juce::String& fileTimeDescription, bool isDirectory,
                                           bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    using namespace juce;

    // As the framework draws a file chooser's row, except for the text: the framework writes
    // the size and date in dark grey, which vanishes on this scheme's dark list, and the name in
    // the scheme's white whatever the row's fill. Every text of the row takes black or white,
    // whichever reads better on the row.
    auto* list = dynamic_cast<Component*> (&dcc);
    // Colours come from the list when dcc is a component, so colours set on a chooser take effect;
    // otherwise from this look and feel.
    const auto colourOf = [&] (int id) { return list != nullptr ? list->findColour (id) : findColour (id); };

    auto under = colourOf (ListBox::backgroundColourId);
    if (isItemSelected)
    {
        const auto fill = colourOf (DirectoryContentsDisplayComponent::highlightColourId);
        g.fillAll (fill);
        // The fill may be translucent, so the text is judged on the fill laid over the list's
        // background.
        under = under.overlaidWith (fill);
    }
    const auto text = readableTextOn (under);

    // The first 32 pixels hold the icon, inset 2 pixels on each side.
    const int x = 32;
    // A given valid icon wins; otherwise the default folder or document picture, when there is
    // one.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, x - 4, height - 4,
                           RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, false);
    else if (auto* picture = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        picture->drawWithin (g, Rectangle<float> (2.0f, 2.0f, (float)x - 4.0f, (float)height - 4.0f),
                             RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (text);
    // The name is written at 70% of the row height.
    g.setFont ((float)height * 0.7f);

    // Files on rows wider than 450 pixels get three columns: name up to 70% of the width, size
    // right-aligned from 70% to 8 short of 80%, date from 80% to 8 short of the edge. At width
    // 600: name 32..420, size 420..472, date 480..592.
    if (width > 450 && !isDirectory)
    {
        const auto sizeX = roundToInt ((float)width * 0.7f);
        const auto dateX = roundToInt ((float)width * 0.8f);
        g.drawFittedText (filename, x, 0, sizeX - x, height, Justification::centredLeft, 1);
        // Size and date at half the row height.
        g.setFont ((float)height * 0.5f);
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, Justification::centredRight, 1);
    }
    else
    {
        // Directories and narrow rows show the name alone across the rest of the row.
        g.drawFittedText (filename, x, 0, width - x, height, Justification::centredLeft, 1);
    }
}

juce::Colour LuxanLookAndFeel::menuBarColour (juce::MenuBarComponent& menuBar)
{
    using namespace juce;

    // The colour the dark scheme's bar has half-way down: its buttons' colour at 40%, darkening
    // towards the bottom, over the background of the window that holds it.
    const auto colour = menuBar.findColour (TextButton::buttonColourId).withAlpha (0.4f);
    // Without a ResizableWindow above the bar, guiShadeDark is taken as the background.
    auto* window = menuBar.findParentComponentOfClass<ResizableWindow>();
    const auto base = window != nullptr ? window->getBackgroundColour() : guiShadeDark;
    // Half-way between the colour and its 0.2-darker version, laid over that background.
    return base.overlaidWith (colour.interpolatedWith (colour.darker (0.2f), 0.5f));
}

// Writes the tab's text along the tab: for side tabs length and depth swap and the drawing is
// turned a quarter turn, counter-clockwise from the area's bottom-left for left tabs, clockwise
// from its top-right for right tabs.
void LuxanLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                          bool isMouseDown)
{
    using namespace juce;

    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();
    auto& bar = button.getTabbedButtonBar();

    if (bar.isVertical())
        std::swap (length, depth);

    auto font = arialFont (smallFontSize);
    // Underlined while the tab holds keyboard focus itself.
    font.setUnderline (button.hasKeyboardFocus (false));

    AffineTransform t;

    switch (bar.getOrientation())
    {
        case TabbedButtonBar::TabsAtLeft:
            t = t.rotated (MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom());
            break;
        case TabbedButtonBar::TabsAtRight:
            t = t.rotated (MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY());
            break;
        case TabbedButtonBar::TabsAtTop:
        case TabbedButtonBar::TabsAtBottom:
            t = t.translated (area.getX(), area.getY());
            break;
    }

    Colour colour;

    // When the button or this look and feel specifies the front or tab text colour, the colour is
    // read from this look and feel; otherwise the tab background's contrasting colour is used.
    if (button.isFrontTab() && (button.isColourSpecified (TabbedButtonBar::frontTextColourId) ||
                                isColourSpecified (TabbedButtonBar::frontTextColourId)))
        colour = findColour (TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (TabbedButtonBar::tabTextColourId) ||
             isColourSpecified (TabbedButtonBar::tabTextColourId))
        colour = findColour (TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting (1.0f);

    // Full alpha when hovered or pressed, 0.8 at rest, 0.3 when disabled.
    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;

    g.setColour (colour.withMultipliedAlpha (alpha));
    g.setFont (font);
    g.addTransform (t);
    // One line per 12 pixels of depth, at least one: a 30-deep tab allows 2.
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int)length, (int)depth, Justification::centred,
                      jmax (1, ((int)depth) / 12));
}

void LuxanLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int width, int height,
                                         float sliderPosProportional, float, float, juce::Slider&)
{
    using namespace juce;

    // The body is inset 3 pixels on each side, and the rotation turns about the component's
    // centre.
    const float w = (float)width - 6.0f;
    const float h = (float)height - 6.0f;
    const float cx = (float)width / 2.0f;
    const float cy = (float)height / 2.0f;

    // The knob always sweeps the same 5.2 rad, whatever rotary range the slider was given.
    const float angle = sliderPosProportional * 5.2f - 2.6f;
    // Angle zero points straight up: position 0 gives -2.6 rad, anticlockwise of up, 0.5 points
    // straight up, and 1 gives 2.6 rad clockwise.
    const auto turn = AffineTransform::rotation (angle, cx, cy);

    // Fixed, not taken from the palette or the slider.
    const Colour knobColour (0xff7883a2);

    Path body;
    body.addEllipse (3.0f, 3.0f, w, h);
    DropShadow (Colour (0xc0000000), 3, {1, 1}).drawForPath (g, body);

    // Diagonal gradient from double brightness at the top-left to half brightness towards the
    // lower right.
    g.setGradientFill (ColourGradient (knobColour.withMultipliedBrightness (2.0f), 3.0f, 3.0f,
                                       knobColour.withMultipliedBrightness (0.5f), w, h, false));
    g.fillPath (body);

    {
        // The clip holds only for the shading and the outline; restoring the state here leaves the
        // cap and pointer unclipped.
        Graphics::ScopedSaveState state (g);

        Path clip;
        clip.addEllipse (2.0f, 2.0f, w + 2.0f, h + 2.0f);
        g.reduceClipRegion (clip);

        Path shade;
        // A half-width ellipse turned with the value, so the shading moves with the knob.
        shade.addEllipse (w * 0.25f + 3.0f, 2.0f, w * 0.5f, h + 2.0f);
        shade.applyTransform (turn);
        DropShadow (Colour (0xc0000000), 5, {0, 0}).drawForPath (g, shade);

        g.setColour (Colour (0x80000000));
        g.strokePath (body, PathStrokeType (1.0f));
    }

    Path cap;
    // A third-wide cap along the vertical axis, turned to the value.
    cap.addEllipse (w / 3.0f + 3.0f, 2.0f, w / 3.0f, h + 2.0f);
    cap.applyTransform (turn);
    g.setGradientFill (ColourGradient (knobColour.withMultipliedBrightness (2.0f), 3.0f, 3.0f,
                                       knobColour.withMultipliedBrightness (0.8f), w, h, false));
    g.fillPath (cap);

    Path pointer;
    // A 2-pixel white line from the top of the body a third of the way down, turned with the knob.
    pointer.addLineSegment (Line<float> (cx, 3.0f, cx, h / 3.0f + 3.0f), 2.0f);
    pointer.applyTransform (turn);
    g.setColour (Colour (0xffffffff));
    g.fillPath (pointer);
}

juce::Label* LuxanLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Keeps the framework's text box and only sets its font to the default size when it differs.
    auto* label = LookAndFeel_V2::createSliderTextBox (slider);
    const auto font = arialFont (defaultFontSize);

    if (label->getFont() != font)
        label->setFont (font);

    return label;
}

int LuxanLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // Asks for value bubbles above the slider.
    return juce::BubbleComponent::above;
}

juce::Font LuxanLookAndFeel::getAlertWindowFont()
{
    // The framework draws a dialog's field names with this font in a line 14 pixels high just
    // above each field: a taller font reaches into the field, which covers its descenders.
    return arialFont (juce::jmin (defaultFontSize, alertLabelLineHeight));
}

void LuxanLookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                       int width, int height)
{
    using namespace juce;

    // The plus-minus box is three quarters of the header height, with equal indent above and
    // below: height 20 gives a 15-pixel box indented 2, and the name starts at 15 + 4 + 2 = 21.
    const int buttonSize = height * 3 / 4;
    const int indent = (height - buttonSize) / 2;

    LookAndFeel_V3::drawTreeviewPlusMinusBox (
        g, Rectangle<float> ((float)indent, (float)indent, (float)buttonSize, (float)buttonSize), Colour (0xffffffff),
        isOpen, false);

    const int textX = buttonSize + 2 * indent + 2;
    g.setColour (textColour);
    g.setFont (arialFont (defaultFontSize));
    g.drawText (name, textX, 0, width - textX - 4, height, Justification::centredLeft, true);
}

void LuxanLookAndFeel::drawPropertyComponentBackground (juce::Graphics& g, int width, int height,
                                                        juce::PropertyComponent&)
{
    g.setColour (guiShadeDark);
    // The bottom pixel row is left unfilled, so whatever lies behind shows as a line under each
    // property.
    g.fillRect (0, 0, width, height - 1);
}

void LuxanLookAndFeel::drawPropertyComponentLabel (juce::Graphics& g, int, int, juce::PropertyComponent& component)
{
    using namespace juce;

    g.setColour (textColour.withMultipliedAlpha (component.isEnabled() ? 1.0f : 0.6f));
    g.setFont (arialFont (defaultFontSize));
    // The name takes half the component's width, at most 200, less 5, on up to two lines, stopping
    // a pixel short of the bottom like the background.
    g.drawFittedText (component.getName(), 3, 0, jmin (200, component.getWidth() / 2) - 5, component.getHeight() - 1,
                      Justification::centredLeft, 2);
}

juce::Font LuxanLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return arialFont (defaultFontSize);
}

void installLookAndFeel()
{
    // The scheme loads first because the new instance's constructor reads the palette colours.
    loadColourScheme();

    // Detach the old instance from every component before deleting it, so that nothing is
    // ever left pointing at a deleted look and feel.
    if (currentLookAndFeel != nullptr)
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        delete currentLookAndFeel;
        currentLookAndFeel = nullptr;
    }

    // Components with no look and feel of their own take this new default.
    currentLookAndFeel = new LuxanLookAndFeel();
    juce::Desktop::getInstance().setDefaultLookAndFeel (currentLookAndFeel);
}
