#pragma once

#include "LightingControlTable.h"

#include <juce_core/juce_core.h>

#include <atomic>

// The host's side of the lighting controller. The table is called on the message thread, but
// for the show's clock: it fires cues (setTempo, triggerPreset, the catch-up) and, when the
// player goes on by itself with a song of another show, switches the show (loadShow). The
// controller may call the two callbacks from any of its threads, so they do nothing but set
// the request flags that the main window's timer consumes.

// The controller's table; null until the lighting start-up has succeeded, and again once the
// graph that holds the controller has let it go.
extern LightingControlTable* lightingControlTable;

// Handed to the controller by address, so it lives for the whole process.
extern LightingHostCallbacks lightingHostCallbacks;

// "Kestrune Active" or "LUXAN", the product in use.
extern juce::String lightingProductName;

extern std::atomic<bool> startStopRequested;
extern std::atomic<bool> rewindRequested;

void onLightingStartStopRequest();
void onLightingRewindRequest();

// A text returned by the controller, copied before the next call can overwrite it.
juce::String copyLightingText (const char* text);

// The bank names of the controller's current show, in its order (a bank's number is its index).
juce::StringArray getLightingBankNames (const LightingControlTable&);

// The preset names of one bank, in its order.
juce::StringArray getLightingPresetNames (const LightingControlTable&, const juce::String& bank);
