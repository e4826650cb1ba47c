#pragma once

#include <cstddef>

// Counts the mutexes the current thread locks (or tries to) while a counter is alive. Not
// available under ThreadSanitizer, which watches the same calls.
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();

    std::size_t count() const;

    static bool isAvailable();
};
