/*
 * Opens one desktop window per graph node editor and places it at the node's stored position,
 * beside a rectangle to keep clear, or at random. Every window adds itself to activePluginWindows
 * on construction and leaves it on destruction; getWindowFor searches that list before building an
 * editor, and closeAllCurrentlyOpenWindows empties it. moved() writes the position into the node's
 * properties, which storedPlace reads back when the node's window opens again.
 */
#include "PluginWindow.h"

namespace
{
// The user area of the display JUCE picks for the rectangle, or the rectangle itself when it finds
// none.
juce::Rectangle<int> screenAround (juce::Rectangle<int> area)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);
    return display != nullptr ? display->userArea : area;
}

// Where the user left the node's window, if it was open before.
std::optional<juce::Point<int>> storedPlace (const juce::AudioProcessorGraph::Node& node)
{
    const auto& props = node.properties;
    // A place needs both coordinates; one without the other counts as none.
    if (!props.contains ("uiLastX") || !props.contains ("uiLastY"))
        return std::nullopt;
    return juce::Point<int> ((int)props["uiLastX"], (int)props["uiLastY"]);
}
} // namespace

juce::Array<PluginWindow*> activePluginWindows;
PluginWindow* lightingEditorWindow = nullptr;

PluginWindow::PluginWindow (juce::AudioProcessorEditor* editor, juce::AudioProcessorGraph::Node* owner, bool generic,
                            juce::Rectangle<int> keepClear)
    : juce::DocumentWindow (editor->getName(), juce::Colour (0xffadd8e6),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      node (owner), isGeneric (generic)
{
    setUsingNativeTitleBar (true);
    // setContentOwned with resizing on then gives the window the editor's size, so the getWidth
    // and getHeight used for placing below are the editor's.
    setSize (400, 300);
    setContentOwned (editor, true);

    // A stored place wins over keepClear and is not checked against the screen.
    if (const auto place = storedPlace (*node))
    {
        setTopLeftPosition (*place);
    }
    else if (!keepClear.isEmpty())
    {
        // A window opened at random over the main window hides part of it, and the user cannot
        // reach what lies under it.
        const auto screen = screenAround (keepClear);
        // The fallback corner is clamped so the window's top left stays on screen; an 800 by 600
        // window on a 1920 by 1080 screen at 0,0 lands at 1120,480.
        setTopLeftPosition (
            placeBeside (keepClear, {getWidth(), getHeight()}, screen)
                .value_or (juce::Point<int> (juce::jmax (screen.getX(), screen.getRight() - getWidth()),
                                             juce::jmax (screen.getY(), screen.getBottom() - getHeight()))));
    }
    else
    {
        juce::Random random;
        // Random top left from 0 to 499 on each axis.
        setTopLeftPosition (random.nextInt (500), random.nextInt (500));
    }

    setVisible (true);
    // Added last, so the backward search in getWindowFor and the deletion loop in
    // closeAllCurrentlyOpenWindows meet the newest window first.
    activePluginWindows.add (this);
}

PluginWindow::~PluginWindow()
{
    activePluginWindows.removeFirstMatchingValue (this);

    if (lightingEditorWindow == this)
        lightingEditorWindow = nullptr;

    // Deletes the owned editor while the window is still whole.
    clearContentComponent();
}

std::optional<juce::Point<int>> PluginWindow::placeBeside (juce::Rectangle<int> keepClear, juce::Point<int> size,
                                                           juce::Rectangle<int> screen)
{
    constexpr int gap = 4;
    const auto fitsAt = [&] (int x, int y) { return screen.contains (juce::Rectangle<int> (x, y, size.x, size.y)); };
    // Clamped so the window fits vertically where it can; when it is taller than the screen the
    // upper bound falls back to the screen top. Screen 0 to 1080, height 600, keepClear top 700
    // gives 480.
    const auto levelY =
        juce::jlimit (screen.getY(), juce::jmax (screen.getY(), screen.getBottom() - size.y), keepClear.getY());
    const auto levelX =
        juce::jlimit (screen.getX(), juce::jmax (screen.getX(), screen.getRight() - size.x), keepClear.getX());

    const juce::Point<int> candidates[] = {{keepClear.getRight() + gap, levelY},
                                           {keepClear.getX() - gap - size.x, levelY},
                                           {levelX, keepClear.getBottom() + gap},
                                           {levelX, keepClear.getY() - gap - size.y}};
    // Each candidate must lie wholly inside the screen. keepClear 100,100,1000,800 on a 1920 by
    // 1080 screen with a 700 by 500 window: right of it is 1104,100, whose right edge 1804 fits,
    // so it is returned.
    for (auto candidate : candidates)
        if (fitsAt (candidate.x, candidate.y))
            return candidate;

    return std::nullopt;
}

PluginWindow* PluginWindow::getWindowFor (juce::AudioProcessorGraph::Node* owner, juce::Rectangle<int> keepClear,
                                          Where where)
{
    // Only non-generic windows are reused; among several for one node the newest is returned.
    for (int i = activePluginWindows.size(); --i >= 0;)
        if (activePluginWindows[i]->node.get() == owner && !activePluginWindows[i]->isGeneric)
            return activePluginWindows[i];

    // Not under the callback lock: audio would stop for as long as the editor takes to build.
    // The framework guards its active editor with a lock of its own.
    auto* processor = owner->getProcessor();
    // Null when the processor makes no editor, in which case a generic parameter editor stands in.
    auto* editor = processor->createEditorIfNeeded();

    bool generic = false;
    if (editor == nullptr)
    {
        editor = new juce::GenericAudioProcessorEditor (*processor);
        generic = true;
    }

    // The window title is taken from the editor's name in the constructor, so it must be set here
    // first.
    if (auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (processor))
        editor->setName (plugin->getName());

    // With a native title bar the window is the editor's size.
    if (where == Where::onlyBeside && !storedPlace (*owner) &&
        !placeBeside (keepClear, {editor->getWidth(), editor->getHeight()}, screenAround (keepClear)))
    {
        // The editor is not yet owned by a window, so it is deleted here.
        delete editor;
        return nullptr;
    }

    return new PluginWindow (editor, owner, generic, keepClear);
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
    // Runs on every change of position, including the constructor's own placement, so the node
    // always holds the latest place.
    node->properties.set ("uiLastX", getX());
    node->properties.set ("uiLastY", getY());
}

void PluginWindow::closeButtonPressed()
{
    lightingEditorWindow = nullptr;
    // The destructor takes the window off the list; no member may be used after this line.
    delete this;
}
