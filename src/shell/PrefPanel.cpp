/*
 * Builds the Preferences window: a tabbed panel that owns its General and Audio/MIDI Devices pages
 * and keeps them coloured from the palette, and a modal window whose close button ends the modal
 * loop with result 0.
 */
#include "PrefPanel.h"

#include "GeneralComponent.h"
#include "look/Palette.h"

AudioComponent::AudioComponent (juce::AudioDeviceManager& deviceManager)
    : ColouredBox (guiColour), selector (deviceManager, 0, 2, 0, 4, true, false, true, false)
{
    // A member, gone before the box deletes its children.
    addAndMakeVisible (selector);
}

void AudioComponent::lookAndFeelChanged()
{
    // Re-reads guiColour so the box follows the palette after a look-and-feel change.
    colour = guiColour;
    repaint();
}

void AudioComponent::resized()
{
    selector.setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}

//==============================================================================
PrefPanel::PrefPanel (juce::AudioDeviceManager& deviceManager)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), general (std::make_unique<GeneralComponent>()),
      audio (std::make_unique<AudioComponent> (deviceManager))
{
    setTabBarDepth (25);
    setOutline (0);
    // false keeps the tab bar from deleting the pages; the panel's unique_ptrs own them.
    addTab ("General", guiShadeLight, general.get(), false);
    addTab ("Audio/MIDI Devices", guiShadeLight, audio.get(), false);
    setSize (100, 100);
}

PrefPanel::~PrefPanel()
{
    // Both pages go before the tab bar that shows them.
    clearTabs();
    general.reset();
    audio.reset();
}

void PrefPanel::lookAndFeelChanged()
{
    juce::TabbedComponent::lookAndFeelChanged();
    // Each tab's background is set again from guiShadeLight once the base has handled the change.
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, guiShadeLight);
}

void PrefPanel::resized()
{
    juce::TabbedComponent::resized();
}

void PrefPanel::currentTabChanged (int, const juce::String&) {}

//==============================================================================
PreferencesWindow::PreferencesWindow()
    : juce::DocumentWindow ("Preferences", juce::Colour (0xffadd8e6), juce::DocumentWindow::closeButton, true)
{
    setTitleBarHeight (20);
}

void PreferencesWindow::closeButtonPressed()
{
    // 0 is the result that the caller running this window's modal loop receives.
    exitModalState (0);
}
