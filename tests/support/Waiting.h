#pragma once

#include <functional>

// The most a test waits for what is sure to come: far beyond what the slowest, busiest machine
// needs, so that reaching it means the thing never came. A wait never stands in for a
// condition; the limit only ends a test that would otherwise hang.
constexpr int waitLimitMs = 60000;

// Runs the message loop until the condition holds; false when `timeoutMs` passed first.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = waitLimitMs);

// Runs the message loop until every message posted before the call has been delivered (they
// are delivered in the order posted), however long a loaded machine takes over them.
void pumpPostedMessages();

// Looks at the condition every few milliseconds until it holds, for a thread without a message
// loop; false when `timeoutMs` passed first.
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = waitLimitMs);
