#pragma once

#include "look/ColouredBox.h"

#include <juce_audio_devices/juce_audio_devices.h>

class GraphDocumentComponent;
class HorPanel;
class Timeline;

// The main window's content: the library and the right-hand views above, the timeline below,
// and a bar between them. Deleting it deletes every view and then the graph component, which
// takes the players off the audio device. Message thread.
class VertPanel final : public ColouredBox
{
public:
    explicit VertPanel (juce::AudioDeviceManager&);

    void resized() override;

    // Shows the timeline under the views (taking it back from the set player's panel, which
    // borrows it while visible), or hides it and gives the views the whole height.
    void setTimelineVisible (bool show);
    bool isTimelineVisible() const noexcept { return timelineVisible; }

    HorPanel* getHorPanel() const noexcept { return horPanel; }
    juce::StretchableLayoutResizerBar* getResizerBar() const noexcept { return resizerBar; }

    // The hidden component holding the processor graph, both players and the graph's player.
    GraphDocumentComponent* getGraphComponent() const noexcept;

private:
    juce::StretchableLayoutManager layout;
    bool timelineVisible = true;

    HorPanel* horPanel = nullptr;
    Timeline* timeline = nullptr;
    juce::StretchableLayoutResizerBar* resizerBar = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VertPanel)
};
