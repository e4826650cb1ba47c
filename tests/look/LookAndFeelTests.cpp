/*
 * Tests LuxanLookAndFeel against the global palette and font sizes. Colour ids are copied from the
 * palette when an instance is built, while fonts read the size globals at each call. Drawing
 * methods are checked by rendering into off-screen images and reading back pixels at known places.
 * installLookAndFeel is checked to rebuild the default look from the stored settings. The tests
 * write the shared palette and size globals, so each sets what it depends on before constructing
 * the look and feel.
 */
#include "look/LuxanLookAndFeel.h"
#include "look/Palette.h"
#include "settings/Settings.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

namespace
{
// A palette in which every entry differs, so a colour id wired to the wrong entry shows.
void setDistinctPalette()
{
    guiColour = juce::Colour (0xff101010);
    guiShadeDark = juce::Colour (0xff202020);
    guiShadeDarker = juce::Colour (0xff303030);
    guiShadeLight = juce::Colour (0xff404040);
    guiShadeLighter = juce::Colour (0xff505050);
    textColour = juce::Colour (0xff606060);
    textColourInverse = juce::Colour (0xff707070);
    complementColour = juce::Colour (0xffd38538);
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

TEST (LookAndFeel, ColourIdsTakeThePaletteOfTheMomentOfConstruction)
{
    juce::ScopedJuceInitialiser_GUI gui;
    setDistinctPalette();
    LuxanLookAndFeel lf;
    // The instance has already copied the first palette; changing guiColour afterwards must not
    // reach it, so ComboBox::backgroundColourId must stay 0xff101010, not 0xffabcdef.
    setDistinctPalette();
    guiColour = juce::Colour (0xffabcdef); // a later palette change does not reach this instance

    using namespace juce;
    // Each id is paired with the ARGB it must hold. Most map straight to one palette entry, for
    // example AlertWindow::backgroundColourId to guiShadeDark (0xff202020) and
    // ComboBox::arrowColourId to guiShadeLighter (0xff505050), while Label's background is fully
    // transparent.
    const std::pair<int, uint32> expected[] = {
        {TextButton::buttonColourId, 0x80d3ac86},
        {TextButton::textColourOffId, 0xff606060},
        {TextButton::textColourOnId, 0xff606060},
        {TextButton::buttonOnColourId, 0xffd38538},
        {AlertWindow::backgroundColourId, 0xff202020},
        {AlertWindow::textColourId, 0xff606060},
        {AlertWindow::outlineColourId, 0xff505050},
        {Slider::textBoxBackgroundColourId, 0xff303030},
        {Slider::backgroundColourId, 0xff202020},
        {Slider::thumbColourId, 0xff404040},
        {Slider::textBoxTextColourId, 0xff606060},
        {Label::textColourId, 0xff606060},
        {Label::backgroundColourId, 0x00000000},
        {CaretComponent::caretColourId, 0xff606060},
        {TextEditor::backgroundColourId, 0xff303030},
        {TextEditor::textColourId, 0xff606060},
        {TextEditor::highlightColourId, 0x80808080},
        {TextEditor::highlightedTextColourId, 0xff606060},
        {TextEditor::focusedOutlineColourId, 0xff505050},
        {ToggleButton::textColourId, 0xff606060},
        {ComboBox::backgroundColourId, 0xff101010},
        {ComboBox::textColourId, 0xff606060},
        {ComboBox::outlineColourId, 0xff303030},
        {ComboBox::buttonColourId, 0xff303030},
        {ComboBox::arrowColourId, 0xff505050},
        {ScrollBar::thumbColourId, 0xff505050},
        {ColourSelector::backgroundColourId, 0xff101010},
        {TabbedComponent::backgroundColourId, 0xff303030},
        {TabbedComponent::outlineColourId, 0xff202020},
        {Toolbar::backgroundColourId, 0xff202020},
        {Toolbar::labelTextColourId, 0xff606060},
        {TreeView::backgroundColourId, 0xff202020},
        {TreeView::linesColourId, 0xff606060},
        {ListBox::outlineColourId, 0xff505050},
        {ListBox::backgroundColourId, 0xff202020},
    };

    for (auto [id, argb] : expected)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;

    // Every other id keeps JUCE's dark scheme.
    LookAndFeel_V4 dark;
    for (int id : {(int)PopupMenu::backgroundColourId, (int)ResizableWindow::backgroundColourId,
                   (int)TextEditor::outlineColourId, (int)Slider::trackColourId})
        EXPECT_EQ (lf.findColour (id), dark.findColour (id)) << std::hex << id;
}

TEST (LookAndFeel, FontsAreArialAtTheirFontSize)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The expected heights come from these two globals: buttons, popup menus and menu bars use
    // smallFontSize, combo boxes defaultFontSize.
    smallFontSize = 11.0f;
    defaultFontSize = 17.0f;
    LuxanLookAndFeel lf;
    juce::TextButton button;
    juce::ComboBox combo;
    juce::MenuBarComponent menuBar;

    struct Case
    {
        const char* use;
        juce::Font font;
        float size;
    };

    for (const auto& c : {Case{"text button", lf.getTextButtonFont (button, 50), 11.0f},
                          Case{"popup menu", lf.getPopupMenuFont(), 11.0f},
                          Case{"menu bar", lf.getMenuBarFont (menuBar, 0, "File"), 11.0f},
                          Case{"combo box", lf.getComboBoxFont (combo), 17.0f},
                          // A dialog's field names stay within the 14-pixel line the framework gives them.
                          Case{"alert window", lf.getAlertWindowFont(), 14.0f}})
    {
        EXPECT_EQ (c.font.getTypefaceName(), arialFaceName()) << c.use;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.size) << c.use;
        EXPECT_FALSE (c.font.isBold() || c.font.isItalic() || c.font.isUnderlined()) << c.use;
    }

