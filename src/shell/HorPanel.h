#pragma once

#include "look/ColouredBox.h"

#include <juce_audio_devices/juce_audio_devices.h>

class GraphDocumentComponent;
class RightPanel;

// The upper part of the main window: the library panel on the left and the right-hand views
// beside it, with a bar between them. It also holds the graph component, hidden and never laid
// out, so that the players live as long as the window's content. Message thread.
class HorPanel final : public ColouredBox
{
public:
    explicit HorPanel (juce::AudioDeviceManager&);

    void resized() override;

    // Shows or hides the library panel with its bar; the right-hand views take the freed width.
    void setLibraryPanelShown (bool shown);
    bool isLibraryPanelShown() const noexcept { return libraryPanelShown; }

    GraphDocumentComponent* getGraphComponent() const noexcept { return graphComponent; }
    RightPanel* getRightPanel() const noexcept { return rightPanel; }
    juce::StretchableLayoutResizerBar* getResizerBar() const noexcept { return resizerBar; }

    juce::Component* libraryPanel = nullptr; // a child

private:
    juce::StretchableLayoutManager layout;
    bool libraryPanelShown = true;

    // Children, deleted by the box in reverse order of creation: the views go before the graph
    // component whose players they listen to.
    GraphDocumentComponent* graphComponent = nullptr;
    RightPanel* rightPanel = nullptr;
    juce::StretchableLayoutResizerBar* resizerBar = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorPanel)
};
