// An OLA client standing in for the fixtures of a DMX universe, so that a test can see what
// the program's lighting controller sends: `ke_dmx_probe PORT UNIVERSE LOG` registers to the
// universe on the daemon at that RPC port and writes to the log file, flushed line by line:
//   "ready"                       once it is registered
//   "frame MS L1 ... L8"          every frame: MS its arrival on the monotonic clock (the
//                                 clock of the JACK probe and of the controller's call log),
//                                 then the levels of channels 1-8
// and ends on SIGTERM or SIGINT. It fails when it cannot reach the daemon.
#include "DmxListener.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
std::atomic<bool> stopRequested{false};

void onSignal (int)
{
    stopRequested = true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: ke_dmx_probe PORT UNIVERSE LOG\n");
        return 2;
    }
    std::signal (SIGTERM, onSignal);
    std::signal (SIGINT, onSignal);

    FILE* log = std::fopen (argv[3], "w");
    if (log == nullptr)
        return 1;

    auto onFrame = [&] (const DmxFrame& frame)
    {
        std::fprintf (log, "frame %.3f", frame.time * 1000.0);
        for (size_t channel = 0; channel < 8; ++channel)
            std::fprintf (log, " %d", frame.levels[channel]);
        std::fprintf (log, "\n");
        std::fflush (log);
    };
    DmxListener listener ((unsigned short)std::atoi (argv[1]), (unsigned int)std::strtoul (argv[2], nullptr, 10),
                          onFrame);
    if (!listener.isListening())
    {
        std::fprintf (stderr, "ke_dmx_probe: no OLA daemon on port %s\n", argv[1]);
        return 1;
    }
    std::fprintf (log, "ready\n");
    std::fflush (log);

    while (!stopRequested)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    return 0;
}
