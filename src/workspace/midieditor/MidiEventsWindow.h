#pragma once

#include "workspace/midieditor/ChunkPanel.h"
#include "workspace/midieditor/MessagePanel.h"

// The chunk list above the message table of the chunk it shows. Message thread only.
class MidiEditorPanel : public juce::Component
{
public:
    MidiEditorPanel();

    void resized() override;

    // The message panel is built first: the chunk panel shows chunks in it.
    std::unique_ptr<MessagePanel> messagePanel;
    std::unique_ptr<ChunkPanel> chunkPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEditorPanel)
};

// The modal MIDI chunk editor window. Every opening starts with "Send to MIDI" off and an
// empty message clipboard. Message thread only.
class MidiEventsWindow : public juce::DocumentWindow
{
public:
    // Builds the window and its content and shows it.
    MidiEventsWindow();

    // Opens the editor at 800 x 600, centred on the given component (the main window; nullptr
    // centres it on the screen), and returns when the user closes it. The memo options keep it
    // above their own window with alwaysOnTop.
    static int showModal (juce::Component* centreAround, bool alwaysOnTop = false);

    void closeButtonPressed() override;

    MidiEditorPanel* getEditorPanel() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEventsWindow)
};
