#pragma once

#include <cstddef>

// Counts the heap allocations made by the current thread while a counter is alive.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;
};
