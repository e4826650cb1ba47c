/*
 * Tests PluginWindow using a FilterGraph plus one extra processor that has its own editor, and
 * node 4 of the graph, which gets a generic editor. getWindowFor reuses the one open window for a
 * processor with its own editor but opens a new generic window on each call for node 4. Every open
 * window is listed in activePluginWindows. Tests are skipped when there is no X display, and
 * TearDown closes all windows. The last test checks which side placeBeside picks for a window that
 * must keep clear of another.
 */
#include "TestProcessor.h"
#include "Waiting.h"
#include "engine/FilterGraph.h"
#include "engine/PluginFormats.h"
#include "engine/PluginWindow.h"
#include "settings/AudioFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

namespace
{
class EditorProcessor final : public TestProcessor
{
public:
    const juce::String getName() const override { return "With Editor"; }
    juce::AudioProcessorEditor* createEditor() override
    {
        // What the audio thread would find if it came for a block now.
        callbackLockFreeWhileBuilding = std::async (std::launch::async,
                                                    [this]
                                                    {
                                                        const juce::ScopedTryLock tl (getCallbackLock());
                                                        return tl.isLocked();
                                                    })
                                            .get();

        // The name and size let tests tell this editor apart from a generic one.
        auto* editor = new juce::GenericAudioProcessorEditor (*this);
        editor->setName ("Own editor");
        editor->setSize (250, 120);
        return editor;
    }
    bool hasEditor() const override { return true; }

    bool callbackLockFreeWhileBuilding = false;
};

class PluginWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "plug-in windows need a display";

        registerAudioFormats (audioFormatManager);
        registerPluginFormats (pluginFormatManager);
        graph = std::make_unique<FilterGraph>();
        withEditor = graph->getGraph().addNode (std::make_unique<EditorProcessor>());
        // Node 4 is used as the processor without an editor of its own, which the generic-window
        // test relies on.
        player = graph->getGraph().getNodeForId (juce::AudioProcessorGraph::NodeID (4));
    }

    void TearDown() override { PluginWindow::closeAllCurrentlyOpenWindows(); }

    // Lets posted messages run, so a moved window's position reaches the node's properties.
    static void pump() { pumpPostedMessages(); }

    // Declared first, the GUI initialiser is destroyed after the graph and node pointers.
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<FilterGraph> graph;
    juce::AudioProcessorGraph::Node::Ptr withEditor, player;
};
} // namespace

TEST_F (PluginWindowTest, AskingTwiceForANodeWithAnEditorGivesTheSameOpenWindow)
{
    auto* first = PluginWindow::getWindowFor (withEditor.get());
    auto* second = PluginWindow::getWindowFor (withEditor.get());

    EXPECT_EQ (first, second);
    EXPECT_FALSE (first->isGenericEditor());
    EXPECT_EQ (first->getName(), "Own editor");
    EXPECT_TRUE (first->isOnDesktop());
    // There is one entry despite two calls.
    EXPECT_EQ (activePluginWindows.size(), 1);
}

TEST_F (PluginWindowTest, TheEditorIsBuiltWithoutHoldingTheAudioCallbackLock)
{
    PluginWindow::getWindowFor (withEditor.get());

    // This flag is set while getWindowFor builds the editor.
    EXPECT_TRUE (static_cast<EditorProcessor*> (withEditor->getProcessor())->callbackLockFreeWhileBuilding);
}

TEST_F (PluginWindowTest, ProcessorWithoutAnEditorGetsANewGenericWindowEachTime)
{
    auto* first = PluginWindow::getWindowFor (player.get());
    auto* second = PluginWindow::getWindowFor (player.get());

    EXPECT_NE (first, second);
    EXPECT_TRUE (first->isGenericEditor());
    EXPECT_TRUE (second->isGenericEditor());
    ASSERT_EQ (activePluginWindows.size(), 2);
    EXPECT_EQ (activePluginWindows[0], first);
    EXPECT_EQ (activePluginWindows[1], second);
}

TEST_F (PluginWindowTest, MovedWindowReopensWhereItWasLeft)
{
    auto* window = PluginWindow::getWindowFor (withEditor.get());
    window->setTopLeftPosition (123, 77);
    pump();
    EXPECT_EQ ((int)withEditor->properties["uiLastX"], 123);
    EXPECT_EQ ((int)withEditor->properties["uiLastY"], 77);

    // Closing removes the window from activePluginWindows, but uiLastX and uiLastY stay on the
    // node for the reopen.
    window->closeButtonPressed();
    EXPECT_TRUE (activePluginWindows.isEmpty());

    auto* reopened = PluginWindow::getWindowFor (withEditor.get());
    EXPECT_EQ (reopened->getX(), 123);
    EXPECT_EQ (reopened->getY(), 77);
}

TEST_F (PluginWindowTest, ClosingAllWindowsLeavesNoLightingWindowBehind)
{
    PluginWindow::getWindowFor (player.get());
    // lightingEditorWindow is a global that closing all windows must reset to nullptr.
    lightingEditorWindow = PluginWindow::getWindowFor (withEditor.get());

    PluginWindow::closeAllCurrentlyOpenWindows();

    EXPECT_TRUE (activePluginWindows.isEmpty());
    EXPECT_EQ (lightingEditorWindow, nullptr);
}

TEST (PluginWindowPlace, BesideTheWindowToKeepClearOnTheFirstSideWithRoom)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> keepClear;
        std::optional<juce::Point<int>> expected;
    };
    const juce::Rectangle<int> screen (0, 0, 1280, 800);
    const juce::Point<int> size (180, 96);
    // Every case keeps a 4-pixel gap. On the right, 190 + 900 + 4 = 1094 and 1094 + 180 fits. At x
    // 300 the right side overflows, so the window goes left at 300 − 4 − 180 = 116. Below is at 50
    // + 600 + 4 = 654, and above is at 200 − 4 − 96 = 100. In the last case y 750 + 96 passes 800,
    // so the window rises to 704.
    const Case cases[] = {
        {"right, top edges level", {190, 50, 900, 700}, juce::Point<int>{1094, 50}},
        {"left when the right has no room", {300, 50, 900, 700}, juce::Point<int>{116, 50}},
        {"below when neither side has room", {100, 50, 1100, 600}, juce::Point<int>{100, 654}},
        {"above when nothing else has room", {100, 200, 1100, 600}, juce::Point<int>{100, 100}},
        {"nowhere when no side has room", {0, 0, 1280, 800}, std::nullopt},
        {"level but on the screen when the window stands lower", {190, 750, 900, 40}, juce::Point<int>{1094, 704}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginWindow::placeBeside (c.keepClear, size, screen), c.expected) << c.name;
}
