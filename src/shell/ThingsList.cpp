/*
 * Lists remote-control actions with their assignments, read from and written to the user settings
 * under each action's prefix. The list is its own model, and selection changes go first to the
 * owner, then to change listeners.
 */
#include "ThingsList.h"

#include "look/Palette.h"
#include "settings/Settings.h"

ThingsList::ThingsList (Owner& ownerPanel) : juce::ListBox ("new component", nullptr), owner (ownerPanel)
{
    setModel (this);
    setMultipleSelectionEnabled (true);
}

void ThingsList::addThing (const juce::String& label, const juce::String& prefix)
{
    // Appends a row and has the list reread its row count; labels and prefixes may repeat.
    things.push_back ({label, prefix});
    updateContent();
}

std::vector<const RemoteThing*> ThingsList::getSelectedThings() const
{
    std::vector<const RemoteThing*> selected;
    const auto rows = getSelectedRows();

    // Each range is half-open; rows past the end, left over from a longer selection, are skipped.
    for (int range = 0; range < rows.getNumRanges(); ++range)
        for (int row = rows.getRange (range).getStart(); row < rows.getRange (range).getEnd(); ++row)
            if (juce::isPositiveAndBelow (row, (int)things.size()))
                selected.push_back (&things[(size_t)row]);

    return selected;
}

juce::String ThingsList::describeThing (const RemoteThing& thing)
{
    auto& settings = userSettings();
    // Read through int8, so a stored 255 comes back as -1, which counts as unassigned.
    const auto channel = (int)(juce::int8)settings.getIntValue (thing.prefix + "Ch", -1);
    const auto controller = (int)(juce::int8)settings.getIntValue (thing.prefix + "Cc", -1);
    const auto note = (int)(juce::int8)settings.getIntValue (thing.prefix + "Note", -1);
    const auto key = settings.getIntValue (thing.prefix + "Key", -1);
    const auto keyModifiers = readKeyModifiersSetting (thing.prefix, key);

    juce::String text;
    // A note wins over a controller: note 36 on channel 10 gives "Note 36 (ch10)" even with a
    // controller set.
    if (note != -1)
        text << "Note " << note << " (ch" << channel << ")";
    else if (controller != -1)
        text << "CC " << controller << " (ch" << channel << ")";

    if (key != -1)
    {
        if (text.isNotEmpty())
            text << " | ";
        text << juce::KeyPress (key, juce::ModifierKeys (keyModifiers), 0).getTextDescription();
    }

    return text;
}

bool ThingsList::storeMidi (const RemoteThing& thing, int channel, int controller, int note)
{
    auto& settings = userSettings();
    // Wrapped to signed 8 bits before storing, so 255 is written as -1 and 128 as -128.
    settings.setValue (thing.prefix + "Ch", (int)(juce::int8)channel);
    settings.setValue (thing.prefix + "Cc", (int)(juce::int8)controller);
    settings.setValue (thing.prefix + "Note", (int)(juce::int8)note);
    return true;
}

void ThingsList::clearThing (const RemoteThing& thing)
{
    auto& settings = userSettings();
    for (auto* suffix : {"Ch", "Cc", "Note", "Key"})
        settings.setValue (thing.prefix + suffix, -1);
    // Modifiers go to 0, an empty modifier set, not -1.
    settings.setValue (thing.prefix + "KeyModifiers", 0);
}

void ThingsList::paint (juce::Graphics& g)
{
    g.fillAll (guiColour);
}

int ThingsList::getNumRows()
{
    return (int)things.size();
}

void ThingsList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // ListBox may ask for rows past the model's count; those stay unpainted.
    if (!juce::isPositiveAndBelow (row, (int)things.size()))
        return;

    g.fillAll (selected ? textColour : guiShadeDark);
    g.setColour (selected ? textColourInverse : textColour);

    const auto& thing = things[(size_t)row];
    const juce::Rectangle<int> area (5, 0, width - 10, height);
    g.drawText (thing.label, area, juce::Justification::centredLeft, false);
    g.drawText (describeThing (thing), area, juce::Justification::centredRight, false);
}

void ThingsList::selectedRowsChanged (int)
{
    // The owner hears first, so its copy of the selection is current before any change listener
    // reacts.
    owner.selectionChanged();
    sendChangeMessage();
}

bool ThingsList::keyPressed (const juce::KeyPress&)
{
    return false;
}
