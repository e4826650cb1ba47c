/*
 * Stacks the upper panel, a resizer bar and the timeline vertically through a layout manager, or
 * gives the upper panel everything when the timeline is hidden. Memo texts from the wave editor's
 * engine reach the light-show list through a file-wide forwarder.
 */
#include "VertPanel.h"

#include "HorPanel.h"
#include "look/Palette.h"
#include "workspace/library/LightShowList.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

namespace
{
// Memos and count-ins reach the light-show list's memo panel first, whichever view is shown
// (the set player adds its own while it is seen).
struct LightShowListMemoForward final : ShowEngine::MemoPanel
{
    void showMemoText (const juce::String& text) override
    {
        if (lightShowListInstance != nullptr)
            lightShowListInstance->showMemoText (text);
    }
};

// Static storage, so the pointer handed to the engine outlives every panel.
LightShowListMemoForward lightShowListMemo;
} // namespace

VertPanel::VertPanel (juce::AudioDeviceManager& deviceManager) : ColouredBox (guiShadeLight)
{
    horPanel = new HorPanel (deviceManager);
    addAndMakeVisible (horPanel);

    timeline = new Timeline();
    timeline->waveEditor->engine.addMemoPanel (&lightShowListMemo);
    addAndMakeVisible (timeline);

    resizerBar = new juce::StretchableLayoutResizerBar (&layout, 1, false);
    addAndMakeVisible (resizerBar);

    // Negative sizes are proportions: the top item keeps 10% to 80% of the height, preferring 60%;
    // the bar is fixed at 6 pixels, and the timeline prefers 40%.
    layout.setItemLayout (0, -0.1, -0.8, -0.6);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, -0.1, -0.8, -0.4);
}

GraphDocumentComponent* VertPanel::getGraphComponent() const noexcept
{
    return horPanel->getGraphComponent();
}

void VertPanel::resized()
{
    if (!timelineVisible)
    {
        horPanel->setBounds (getLocalBounds());
        return;
    }

    juce::Component* items[] = {horPanel, resizerBar, timeline};
    // Vertical; the last true lets the layout resize other items to fill the height.
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

void VertPanel::setTimelineVisible (bool show)
{
    if (show)
    {
        timeline->setVisible (true);
        addChildComponent (timeline);
        Timeline::setSetPlayerMode (false);
    }

    timelineVisible = show;
    resizerBar->setVisible (show);
    timeline->setVisible (show);
    // Lays out again at once, since changing visibility alone does not call resized.
    resized();
}
