#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GraphDocumentComponent;

// The main window's content: every view, the graph component with the two players, and the
// timeline below them. Deleting it takes the players off the audio device.
class VertPanel final : public juce::Component
{
public:
    explicit VertPanel (juce::AudioDeviceManager&);
    ~VertPanel() override;

    void resized() override;

    // The hidden component holding the processor graph, both players and the graph's player.
    GraphDocumentComponent* getGraphComponent() const noexcept { return graphComponent.get(); }

private:
    juce::AudioDeviceManager& deviceManager;

    // Views declared after it go before it: they listen to the players it owns.
    std::unique_ptr<GraphDocumentComponent> graphComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VertPanel)
};
