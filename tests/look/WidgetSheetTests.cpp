// A sheet of every kind of widget the program draws, rendered in the compiled-in colours and
// in a light scheme. With KE_SCREENSHOT_DIR set, the pictures are kept there to be looked at.
#include "look/BinaryData.h"
#include "look/ColouredBox.h"
#include "look/KeTableListBox.h"
#include "look/LuxanLookAndFeel.h"
#include "look/LuxanToolbar.h"
#include "look/Palette.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace
{
// Table model with four fixed rows: even rows on guiShadeDark, odd rows on guiShadeDarker, and the
// selected row in complementColour. Column 1 shows the 1-based row number and any other column the
// song name; the names array has four entries to match getNumRows.
struct SongTable : juce::TableListBoxModel
{
    int getNumRows() override { return 4; }

    void paintRowBackground (juce::Graphics& g, int row, int, int, bool selected) override
    {
        g.fillAll (selected ? complementColour : (row % 2 == 0 ? guiShadeDark : guiShadeDarker));
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        static const char* const names[] = {"Opening", "Second song", "Ballad", "Encore"};
        g.setColour (textColour);
        g.setFont (arialFont (defaultFontSize));
        g.drawText (column == 1 ? juce::String (row + 1) : juce::String (names[row]), 4, 0, width - 8, height,
                    juce::Justification::centredLeft);
    }
};

// Component holding one of each widget on a guiColour ground. Children are made with new and
// handed over as raw pointers; ColouredBox deletes its children, and the pointers are kept for
// resized. Palette globals are read while constructing, so build it only after the scheme to be
// shown is loaded.
struct Sheet : ColouredBox
{
    Sheet() : ColouredBox (guiColour)
    {
        toolbar = new LuxanToolbar (guiShadeDarker);
        // addButton returns the new button, so its iconInset is set right away; false puts it in
        // the left group, true in the right.
        toolbar->addButton ("New", nullptr, "add_48x.png", false)->iconInset = 5.0f;
        toolbar->addButton ("Edit", nullptr, "edit_48x.png", false)->iconInset = 4.0f;
        toolbar->addButton ("Copy", nullptr, "copy_48x.png", false)->iconInset = 4.0f;
        toolbar->addButton ("Delete", nullptr, "close_48x.png", false);
        toolbar->addButton ("Rewind (Esc)", nullptr, "first_48x.png", true);
        // Play is toggled on so the sheet shows a toggled button's colours.
        toolbar->addButton ("Play (space)", nullptr, "play_48x.png", true)
            ->setToggleState (true, juce::dontSendNotification);
        toolbar->addButton ("Loop (o)", nullptr, "reload_48x.png", true);
        addAndMakeVisible (toolbar);

        // Three toggles: ticked, unticked, and ticked but disabled.
        for (auto [text, ticked, enabled] :
             {std::tuple{"Play immediately", true, true}, std::tuple{"Show bank names", false, true},
              std::tuple{"Disabled option", true, false}})
        {
            auto* toggle = new juce::ToggleButton (text);
            toggle->setToggleState (ticked, juce::dontSendNotification);
            toggle->setEnabled (enabled);
            toggles.add (toggle);
            addAndMakeVisible (toggle);
        }

        plainButton = new juce::TextButton ("Text button");
        addAndMakeVisible (plainButton);
        disabledButton = new LuxanButton ("Disabled", "ok_48.png", "");
        disabledButton->setEnabled (false);
        addAndMakeVisible (disabledButton);
        zoomButton = new LuxanButton ("", "zoom_48.png", "");
        addAndMakeVisible (zoomButton);

        knob = new juce::Slider (juce::Slider::Rotary, juce::Slider::TextBoxBelow);
        knob->setRange (-60.0, 6.0, 0.1);
        knob->setValue (-12.0, juce::dontSendNotification);
        addAndMakeVisible (knob);

        combo = new juce::ComboBox();
        combo->addItem ("Luxan", 1);
        combo->setSelectedId (1, juce::dontSendNotification);
        addAndMakeVisible (combo);

        editor = new juce::TextEditor();
        editor->setText ("Memo text");
        addAndMakeVisible (editor);

        label = new juce::Label ({}, "A label");
        label->setFont (arialFont (largeFontSize));
        addAndMakeVisible (label);

        tabs = new juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop);
        // The final true lets the tabbed component delete the page when it is no longer needed.
        tabs->addTab ("Light shows", guiShadeDark, new ColouredBox (guiShadeDark), true);
        tabs->addTab ("Shows", guiShadeDarker, new ColouredBox (guiShadeDarker), true);
        addAndMakeVisible (tabs);

        properties = new juce::PropertyPanel();
        juce::Array<juce::PropertyComponent*> rows;
        rows.add (new juce::TextPropertyComponent (fadeTime, "Fade time", 20, false));
        rows.add (new juce::BooleanPropertyComponent (stop, "Double press to stop", "on"));
        // Disabled to show how a property row is drawn when it cannot be edited.
        auto* disabledRow = new juce::TextPropertyComponent (folder, "Media folder", 100, false);
        disabledRow->setEnabled (false);
        rows.add (disabledRow);
        // The panel takes ownership of the rows.
        properties->addSection ("General", rows);
        addAndMakeVisible (properties);

        table = new KeTableListBox ("midi chunks", &songs);
        table->getHeader().addColumn ("No.", 1, 40);
        table->getHeader().addColumn ("Song", 2, 160);
        // Row 1 is selected so the sheet shows the complementColour highlight.
        table->selectRow (1);
        addAndMakeVisible (table);

        // Each box gets a copy of its colour at construction, so the swatches show the palette as
        // it was then.
        for (auto colour : {complementColour, accentHueMinus30, accentHueMinus15, accentHuePlus15, accentHuePlus30})
        {
            auto* swatch = new ColouredBox (colour);
            swatches.add (swatch);
            addAndMakeVisible (swatch);
        }

        int size = 0;
        const char* logoData = BinaryData::getNamedResource ("kescreenlogo_png", size);
        // The screen logo is decoded once here and drawn in paint over the fill at (470, 70).
        logo = juce::ImageFileFormat::loadFrom (logoData, (size_t)size);

        // Setting the size runs resized, which lays out every child.
        setSize (760, 470);
    }

    void paint (juce::Graphics& g) override
    {
        ColouredBox::paint (g);
        g.drawImageAt (logo, 470, 70);
    }

    void resized() override
    {
        // Full width and 56 high, the toolbar's own default height.
        toolbar->setBounds (0, 0, getWidth(), 56);

        for (int i = 0; i < toggles.size(); ++i)
            toggles[i]->setBounds (10, 70 + i * 28, 200, 24);

        plainButton->setBounds (220, 70, 110, 30);
        disabledButton->setBounds (220, 110, 80, 30);
        zoomButton->setBounds (306, 110, 30, 30);
        knob->setBounds (350, 62, 100, 100);
        combo->setBounds (10, 160, 200, 26);
        editor->setBounds (10, 196, 200, 26);
        label->setBounds (220, 160, 200, 30);
        tabs->setBounds (470, 150, 280, 90);
        properties->setBounds (10, 240, 440, 100);
        table->setBounds (470, 250, 280, 100);

        for (int i = 0; i < swatches.size(); ++i)
            swatches[i]->setBounds (10 + i * 50, 360, 40, 40);
    }

    SongTable songs;
    juce::Value fadeTime{"1.5"}, stop{true}, folder{"/home/user/Kestrune/Media"};
    LuxanToolbar* toolbar;
    juce::Array<juce::ToggleButton*> toggles;
    juce::TextButton* plainButton;
    LuxanButton* disabledButton;
    LuxanButton* zoomButton;
    juce::Slider* knob;
    juce::ComboBox* combo;
    juce::TextEditor* editor;
    juce::Label* label;
    juce::TabbedComponent* tabs;
    juce::PropertyPanel* properties;
    KeTableListBox* table;
    juce::Array<ColouredBox*> swatches;
    juce::Image logo;
};

