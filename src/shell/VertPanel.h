#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The main window's content: every view, the graph component with the two players, and the
// timeline below them. Deleting it takes the players off the audio device.
class VertPanel final : public juce::Component
{
public:
    explicit VertPanel (juce::AudioDeviceManager&);
    ~VertPanel() override;

    void resized() override;

private:
    juce::AudioDeviceManager& deviceManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VertPanel)
};
