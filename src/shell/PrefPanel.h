#pragma once

#include "look/ColouredBox.h"

#include <juce_audio_utils/juce_audio_utils.h>

class GeneralComponent;

// The "Audio/MIDI Devices" page: the framework's device selector for the main window's device
// manager (up to 2 inputs and 4 outputs in stereo pairs, MIDI inputs, no MIDI output).
class AudioComponent final : public ColouredBox
{
public:
    explicit AudioComponent (juce::AudioDeviceManager&);

    void lookAndFeelChanged() override;
    void resized() override;

    juce::AudioDeviceSelectorComponent selector;
};

// The content of the "Preferences" window: the tabs "General" and "Audio/MIDI Devices". The
// panel owns both pages. Message thread only.
class PrefPanel final : public juce::TabbedComponent
{
public:
    explicit PrefPanel (juce::AudioDeviceManager&);
    ~PrefPanel() override;

    void lookAndFeelChanged() override;
    void resized() override;
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    GeneralComponent& getGeneralPage() const noexcept { return *general; }

private:
    std::unique_ptr<GeneralComponent> general;
    std::unique_ptr<AudioComponent> audio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrefPanel)
};

// The modal "Preferences" window; its close button ends the modal loop.
class PreferencesWindow final : public juce::DocumentWindow
{
public:
    PreferencesWindow();
    void closeButtonPressed() override;
};
