#pragma once

// Sends the controller's look to the lighting daemon from a thread of its own, so that no
// caller waits on the network or on a daemon that is not there: frames go out at once after
// every change, every 20 ms while anything fades and every half second otherwise. Without a
// connection it tries again every second and, once connected, sends the current look at once.
//
// Threads: wake, isConnected and the constructor and destructor from any thread; the look and
// the sender are called on the output thread only.
#include "LightRig.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Where the frames go; OLA's daemon behind makeOlaSender.
class DmxSender
{
public:
    virtual ~DmxSender() = default;
    // Gives up, unconnected, as soon as `giveUp` is set.
    virtual bool connect (const std::atomic<bool>& giveUp) = 0;
    // False when the connection is gone.
    virtual bool send (unsigned int universe, const DmxLevels&) = 0;
    virtual void disconnect() = 0;
};

// OLA's daemon on this RPC port; it is never started from here.
std::unique_ptr<DmxSender> makeOlaSender (unsigned short port);

// The RPC port named by KE_OLA_PORT, else OLA's default.
unsigned short olaPortFromEnvironment();

struct DmxLook
{
    unsigned int universe = 1;
    DmxLevels levels{};
    bool fading = false;
};

class LightOutput
{
public:
    // `look` is asked for the look at the time it is given (seconds on the steady clock).
    LightOutput (std::unique_ptr<DmxSender>, std::function<DmxLook (double now)> look);
    // Blacks out what it left lit, then stops the thread; a connection being made is given up.
    ~LightOutput();

    // The look has changed: send it now.
    void wake();
    bool isConnected() const { return connected; }

    static double now();

private:
    void run();

    std::unique_ptr<DmxSender> sender;
    std::function<DmxLook (double)> look;
    std::atomic<bool> connected{false};
    std::atomic<bool> unloading{false};
    std::mutex lock;
    std::condition_variable changed;
    bool woken = false, stopping = false;
    std::thread thread;
};
