/*
 * Ends the process through a replaceable handler, kept under a mutex so it may be swapped from any
 * thread.
 */
#include "ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
std::mutex handlerLock;
ProcessExit::Handler handler;
} // namespace

void ProcessExit::terminate (int exitCode)
{
    Handler current;
    {
        std::lock_guard<std::mutex> lock (handlerLock);
        // Copied out so the handler runs without the lock held and may itself call setHandler.
        current = handler;
    }

    if (current)
        current (exitCode); // may throw; if it returns, the process still ends

    std::fflush (stdout);
    std::fflush (stderr);
    std::_Exit (exitCode);
}

void ProcessExit::setHandler (Handler newHandler)
{
    std::lock_guard<std::mutex> lock (handlerLock);
    handler = std::move (newHandler);
}
