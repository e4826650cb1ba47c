#include "VertPanel.h"

VertPanel::VertPanel (juce::AudioDeviceManager& dm) : deviceManager (dm)
{
    juce::ignoreUnused (deviceManager);
}

VertPanel::~VertPanel() = default;

void VertPanel::resized()
{
}
