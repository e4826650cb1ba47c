#pragma once

#include <atomic>

// Where the process is in its life. The message thread writes these; timers, listeners and
// the MIDI input thread read them to stay quiet before start-up has finished and once
// shut-down has begun.
extern std::atomic<bool> appInitialised;
extern std::atomic<bool> appQuitting;
