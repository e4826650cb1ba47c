/*
 * Drives the graph editor panel's mouseDown with synthetic clicks and scripted popup-menu answers.
 * It checks that only a right click opens the plug-in menu, that dismissing the menu adds nothing,
 * and that a chosen item adds that plug-in at the click's place as fractions of the panel size.
 */
#include "ScriptedDialogs.h"
#include "engine/FilterGraph.h"
#include "engine/GraphEditorPanel.h"
#include "engine/InternalPluginFormat.h"
#include "engine/PluginFormats.h"
#include "settings/AudioFormats.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the main window, which offers its known plug-ins in the panel's menu.
struct MenuHolder final : juce::Component, PluginMenuProvider
{
    // Item 7 is the only entry; getChosenType maps it back to internal description 2 and any other
    // id to nullptr.
    void addPluginsToMenu (juce::PopupMenu& menu) override { menu.addItem (7, "MIDI input"); }
    const juce::PluginDescription* getChosenType (int id) override
    {
        return id == 7 ? format.getDescriptionFor (2) : nullptr;
    }

    InternalPluginFormat format;
};

// Builds a single mouse-down at 100, 50 in target's coordinates, with the given buttons and the
// current time.
juce::MouseEvent clickAt (juce::Component& target, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return {source,
            {100.0f, 50.0f},
            mods,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &target,
            &target,
            juce::Time::getCurrentTime(),
            {100.0f, 50.0f},
            juce::Time::getCurrentTime(),
            1,
            false};
}
} // namespace

TEST (GraphEditorPanel, RightClickAddsTheChosenPluginWhereTheMouseWas)
{
    juce::ScopedJuceInitialiser_GUI gui;
    registerAudioFormats (audioFormatManager);
    registerPluginFormats (pluginFormatManager);
    FilterGraph graph;
    MenuHolder holder;
    GraphEditorPanel panel (graph);
    // The holder is the panel's parent and is the PluginMenuProvider that supplies the menu.
    holder.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 400, 200);
    ScriptedDialogs dialogs;
    // Answers are used in order: the first menu is dismissed with 0, the second picks item 7.
    dialogs.answerPopupMenu (0);
    dialogs.answerPopupMenu (7);

    panel.mouseDown (clickAt (panel, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (graph.getGraph().getNumNodes(), 5) << "a dismissed menu adds nothing";

    panel.mouseDown (clickAt (panel, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (dialogs.shown().size(), 1u) << "a left click shows no menu";

    panel.mouseDown (clickAt (panel, juce::ModifierKeys::rightButtonModifier));

    auto node = graph.getLightingPluginNode();
    ASSERT_NE (node, nullptr);
    // 100 of a 400-wide panel and 50 of a 200-high panel both give 0.25.
    EXPECT_EQ ((double)node->properties["x"], 0.25);
    EXPECT_EQ ((double)node->properties["y"], 0.25);
}
