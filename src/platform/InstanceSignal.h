#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <thread>

// A second start of the program asks the running one to show its window. The framework hands a
// second start's command line to the running program through a broadcast that it does not
// implement on Linux, so the running program listens on a local socket of its own instead. The
// socket is in the abstract namespace (nothing on the disk to clean up after a crash), and as
// machine-wide as the framework's single-instance lock it stands beside.
class InstanceSignal
{
public:
    // Listens until destroyed; each connection runs `onAnotherStart` on the message thread. A
    // name another process listens on already leaves this one deaf.
    InstanceSignal (const juce::String& name, std::function<void()> onAnotherStart);
    ~InstanceSignal();

    // From a second start: tells the program listening under the name, waiting up to
    // `patienceMs` for it to listen (it may be starting up). False when none did.
    static bool tellRunningInstance (const juce::String& name, int patienceMs);

private:
    void listen();

    int socketFd = -1;
    int stopPipe[2] = {-1, -1};
    std::shared_ptr<std::function<void()>> callback;
    std::thread listener;
};
