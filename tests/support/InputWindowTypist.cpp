/*
 * A 20 ms timer waits for a modal alert window and for the keyboard focus to reach it, then sends
 * the text and Return through the window's peer. One more timer turn 2 s later closes the window
 * if it is still modal.
 */
#include "InputWindowTypist.h"

InputWindowTypist::InputWindowTypist (juce::String textToType) : text (std::move (textToType))
{
    startTimer (20);
}

void InputWindowTypist::timerCallback()
{
    // This is the turn 2 s after typing. The window is still modal only if the keys did not close
    // it.
    if (typed)
    {
        stopTimer();
        if (typedInto != nullptr && typedInto->isCurrentlyModal())
            typedInto->exitModalState (0);
        return;
    }

    auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    if (window == nullptr)
        return;

    auto* owner = juce::Component::getCurrentlyFocusedComponent();
    const bool inWindow = owner != nullptr && window->isParentOf (owner);
    // The display may hand the new window the focus a moment after it opens.
    if (!inWindow && ++waits < 250)
        return;
    // 250 turns of 20 ms give the focus about 5 s to arrive before typing begins anyway.
    stopTimer();

    if (inWindow)
    {
        focusedName = owner->getName();
        focusedOnTextField = dynamic_cast<juce::TextEditor*> (owner) != nullptr;
    }
    typed = true;
    if (auto* peer = window->getPeer())
    {
        for (auto c : text)
        {
            const juce::ModifierKeys modifiers (
                juce::CharacterFunctions::isUpperCase (c) ? juce::ModifierKeys::shiftModifier : 0);
            // An uppercase letter goes as its lowercase key code plus Shift, with itself as the
            // text: 'A' is key 'a', Shift, text 'A'.
            juce::ModifierKeys::currentModifiers = modifiers;
            peer->handleKeyPress (juce::KeyPress ((int)juce::CharacterFunctions::toLowerCase (c), modifiers, c));
        }
        juce::ModifierKeys::currentModifiers = {};
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    typedInto = window;
    startTimer (2000);
}