juce::Image renderSheet (const char* name)
{
    // Installing reloads the stored colours, so it must come before the Sheet reads the palette.
    installLookAndFeel();
    Sheet sheet;
    // The snapshot renders the sheet and all its children into an image without a window.
    auto picture = sheet.createComponentSnapshot (sheet.getLocalBounds());

    if (auto* folder = std::getenv ("KE_SCREENSHOT_DIR"))
    {
        // A relative folder is taken from the current working directory.
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name));
        file.getParentDirectory().createDirectory();
        // Deleted first because a FileOutputStream opened on an existing file writes at its end,
        // which would leave old bytes behind.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    return picture;
}
} // namespace

TEST (WidgetSheet, DrawsInTheCompiledInColoursAndInALightScheme)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const auto dark = renderSheet ("widgets-default.png");
    // (460, 420) lies outside every child, (2, 2) is inside the toolbar and (30, 380) is inside
    // the first swatch, which holds complementColour.
    EXPECT_EQ (dark.getPixelAt (460, 420).getARGB(), 0xff444d5au); // the sheet
    EXPECT_EQ (dark.getPixelAt (2, 2).getARGB(), 0xff212e43u);     // the toolbar
    EXPECT_EQ (dark.getPixelAt (30, 380).getARGB(), 0xffd38538u);  // the contrast colour swatch

    userSettings().setValue ("keGuiColour", juce::String ((juce::int32)0xffd8dce3));
    userSettings().setValue ("keComplementColour", juce::String ((juce::int32)0xff2f7fd0));
    const auto light = renderSheet ("widgets-light.png");

    EXPECT_EQ (light.getPixelAt (460, 420).getARGB(), 0xffd8dce3u);
    // The shade is derived from the light main colour, so it is compared with the global after the
    // reload instead of a fixed value.
    EXPECT_EQ (light.getPixelAt (2, 2).getARGB(), guiShadeDarker.getARGB());
    EXPECT_EQ (light.getPixelAt (30, 380).getARGB(), 0xff2f7fd0u);
    // The mean of 0xd8, 0xdc and 0xe3 is about 221, above 128, so the text is black.
    EXPECT_EQ (textColour.getARGB(), 0xff000000u);
}
