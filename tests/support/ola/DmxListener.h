#pragma once

// Reads a DMX universe as a lighting fixture would see it: an OLA client of the daemon on the
// given RPC port, registered to the universe, keeping every frame that reaches it with the time
// it arrived (seconds on the steady clock, which is CLOCK_MONOTONIC).
//
// Threads: the client runs on a thread of its own; the other methods from any thread.
#include "Waiting.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct DmxFrame
{
    double time = 0.0;
    std::array<std::uint8_t, 512> levels{};
};

class DmxListener
{
public:
    // Says whether it reached the daemon through isListening(). `onFrame` is called on the
    // client's thread with each frame, besides keeping it.
    DmxListener (unsigned short port, unsigned int universe, std::function<void (const DmxFrame&)> onFrame = {});
    ~DmxListener();

    bool isListening() const { return listening; }

    std::vector<DmxFrame> frames() const;
    void clear();

    // Waits up to `seconds` (by default the tests' shared limit) for a frame for which `wanted`
    // holds, and says whether one came.
    bool waitFor (const std::function<bool (const DmxFrame&)>& wanted, double seconds = waitLimitMs / 1000.0) const;

private:
    struct Client;
    std::unique_ptr<Client> client;
    std::function<void (const DmxFrame&)> onFrame;
    bool listening = false;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::vector<DmxFrame> received;
    std::thread thread;
};
