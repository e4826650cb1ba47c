/*
 * Builds the General preferences page. The constructor binds each property row to a Value of the
 * `preferences` member, which stores and applies changes. Colour rows report through
 * storeColourSetting, which tells the main colour from the contrast colour by comparing the sender
 * with mainColourSelector. The panel fills the box less a 10-pixel margin.
 */
#include "GeneralComponent.h"

#include "PreferenceRows.h"
#include "look/Palette.h"

GeneralComponent::GeneralComponent() : ColouredBox (guiColour)
{
    // Given to the preferences so that their dialogs have this page as their owner.
    preferences.parent = this;
    auto& p = preferences;

    // A member, gone before the box deletes its children.
    addAndMakeVisible (panel);

    panel.addSection ("Lighting controller", {new MyBooleanPropertyComponent (p.useActive, "Use Kestrune Active", {}),
                                              new MyBooleanPropertyComponent (p.useLuxan, "Use LUXAN", {})});

    panel.addSection ("File System", {new FolderPropertyComponent (p.mediaFolder, "Media files location")});

    panel.addSection (
        "Audio behaviour",
        {new MyBooleanPropertyComponent (p.dcRequiredToStop, "Two clicks required to stop audio", "Enable"),
         new MyTextPropertyComponent (p.fadeTime, "Audio fade time (on start/stop)", 4)});

    // Called before the colour rows are built, since they take guiColour and complementColour as
    // they stand at that moment.
    loadColourScheme();
    auto* mainColour = new ColourPropertyComponent ("Main colour", guiColour, *this);
    // Kept so storeColourSetting can recognise the main selector; the panel owns the row itself.
    mainColourSelector = &mainColour->selector;
    panel.addSection ("Colours",
                      {mainColour, new ColourPropertyComponent ("Contrast colour", complementColour, *this)});

    panel.addSection ("Font Sizes", {new MyTextPropertyComponent (p.smallFont, "Small (buttons, menus, tabs)", 2),
                                     new MyTextPropertyComponent (p.defaultFont, "Default (trees & timelines)", 2),
                                     new MyTextPropertyComponent (p.largeFont, "Large (titles)", 2),
                                     new MyTextPropertyComponent (p.memoFont, "Song memos", 2),
                                     new MyTextPropertyComponent (p.clockFont, "Show clock", 2)});

    panel.addSection ("MIDI behaviour",
                      {new MyBooleanPropertyComponent (p.playImmediate, "Play immediately on Next/Prev", "Enable")});

    panel.addSection ("MIDI exporting",
                      {new MyTextPropertyComponent (p.exportMinGap, "Minimum gap between cues (ms)", 4),
                       new MyTextPropertyComponent (p.exportPpqn, "PPQN of exported file", 4)});

    setVisible (true);
}

void GeneralComponent::lookAndFeelChanged()
{
    // Picks up a guiColour changed by a new look, so the box repaints in it.
    colour = guiColour;
    repaint();
}

void GeneralComponent::resized()
{
    // For example, a 400 by 300 box gives a 380 by 280 panel at (10, 10).
    panel.setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}

void GeneralComponent::storeColourSetting (juce::ChangeBroadcaster* source, juce::Colour colour)
{
    // Any sender other than the main selector is stored as the contrast colour.
    preferences.storeColour (source == mainColourSelector, colour);
}
