#include "PluginWindow.h"

juce::Array<PluginWindow*> activePluginWindows;
PluginWindow* lightingEditorWindow = nullptr;

PluginWindow::PluginWindow (juce::AudioProcessorEditor* editor, juce::AudioProcessorGraph::Node* owner, bool generic)
    : juce::DocumentWindow (editor->getName(), juce::Colour (0xffadd8e6),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      node (owner), isGeneric (generic)
{
    setUsingNativeTitleBar (true);
    setSize (400, 300);
    setContentOwned (editor, true);

    auto& props = node->properties;
    juce::Random random;
    const int x = props.contains ("uiLastX") ? (int)props["uiLastX"] : random.nextInt (500);
    const int y = props.contains ("uiLastY") ? (int)props["uiLastY"] : random.nextInt (500);
    setTopLeftPosition (x, y);

    setVisible (true);
    activePluginWindows.add (this);
}

PluginWindow::~PluginWindow()
{
    activePluginWindows.removeFirstMatchingValue (this);

    if (lightingEditorWindow == this)
        lightingEditorWindow = nullptr;

    clearContentComponent();
}

PluginWindow* PluginWindow::getWindowFor (juce::AudioProcessorGraph::Node* owner)
{
    for (int i = activePluginWindows.size(); --i >= 0;)
        if (activePluginWindows[i]->node.get() == owner && !activePluginWindows[i]->isGeneric)
            return activePluginWindows[i];

    // Not under the callback lock: audio would stop for as long as the editor takes to build.
    // The framework guards its active editor with a lock of its own.
    auto* processor = owner->getProcessor();
    auto* editor = processor->createEditorIfNeeded();

    bool generic = false;
    if (editor == nullptr)
    {
        editor = new juce::GenericAudioProcessorEditor (*processor);
        generic = true;
    }

    if (auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (processor))
        editor->setName (plugin->getName());

    return new PluginWindow (editor, owner, generic);
}

void PluginWindow::closeAllCurrentlyOpenWindows()
{
    // Each window's destructor takes it off the list.
    while (!activePluginWindows.isEmpty())
        delete activePluginWindows.getLast();

    lightingEditorWindow = nullptr;
}

void PluginWindow::moved()
{
    node->properties.set ("uiLastX", getX());
    node->properties.set ("uiLastY", getY());
}

void PluginWindow::closeButtonPressed()
{
    lightingEditorWindow = nullptr;
    delete this;
}
