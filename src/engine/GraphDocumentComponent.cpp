/*
 * Lays out the graph editor panel, a tooltip line and an on-screen MIDI keyboard, and connects the
 * graph to the audio device through an AudioProcessorPlayer. Keys played on the keyboard reach the
 * player's MIDI collector, and the device drives the player's audio and MIDI callbacks. Set-up
 * attaches the graph before adding the device callbacks, and tear-down removes those callbacks
 * first.
 */
#include "GraphDocumentComponent.h"

#include "FilePlayerProcessor.h"
#include "PluginWindow.h"

TooltipBar::TooltipBar()
{
    // Polls every 100 ms for the tooltip under the mouse.
    startTimer (100);
}

void TooltipBar::paint (juce::Graphics& g)
{
    // Text is 70% of the bar's height, kept to one line, with a 10-pixel left margin.
    g.setFont (juce::Font ((float)getHeight() * 0.7f));
    g.setColour (juce::Colour (0xff000000));
    g.drawFittedText (tip, 10, 0, getWidth() - 12, getHeight(), juce::Justification::centredLeft, 1);
}

void TooltipBar::timerCallback()
{
    juce::String newTip;

    // Shows no tip when the component gives no tooltips, while a mouse button is down on it, or
    // while a modal component blocks it.
    if (auto* underMouse = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (underMouse))
            if (!(underMouse->isMouseButtonDown() || underMouse->isCurrentlyBlockedByAnotherModalComponent()))
                newTip = client->getTooltip();

    // Repaints only when the text changes.
    if (newTip != tip)
    {
        tip = newTip;
        repaint();
    }
}

//==============================================================================
GraphDocumentComponent::GraphDocumentComponent (juce::AudioDeviceManager& dm) : deviceManager (&dm)
{
    graphPanel = std::make_unique<GraphEditorPanel> (graph);
    addAndMakeVisible (*graphPanel);

    // The player renders the FilterGraph's graph; the device callbacks are added last, once the
    // player has something to play.
    graphPlayer.setProcessor (&graph.getGraph());
    keyboardState.addListener (&graphPlayer.getMidiMessageCollector());

    keyboardComponent =
        std::make_unique<juce::MidiKeyboardComponent> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    addAndMakeVisible (*keyboardComponent);

    tooltipBar = std::make_unique<TooltipBar>();
    addAndMakeVisible (*tooltipBar);

    FilePlayerProcessor::setDeviceManager (deviceManager);
    deviceManager->addAudioCallback (&graphPlayer);
    deviceManager->addMidiInputDeviceCallback ({}, &graphPlayer);
}

GraphDocumentComponent::~GraphDocumentComponent()
{
    // The device must stop calling into the graph before anything of it goes.
    deviceManager->removeAudioCallback (&graphPlayer);
    deviceManager->removeMidiInputDeviceCallback ({}, &graphPlayer);

    // The panel and keyboard go before the graph and keyboard state they refer to.
    tooltipBar = nullptr;
    keyboardComponent = nullptr;
    graphPanel = nullptr;

    graphPlayer.setProcessor (nullptr);
    keyboardState.removeListener (&graphPlayer.getMidiMessageCollector());

    PluginWindow::closeAllCurrentlyOpenWindows();
    graph.clear();

    // Reset only if no other component has set its own device manager since.
    if (FilePlayerProcessor::getDeviceManager() == deviceManager)
        FilePlayerProcessor::setDeviceManager (nullptr);
}

juce::AudioProcessor* GraphDocumentComponent::createNewPlugin (const juce::PluginDescription* desc, int x, int y)
{
    return graphPanel->createNewPlugin (desc, x, y);
}

void GraphDocumentComponent::detachPlayerFromDevice()
{
    // Only the audio callback is removed; MIDI input still reaches the player's collector.
    deviceManager->removeAudioCallback (&graphPlayer);
}

void GraphDocumentComponent::attachPlayerToDevice()
{
    deviceManager->addAudioCallback (&graphPlayer);
}

void GraphDocumentComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    graphPanel->setBounds (0, 0, w, h - 60);
    // The bar overlaps the panel's bottom 20 pixels: with a height of 600, the panel spans 0–540,
    // the bar 520–540 and the keyboard 540–600.
    tooltipBar->setBounds (0, h - 80, w, 20);
    keyboardComponent->setBounds (0, h - 60, w, 60);
}