    // Fonts follow a font-size change without a new look and feel.
    smallFontSize = 30.0f;
    // Unlike colour ids, font sizes are read at each call, so a change after construction shows at
    // once.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 50).getHeight(), 30.0f);

    juce::Slider slider;
    // The look and feel returns a new Label and leaves it to the caller, so the unique_ptr deletes
    // it; its font uses defaultFontSize (17), not the small size.
    std::unique_ptr<juce::Label> textBox (lf.createSliderTextBox (slider));
    EXPECT_EQ (textBox->getFont().getTypefaceName(), arialFaceName());
    EXPECT_FLOAT_EQ (textBox->getFont().getHeight(), 17.0f);
    EXPECT_EQ (lf.getSliderPopupPlacement (slider), juce::BubbleComponent::above);
}

TEST (LookAndFeel, PressedUntoggledBlackButtonIsFilledFrom0x48To0x33)
{
    juce::ScopedJuceInitialiser_GUI gui;
    LuxanLookAndFeel lf;
    juce::TextButton button;
    // A tall button makes the vertical gradient easy to sample: two pixels from the top it must
    // read 0x48, four from the bottom 0x33, and the middle must be opaque.
    button.setSize (60, 200);

    juce::Image image (juce::Image::ARGB, 60, 200, true);
    {
        juce::Graphics g (image);
        // The two flags are highlighted then down: here pressed but not hovered, with the button
        // untoggled.
        lf.drawButtonBackground (g, button, juce::Colours::black, false, true);
    }

    EXPECT_NEAR (pixel (image, 30, 2).getRed(), 0x48, 1);
    EXPECT_NEAR (pixel (image, 30, 196).getRed(), 0x33, 1);
    EXPECT_EQ (pixel (image, 30, 100).getAlpha(), 0xff);

    // Not pressed: the plain colour at the top; a toggled button does not lighten when pressed.
    for (bool toggled : {false, true})
    {
        // Each pass is hovered, and pressed only when toggled. Both must leave the top plain
        // black, so hovering alone lightens nothing and a toggled button ignores the press.
        button.setToggleState (toggled, juce::dontSendNotification);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::black, true, toggled);
        EXPECT_NEAR (pixel (image, 30, 2).getRed(), 0, 1) << toggled;
    }
}

TEST (LookAndFeel, DisabledButtonIsDrawnFaint)
{
    juce::ScopedJuceInitialiser_GUI gui;
    LuxanLookAndFeel lf;
    juce::Component parent;
    juce::TextButton button;
    parent.addAndMakeVisible (button);
    button.setSize (60, 60);
    parent.setEnabled (false); // a disabled parent disables the button

    // Over black, the red that shows is the fill's alpha.
    juce::Image image (juce::Image::RGB, 60, 60, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        lf.drawButtonBackground (g, button, juce::Colours::red, false, false);
    }

    EXPECT_NEAR (pixel (image, 30, 2).getRed(), 0x33, 1);
    // Red fill over black shows 255 x alpha: 0x33 (51) at the top means alpha 0.2, and about 36
    // near the bottom means the fill fades to about 0.14.
    EXPECT_NEAR (pixel (image, 30, 57).getRed(), (int)(0x33 * 0.7142857f), 1);
}

