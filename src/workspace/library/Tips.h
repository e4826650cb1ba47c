#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

// One-time tips. Message thread.

// Shows the tip in a box with "OK" and "Don't show tip again", over `parent` or, without one,
// the main window; nothing when the user has asked not to see it again. The setting that
// remembers that is the key followed by "Tip" (not added twice). Every answer but "OK" stores
// it and saves the settings at once.
void showTip (juce::String key, const juce::String& text, juce::Component* parent = nullptr);

// The grid-mode tip, shown the first time in a run that the set player appears; a user who
// keeps answering "OK" sees it once per run, not at every switch.
void showGridModeTipOncePerRun();

extern bool gridModeTipShown;
