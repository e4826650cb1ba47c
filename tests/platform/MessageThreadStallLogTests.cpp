#include "TestFiles.h"
#include "Waiting.h"
#include "platform/MessageThreadStallLog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// A message thread held for a second is one line in the log, its end on the clock the other logs
// use and its length near the hold's. Lower bounds only on lengths: a loaded machine stretches
// them, and may stall the thread at other times too, which are lines of their own.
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

    struct Line
    {
        double ranAt, late;
    };
    const auto readLines = [&]
    {
        juce::StringArray text;
        text.addLines (log.loadFileAsString());
        text.removeEmptyStrings();
        std::vector<Line> lines;
        for (auto& line : text)
            lines.push_back ({line.upToFirstOccurrenceOf (" ", false, false).getDoubleValue(),
                              line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue()});
        return lines;
    };

    constexpr double holdMs = 1000.0;
    const double heldFrom = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep ((int)holdMs);
    const double heldUntil = juce::Time::getMillisecondCounterHiRes();
    // The lines of stalls that overlap the hold: the hold's own, and any that a beat per tick
    // would add.
    const auto overHold = [&]
    {
        std::vector<Line> over;
        for (auto& line : readLines())
            if (line.ranAt > heldFrom && line.ranAt - line.late < heldUntil)
                over.push_back (line);
        return over;
    };
    EXPECT_TRUE (pumpUntil ([&] { return !overHold().empty(); }));
    messages->runDispatchLoopUntil (100);
    stalls = nullptr;

    const auto lines = overHold();
    ASSERT_EQ (lines.size(), 1u) << log.loadFileAsString();
    EXPECT_GE (lines[0].ranAt, heldUntil);
    EXPECT_GE (lines[0].late, holdMs / 2) << "the line is not the hold's length";
    juce::MessageManager::deleteInstance();
}
