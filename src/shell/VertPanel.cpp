#include "VertPanel.h"

#include "HorPanel.h"
#include "look/Palette.h"
#include "workspace/songeditor/Timeline.h"

VertPanel::VertPanel (juce::AudioDeviceManager& deviceManager) : ColouredBox (guiShadeLight)
{
    horPanel = new HorPanel (deviceManager);
    addAndMakeVisible (horPanel);

    timeline = new Timeline();
    addAndMakeVisible (timeline);

    resizerBar = new juce::StretchableLayoutResizerBar (&layout, 1, false);
    addAndMakeVisible (resizerBar);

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
    resized();
}
