#include "VertPanel.h"

#include "engine/GraphDocumentComponent.h"

VertPanel::VertPanel (juce::AudioDeviceManager& dm) : deviceManager (dm)
{
    graphComponent = std::make_unique<GraphDocumentComponent> (deviceManager);
    addChildComponent (*graphComponent);
}

VertPanel::~VertPanel() = default;

void VertPanel::resized() {}