TEST (LookAndFeel, KnobPointerSweepsFiveAndAHalfRadiansWhateverTheSlidersRotaryRange)
{
    juce::ScopedJuceInitialiser_GUI gui;
    LuxanLookAndFeel lf;
    juce::Slider slider (juce::Slider::Rotary, juce::Slider::NoTextBox);
    // The slider's own rotary range is 0 to 1 rad and the call below passes 0 to 3.14, yet the
    // expected angles ignore both.
    slider.setRotaryParameters (0.0f, 1.0f, true);

    // The pointer runs from 3 to 67.7 pixels below the top of a 200-pixel knob: its middle is
    // 64.7 pixels from the centre, turned by p x 5.2 - 2.6 rad clockwise from straight up.
    auto pointerMiddle = [] (float angle)
    { return juce::Point<float> (100.0f, 100.0f).getPointOnCircumference (64.7f, angle).toInt(); };

    for (float p : {0.0f, 0.5f, 1.0f})
    {
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        {
            juce::Graphics g (image);
            lf.drawRotarySlider (g, 0, 0, 200, 200, p, 0.0f, 3.14f, slider);
        }

        // For p = 0 the pointer sits at -2.6 rad, for p = 1 at +2.6 and for p = 0.5 straight up.
        const float angle = p * 5.2f - 2.6f;
        const auto at = pointerMiddle (angle);
        // The pointer's mirror image across the vertical axis must stay dark. At p = 0.5 that
        // mirror is the pointer itself, so half a turn is added to look straight down instead.
        const auto mirrored = pointerMiddle (-angle + (p == 0.5f ? 3.14159f : 0.0f));

        EXPECT_GT (pixel (image, at.x, at.y).getRed(), 245) << p;
        EXPECT_LT (pixel (image, mirrored.x, mirrored.y).getRed(), 230) << p;
    }
}

TEST (LookAndFeel, TickBoxDrawsTheTickInTextColourOnlyWhenTicked)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Set before construction because colour ids are copied then; pure green makes the tick easy
    // to tell from greys.
    textColour = juce::Colour (0xff00ff00);
    LuxanLookAndFeel lf;
    juce::ToggleButton button;

    auto greenestPixel = [&] (bool ticked)
    {
        juce::Image image (juce::Image::ARGB, 90, 90, true);
        {
            juce::Graphics g (image);
            lf.drawTickBox (g, button, 0.0f, 0.0f, 90.0f, 90.0f, ticked, true, false, false);
        }
        int best = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 90; ++x)
            {
                auto c = image.getPixelAt (x, y);
                // Green minus red minus blue: pure green scores 255, white -255 and any grey zero
                // or less, so only a green tick can pass 200.
                best = juce::jmax (best, (int)c.getGreen() - (int)c.getRed() - (int)c.getBlue());
            }
        return best;
    };

    EXPECT_GT (greenestPixel (true), 200);
    EXPECT_LT (greenestPixel (false), 100);
}

TEST (LookAndFeel, InstallReplacesTheDefaultWithOneMadeFromTheStoredColours)
{
    juce::ScopedJuceInitialiser_GUI gui;

    // The first install must make the default look one built from the compiled-in colours, with
    // 0xff444d5a as the combo background.
    installLookAndFeel();
    auto* first = currentLookAndFeel;
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    EXPECT_EQ (first->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff444d5au);

    juce::Label label;
    EXPECT_EQ (&label.getLookAndFeel(), first);

    userSettings().setValue ("keGuiColour", juce::String ((juce::int32)0xff2060a0));
    // Installing again after changing the stored main colour must replace the default, and the
    // label made earlier must follow the new one.
    installLookAndFeel();

    ASSERT_NE (currentLookAndFeel, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), currentLookAndFeel);
    EXPECT_EQ (&label.getLookAndFeel(), currentLookAndFeel);
    EXPECT_EQ (currentLookAndFeel->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff2060a0u);
    // The mean channel of 0xff2060a0 is (32 + 96 + 160) / 3 = 96, below 128, so the text stays
    // white.
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
}
