#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class InstanceSignal;

// One program per user, and so per library: a lock in the user's own runtime folder, taken
// before anything else and held until the object goes (after the library is closed), with the
// signal by which a later start of the same user's program asks this one to show its window.
// Another user's program has a folder, a lock and a signal of its own.
class SingleInstance
{
public:
    enum class Start
    {
        first,   // this process holds the lock and listens
        another, // the user's program runs already
        refused  // no lock could be taken: running on would risk two programs on one library
    };

    // `onAnotherStart` runs on the message thread whenever a later start asks.
    explicit SingleInstance (std::function<void()> onAnotherStart);
    ~SingleInstance();

    Start getStart() const { return start; }
    // Why the start was refused, for the user: names the folder.
    juce::String getProblem() const { return problem; }

    // As another start: asks the first to show its window, giving it `patienceMs` to listen.
    bool tellFirst (int patienceMs) const;

    // $XDG_RUNTIME_DIR when it is the user's own private folder (one inherited from another user
    // by `su` is not), otherwise a folder named with the user id in /tmp, made private. An
    // invalid folder when neither is usable, with the reason in `problem`.
    static juce::File userRuntimeFolder (juce::String& problem);

private:
    juce::File folder;
    int lockFd = -1;
    Start start = Start::refused;
    juce::String problem;
    std::unique_ptr<InstanceSignal> signal;
};
