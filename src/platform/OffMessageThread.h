#pragma once

#include <functional>

// Long file work (copies, syncs, opening readers) that the message thread asks for: on the
// message thread it runs on a thread of its own while the message thread goes on handling its
// messages (painting, timers, the show's screen), and returns once it is done. Elsewhere, and
// before the message manager exists, it just runs. The caller must expect messages to be handled
// during the call, as in a modal box.
void runOffMessageThread (const std::function<void()>& work);
