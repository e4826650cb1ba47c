#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace
{
// Runs the message loop until `done` holds, for at most `limitMs`.
template <typename Condition> bool pumpUntil (Condition done, int limitMs = 20000)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32)limitMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= giveUpAt)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// A runtime folder of the test's own, as $XDG_RUNTIME_DIR, for as long as it lives.
class OwnRuntimeFolder
{
public:
    OwnRuntimeFolder()
    {
        char pattern[] = "/tmp/ke-runtime-XXXXXX";
        folder = juce::File (::mkdtemp (pattern));
        if (const char* before = std::getenv ("XDG_RUNTIME_DIR"))
            previous = before;
        ::setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~OwnRuntimeFolder()
    {
        if (previous.empty())
            ::unsetenv ("XDG_RUNTIME_DIR");
        else
            ::setenv ("XDG_RUNTIME_DIR", previous.c_str(), 1);
        folder.deleteRecursively();
    }

    juce::File folder;

private:
    std::string previous;
};
} // namespace

TEST (SingleInstance, ALaterStartOfTheUserFindsTheFirstAsksItToShowItselfAndStartsOnceItHasGone)
{
    juce::ScopedJuceInitialiser_GUI gui;
    OwnRuntimeFolder runtime;

    int asked = 0;
    auto first = std::make_unique<SingleInstance> ([&] { ++asked; });
    ASSERT_EQ (first->getStart(), SingleInstance::Start::first) << first->getProblem();

    SingleInstance second ({});
    EXPECT_EQ (second.getStart(), SingleInstance::Start::another);
    EXPECT_TRUE (second.tellFirst (5000));
    EXPECT_TRUE (pumpUntil ([&] { return asked == 1; })) << "the first start was not asked";

    first = nullptr;
    SingleInstance third ({});
    EXPECT_EQ (third.getStart(), SingleInstance::Start::first) << third.getProblem();
    EXPECT_FALSE (third.tellFirst (0));
}

// A lock file that cannot be opened is no lock: the start is refused, saying where.
TEST (SingleInstance, ALockThatCannotBeTakenIsNeverTakenForHeld)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const struct
    {
        const char* what;
        void (*make) (const juce::File& lock);
    } cases[] = {
        {"a folder in its place", [] (const juce::File& lock) { lock.createDirectory(); }},
        {"a link in its place",
         [] (const juce::File& lock) { lock.getSiblingFile ("elsewhere").createSymbolicLink (lock, true); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OwnRuntimeFolder runtime;
        const auto lock = runtime.folder.getChildFile ("kestrune-setlist.lock");
        c.make (lock);

        SingleInstance start ({});
        EXPECT_EQ (start.getStart(), SingleInstance::Start::refused);
        EXPECT_TRUE (start.getProblem().contains (lock.getFullPathName())) << start.getProblem();
    }
}

// A runtime folder that is not the user's own private one is not used: another user's
// (inherited through su) or one that others may write to.
TEST (SingleInstance, ARuntimeFolderThatIsNotTheUsersOwnPrivateOneIsNotUsed)
{
    OwnRuntimeFolder runtime;
    ASSERT_EQ (::chmod (runtime.folder.getFullPathName().toRawUTF8(), 0777), 0);

    juce::String problem;
    const auto folder = SingleInstance::userRuntimeFolder (problem);
    EXPECT_NE (folder, runtime.folder);

    ASSERT_EQ (::chmod (runtime.folder.getFullPathName().toRawUTF8(), 0700), 0);
    EXPECT_EQ (SingleInstance::userRuntimeFolder (problem), runtime.folder);
}

// SIGTERM, SIGHUP and SIGINT reach the message thread as a request to quit, also when the
// message loop is idle; once the watch is gone, a signal has the action it had before.
TEST (QuitSignals, EachQuitSignalReachesTheMessageThreadAndTheFormerActionComesBack)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct sigaction before = {};
    before.sa_handler = SIG_IGN;
    struct sigaction saved[3];
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    for (int i = 0; i < 3; ++i)
        ::sigaction (signals[i], &before, &saved[i]);

    for (int number : signals)
    {
        SCOPED_TRACE (number);
        int quits = 0;
        bool onMessageThread = false;
        {
            QuitSignals watch (
                [&]
                {
                    ++quits;
                    onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                });
            ::kill (::getpid(), number);
            EXPECT_TRUE (pumpUntil ([&] { return quits > 0; }));
            EXPECT_TRUE (onMessageThread);
        }
        struct sigaction now = {};
        ::sigaction (number, nullptr, &now);
        EXPECT_EQ (now.sa_handler, SIG_IGN);
    }

    for (int i = 0; i < 3; ++i)
        ::sigaction (signals[i], &saved[i], nullptr);
}
