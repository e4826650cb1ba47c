/*
 * Turns clicks into plug-in additions on the FilterGraph, storing where they land as fractions of
 * the panel's size.
 */
#include "GraphEditorPanel.h"

#include "FilterGraph.h"
#include "platform/Dialogs.h"

GraphEditorPanel::GraphEditorPanel (FilterGraph& g) : graph (g)
{
    setOpaque (true);
    graph.addChangeListener (this);
}

GraphEditorPanel::~GraphEditorPanel()
{
    graph.removeChangeListener (this);
}

juce::AudioProcessor* GraphEditorPanel::createNewPlugin (const juce::PluginDescription* desc, int x, int y)
{
    const double w = getWidth(), h = getHeight();
    // A click at x 200 on an 800-pixel-wide panel stores 0.25.
    return graph.addFilter (desc, w > 0 ? x / w : 0.0, h > 0 ? y / h : 0.0);
}

void GraphEditorPanel::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;

    auto* provider = findParentComponentOfClass<PluginMenuProvider>();
    if (provider == nullptr)
        return;

    juce::PopupMenu menu;
    provider->addPluginsToMenu (menu);

    // Item id 0 means the menu was dismissed without a choice.
    if (const int chosen = dialogs().showPopupMenu (menu); chosen != 0)
        createNewPlugin (provider->getChosenType (chosen), e.x, e.y);
}

void GraphEditorPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
}
