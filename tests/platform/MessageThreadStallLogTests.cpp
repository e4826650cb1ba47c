#include "TestFiles.h"
#include "platform/MessageThreadStallLog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// A message thread held for 200 ms is one line in the log, its end on the clock the other logs
// use and its length near the hold's. Lower bounds only on lengths: a loaded machine stretches them.
TEST (MessageThreadStallLog, AHeldMessageThreadIsOneLineWithTheLengthOfTheHold)
{
    ASSERT_EQ (unsetenv ("KE_MESSAGE_STALL_LOG"), 0);
    EXPECT_EQ (MessageThreadStallLog::fromEnvironment(), nullptr);

    auto* messages = juce::MessageManager::getInstance();
    TemporaryFolder temporary;
    const auto log = temporary.folder.getChildFile ("stalls.log");
    ASSERT_EQ (setenv ("KE_MESSAGE_STALL_LOG", log.getFullPathName().toRawUTF8(), 1), 0);
    auto stalls = MessageThreadStallLog::fromEnvironment();
    ASSERT_NE (stalls, nullptr);
    messages->runDispatchLoopUntil (100);

    const double heldFrom = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (200);
    const auto until = juce::Time::getMillisecondCounter() + 2000;
    while (!log.existsAsFile() && juce::Time::getMillisecondCounter() < until)
        messages->runDispatchLoopUntil (20);
    messages->runDispatchLoopUntil (100);
    stalls = nullptr;
    const double checkedAt = juce::Time::getMillisecondCounterHiRes();

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();
    int holds = 0;
    for (auto& line : lines)
    {
        const double ranAt = line.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
        const double late = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
        if (late < 150.0)
            continue;
        ++holds;
        EXPECT_GE (ranAt, heldFrom + 150.0) << line;
        EXPECT_LE (ranAt, checkedAt) << line;
    }
    EXPECT_EQ (holds, 1) << lines.joinIntoString ("\n");
    juce::MessageManager::deleteInstance();
}
