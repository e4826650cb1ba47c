/*
 * Builds the window's upper row: the library panel, a 6-pixel resizer bar and the right-hand views
 * side by side under a stretchable layout, with the graph component added hidden and never
 * positioned.
 */
#include "HorPanel.h"

#include "RightPanel.h"
#include "engine/GraphDocumentComponent.h"
#include "look/Palette.h"
#include "workspace/library/LibraryPanel.h"

HorPanel::HorPanel (juce::AudioDeviceManager& deviceManager) : ColouredBox (guiShadeLight)
{
    graphComponent = new GraphDocumentComponent (deviceManager);
    addChildComponent (graphComponent);

    libraryPanel = new LibraryPanel();
    addAndMakeVisible (libraryPanel);

    rightPanel = new RightPanel();
    addAndMakeVisible (rightPanel);

    resizerBar = new juce::StretchableLayoutResizerBar (&layout, 1, true);
    addAndMakeVisible (resizerBar);

    // Negative sizes are proportions of the width: the library takes 10 to 80%, 25% preferred, and
    // the views prefer 75%.
    layout.setItemLayout (0, -0.1, -0.8, -0.25);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, -0.1, -0.8, -0.75);
}

void HorPanel::resized()
{
    // With the library hidden, the layout is bypassed and the views fill the whole box.
    if (!libraryPanelShown)
    {
        rightPanel->setBounds (getLocalBounds());
        return;
    }

    juce::Component* items[] = {libraryPanel, resizerBar, rightPanel};
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

void HorPanel::setLibraryPanelShown (bool shown)
{
    libraryPanelShown = shown;
    resizerBar->setVisible (shown);
    if (libraryPanel != nullptr)
        libraryPanel->setVisible (shown);
    resized();
}
