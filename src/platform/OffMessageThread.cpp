/*
 * Runs the work on a spare thread while the message thread goes on dispatching its messages until
 * the work ends.
 */
#include "OffMessageThread.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

void runOffMessageThread (const std::function<void()>& work)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
    {
        work();
        return;
    }

    std::atomic<bool> done{false};
    std::thread worker (
        [&]
        {
            work();
            done = true;
        });
    // The atomic flag, not a message, marks the end, so each loop turn dispatches for up to 2 ms
    // and then checks it.
    while (!done.load())
        messages->runDispatchLoopUntil (2);
    worker.join();
}
