/*
 * Lays out a toolbar's buttons in two groups and keeps, for each added button, the listener it was
 * given. The toolbar owns every button. Each button is recorded in three arrays: its group, the
 * adding-order list and the listener list, whose indices stay paired.
 */
#include "LuxanToolbar.h"

#include <algorithm>

LuxanToolbar::LuxanToolbar (juce::Colour c) : ColouredBox (c)
{
    setSize (100, 56);
}

LuxanToolbar::~LuxanToolbar()
{
    // The listener at index i is the one given to the button at index i, so each listener is
    // detached from its own button before all children are deleted.
    for (int i = 0; i < buttonsInAddingOrder.size(); ++i)
        if (auto* listener = buttonListeners[i])
            buttonsInAddingOrder[i]->removeListener (listener);

    deleteAllChildren();
}

LuxanButton* LuxanToolbar::addButton (const juce::String& text, juce::Button::Listener* listener,
                                      const juce::String& iconFileName, bool rightGroup)
{
    auto* button = new LuxanButton (text, iconFileName, {});
    addAndMakeVisible (button);

    // Button::addListener ignores a listener that is already registered.
    if (listener != nullptr)
        button->addListener (listener);

    (rightGroup ? rightButtons : leftButtons).add (button);
    buttonListeners.add (listener);
    buttonsInAddingOrder.add (button);
    return button;
}

void LuxanToolbar::resized()
{
    const int n = leftButtons.size() + rightButtons.size();

    if (n == 0)
        return;

    const int w = getWidth();
    const int h = getHeight();
    // For example, four buttons in a 600 wide bar get 110 each (600 is at least 480), and in a 400
    // wide bar they get 400 / 4 - 10 = 90.
    const int buttonWidth = (stretchButtons || w < 120 * n) ? w / n - 10 : 110;

    int x = 5;

    for (auto* button : leftButtons)
    {
        button->setBounds (x, 10, buttonWidth, h - 20);
        x += buttonWidth + 10;
    }

    // With two right buttons of 110 in a 600 wide bar, the first starts at 365 and the last ends
    // at 595.
    x = w - rightButtons.size() * (buttonWidth + 5) - 5;

    for (auto* button : rightButtons)
    {
        button->setBounds (x, 10, buttonWidth, h - 20);
        x += buttonWidth + 10;
    }
}

std::optional<float> LuxanToolbar::labelHeight() const
{
    std::optional<float> row;
    for (auto* button : buttonsInAddingOrder)
        if (const auto height = button->largestLabelHeight(); height.has_value() && button->isVisible())
            row = row.has_value() ? std::min (*row, *height) : *height;
    return row;
}
