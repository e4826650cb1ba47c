/*
 * Runs a background thread that asks the look function for the current look and pushes it through
 * the DmxSender. The constructor starts the thread. wake and the destructor set flags under `lock`
 * and notify `changed`. The thread reads those flags under the lock, then connects, asks for the
 * look and sends with the lock released, and finally sleeps on `changed` until its next deadline.
 */
#include "LightOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
constexpr double fadeFrameSeconds = 0.02;
constexpr double keepAliveSeconds = 0.5;
constexpr double retrySeconds = 1.0;
} // namespace

// strtol's end pointer is not checked, so "9011x" gives 9011. An unset variable, a zero, a
// negative number or anything above 65535 falls back to 9010.
unsigned short olaPortFromEnvironment()
{
    if (const char* text = std::getenv ("KE_OLA_PORT"))
    {
        const long port = std::strtol (text, nullptr, 10);
        if (port > 0 && port < 65536)
            return (unsigned short)port;
    }
    return 9010;
}

double LightOutput::now()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

LightOutput::LightOutput (std::unique_ptr<DmxSender> s, std::function<DmxLook (double)> l)
    : sender (std::move (s)), look (std::move (l))
{
    // The thread starts in the body, after `sender` and `look` have been set, because run calls
    // both of them.
    thread = std::thread ([this] { run(); });
}

LightOutput::~LightOutput()
{
    // This is set before the lock is taken because connect watches it: a connect that is still
    // blocking gives up, and the join below can return.
    unloading = true;
    {
        std::lock_guard<std::mutex> sl (lock);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void LightOutput::wake()
{
    {
        std::lock_guard<std::mutex> sl (lock);
        woken = true;
    }
    changed.notify_all();
}

void LightOutput::run()
{
    double nextAttempt = 0.0, nextKeepAlive = 0.0;
    DmxLook sent;
    bool sentAny = false;
    std::unique_lock<std::mutex> sl (lock);
    for (;;)
    {
        // The flags are copied and `woken` is cleared while the lock is held. The lock is then
        // released so the network calls and the look never run under it. One wake causes one extra
        // send.
        const bool stop = stopping;
        const bool wasWoken = woken;
        woken = false;
        sl.unlock();

        if (stop)
        {
            // Lights left on go dark. olad drops what it has not yet read from a client that
            // hangs up, so the blackout is given time to be read.
            if (connected && sentAny && sent.levels != DmxLevels{} && sender->send (sent.universe, DmxLevels{}))
                std::this_thread::sleep_for (std::chrono::milliseconds (150));
            sender->disconnect();
            connected = false;
            return;
        }

        const auto time = now();
        if (!connected && time >= nextAttempt)
        {
            connected = sender->connect (unloading);
            nextAttempt = time + retrySeconds;
            // Clearing this makes the first pass after a reconnect send the current look at once.
            sentAny = false;
        }

        const DmxLook current = look (time);
        // A look that has not changed is not sent again until the keep-alive is due, unless a wake
        // or a fade asks for it.
        if (connected && (wasWoken || current.fading || time >= nextKeepAlive || !sentAny ||
                          current.levels != sent.levels || current.universe != sent.universe))
        {
            if (sender->send (current.universe, current.levels))
            {
                sent = current;
                sentAny = true;
                nextKeepAlive = time + keepAliveSeconds;
            }
            else
            {
                // A failed send is treated as a lost connection. The next connect attempt comes
                // retrySeconds later.
                sender->disconnect();
                connected = false;
                nextAttempt = time + retrySeconds;
            }
        }

        // Connected at t=10.0 and not fading, with the last send at 10.0, the wait is 0.5 s. An
        // overdue deadline gives a negative wait, which the call below clamps to 0.
        const double wait = connected ? (current.fading ? fadeFrameSeconds : nextKeepAlive - time) : nextAttempt - time;
        sl.lock();
        // The predicate catches a wake or stop that was set while the lock was released, and it
        // ignores spurious wakeups.
        changed.wait_for (sl, std::chrono::duration<double> (std::max (0.0, wait)),
                          [this] { return woken || stopping; });
    }
}
