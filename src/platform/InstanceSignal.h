#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <thread>

// A second start of the program asks the running one to show its window. The framework hands a
// second start's command line to the running program through a broadcast that it does not
// implement on Linux, so the running program listens on a local socket of its own instead. The
// socket lies in the user's private runtime folder beside the single-instance lock, so that
// only the same user's start reaches it and no other user can take its name first.
class InstanceSignal
{
public:
    // Listens on `socketFile` until destroyed; each connection runs `onAnotherStart` on the
    // message thread. Whoever calls this must hold the lock that `socketFile` stands beside: a
    // file left there by a program that ended is taken over. A socket that cannot be made (a
    // path too long for one) leaves this one deaf.
    InstanceSignal (const juce::File& socketFile, std::function<void()> onAnotherStart);
    ~InstanceSignal();

    bool isListening() const { return listener.joinable(); }

    // From a second start: tells the program listening on `socketFile`, waiting up to
    // `patienceMs` for it to listen (it may be starting up). False when none did.
    static bool tellRunningInstance (const juce::File& socketFile, int patienceMs);

private:
    void listen();

    juce::File file;
    int socketFd = -1;
    int stopPipe[2] = {-1, -1};
    std::shared_ptr<std::function<void()>> callback;
    std::thread listener;
};
