/*
 * Defines the two lifecycle flags, both false at static initialisation.
 */
#include "AppState.h"

std::atomic<bool> appInitialised { false };
std::atomic<bool> appQuitting { false };
