/*
 * Both waits share one loop that checks the condition before each pause, so a condition that is
 * already true returns at once. They differ only in how they pause: by running the message loop
 * for 10 ms, or by sleeping 2 ms.
 */
#include "Waiting.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace
{
// Whether the condition came to hold before the limit, doing `meanwhile` between two looks.
bool holdsWithin (const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& meanwhile)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        meanwhile();
    }
    return true;
}
} // namespace

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return holdsWithin (condition, timeoutMs, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); });
}

void pumpPostedMessages()
{
    // Shared so that a marker delivered after the wait gave up still has a flag to set.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    pumpUntil ([&] { return delivered->load(); });
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return holdsWithin (condition, timeoutMs, [] { juce::Thread::sleep (2); });
}
