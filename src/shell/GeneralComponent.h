#pragma once

#include "GeneralPreferences.h"
#include "look/ColouredBox.h"

#include <juce_gui_extra/juce_gui_extra.h>

// The "General" page of the preferences: a property list of the program's own settings in
// sections. The rows are bound to the Values of its GeneralPreferences, which stores and
// applies every change. Closing it shows nothing: the restart notice is the Preferences
// command's, once the window has gone. Message thread only.
class GeneralComponent final : public ColouredBox
{
public:
    GeneralComponent();

    void lookAndFeelChanged() override;
    void resized() override;

    // Stores the colour of the selector that changed: the main colour's, or the contrast
    // colour's.
    void storeColourSetting (juce::ChangeBroadcaster* source, juce::Colour);

    GeneralPreferences preferences;
    juce::PropertyPanel panel;
    juce::ColourSelector* mainColourSelector = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralComponent)
};
