#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <thread>

// How long the message thread could not run, for the benchmarks: a thread of its own posts the
// message thread a beat every few milliseconds, one at a time, and each beat that runs more than
// a threshold after it was posted appends a line to a file:
//   <when it ran, ms on the monotonic clock as juce::Time::getMillisecondCounterHiRes> <ms late>
// e.g. "81234.512 212.4". A stall is one line, the time of its end and its length (known to a
// beat), whatever its length: a stall of the message thread holds one beat, never a queue of them.
//
// Constructed and destroyed on the message thread; the beats run there too.
class MessageThreadStallLog final
{
public:
    MessageThreadStallLog (const juce::File& log, double reportOverMs, int beatMs);
    ~MessageThreadStallLog();

    MessageThreadStallLog (const MessageThreadStallLog&) = delete;
    MessageThreadStallLog& operator= (const MessageThreadStallLog&) = delete;

    // The log KE_MESSAGE_STALL_LOG names (an absolute path), reporting stalls over 20 ms with a
    // beat every 10 ms; nothing, and so no thread, when it names none.
    static std::unique_ptr<MessageThreadStallLog> fromEnvironment();

private:
    struct Beats;
    std::shared_ptr<Beats> beats;
    std::thread poster;
};
