/*
 * Builds the modal MIDI chunk editor: a window whose owned content stacks the chunk panel over the
 * message panel, each taking half the height. The constructor clears the "Send to MIDI" switch and
 * the message clipboard first, so every opening starts from them. showModal keeps the window on
 * its own stack, centres it and runs a modal loop until the close button exits it with 0.
 */
#include "workspace/midieditor/MidiEventsWindow.h"

#include "look/Palette.h"

MidiEditorPanel::MidiEditorPanel()
{
    messagePanel = std::make_unique<MessagePanel>();
    chunkPanel = std::make_unique<ChunkPanel> (messagePanel.get());
    addAndMakeVisible (*messagePanel);
    addAndMakeVisible (*chunkPanel);
}

void MidiEditorPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    chunkPanel->setBounds (0, 0, w, h / 2);
    messagePanel->setBounds (0, h / 2, w, h / 2);
}

MidiEventsWindow::MidiEventsWindow()
    : juce::DocumentWindow ("MIDI Chunks Editor", guiShadeDark,
                            juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, true)
{
    sendToMidiActive = false;
    midiMessageCopied = false;

    setTitleBarHeight (20);
    resized();

    auto* panel = new MidiEditorPanel();
    // setContentOwned with true sizes the window to fit this 100 x 100 content; showModal's
    // centreAroundComponent later sets the window itself to 800 x 600.
    panel->setSize (100, 100);
    panel->setVisible (true);
    setContentOwned (panel, true);

    setVisible (true);
    setResizable (true, false);
}

int MidiEventsWindow::showModal (juce::Component* centreAround, bool alwaysOnTop)
{
    MidiEventsWindow window;

    if (alwaysOnTop)
        window.setAlwaysOnTop (true);

    window.centreAroundComponent (centreAround, 800, 600);
    return window.runModalLoop();
}

void MidiEventsWindow::closeButtonPressed()
{
    exitModalState (0);
}

MidiEditorPanel* MidiEventsWindow::getEditorPanel() const
{
    return dynamic_cast<MidiEditorPanel*> (getContentComponent());
}
