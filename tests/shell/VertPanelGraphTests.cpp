/*
 * Builds a VertPanel on a fresh device manager after registering the audio and plugin formats and
 * creating the app properties. It checks that the graph component sits hidden inside the HorPanel,
 * shares the panel's device manager and plays its own graph. It also checks that the file player
 * globals and the device manager set on FilePlayerProcessor are filled while the panel lives and
 * cleared once it is destroyed.
 */
#include "engine/FilePlayerProcessor.h"
#include "engine/GraphDocumentComponent.h"
#include "engine/PluginFormats.h"
#include "settings/AudioFormats.h"
#include "settings/Settings.h"
#include "shell/HorPanel.h"
#include "shell/VertPanel.h"

#include <gtest/gtest.h>

TEST (VertPanelGraph, ContentHoldsTheHiddenGraphAndDeletingItTakesThePlayersOffTheDevice)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Format managers and app properties are set up before the panel is constructed.
    registerAudioFormats (audioFormatManager);
    registerPluginFormats (pluginFormatManager);
    createAppProperties();
    juce::AudioDeviceManager deviceManager;

    auto content = std::make_unique<VertPanel> (deviceManager);

    auto* graphComponent = content->getGraphComponent();
    ASSERT_NE (graphComponent, nullptr);
    EXPECT_EQ (graphComponent->getParentComponent(), content->getHorPanel());
    EXPECT_FALSE (graphComponent->isVisible());
    EXPECT_EQ (&graphComponent->getDeviceManager(), &deviceManager);
    EXPECT_EQ (graphComponent->getGraphPlayer().getCurrentProcessor(), &graphComponent->getGraph().getGraph());
    EXPECT_EQ (FilePlayerProcessor::getDeviceManager(), &deviceManager);
    EXPECT_NE (mainFilePlayer, nullptr);
    EXPECT_NE (clickFilePlayer, nullptr);

    // Resetting the pointer destroys the panel, so the checks below see only what its teardown
    // left in the static device manager and the two player globals.
    content = nullptr;

    EXPECT_EQ (FilePlayerProcessor::getDeviceManager(), nullptr);
    EXPECT_EQ (mainFilePlayer, nullptr);
    EXPECT_EQ (clickFilePlayer, nullptr);
}
