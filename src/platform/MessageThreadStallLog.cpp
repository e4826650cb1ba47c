#include "MessageThreadStallLog.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Shared with the beats in the message queue, which may outlive the log when it goes with
// one still waiting.
struct MessageThreadStallLog::Beats
{
    juce::File log;
    double reportOverMs = 0.0;
    int beatMs = 0;
    std::atomic<bool> waiting{false};

    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
};

MessageThreadStallLog::MessageThreadStallLog (const juce::File& log, double reportOverMs, int beatMs)
    : beats (std::make_shared<Beats>())
{
    beats->log = log;
    beats->reportOverMs = reportOverMs;
    beats->beatMs = beatMs;

    poster = std::thread (
        [beats = beats]
        {
            std::unique_lock<std::mutex> held (beats->lock);
            while (!beats->stopping)
            {
                // Only when the last beat has run: a stall then holds one beat, whose lateness
                // is the stall's length, where a beat a tick would queue up and be counted again
                // and again.
                if (!beats->waiting.exchange (true))
                {
                    const double posted = juce::Time::getMillisecondCounterHiRes();
                    const bool sent = juce::MessageManager::callAsync (
                        [beats, posted]
                        {
                            const double ran = juce::Time::getMillisecondCounterHiRes();
                            if (ran - posted > beats->reportOverMs)
                                beats->log.appendText (juce::String (ran, 3) + " " + juce::String (ran - posted, 1) +
                                                       "\n");
                            beats->waiting = false;
                        });
                    if (!sent)
                        beats->waiting = false;
                }
                beats->wake.wait_for (held, std::chrono::milliseconds (beats->beatMs), [&] { return beats->stopping; });
            }
        });
}

MessageThreadStallLog::~MessageThreadStallLog()
{
    {
        const std::lock_guard<std::mutex> held (beats->lock);
        beats->stopping = true;
    }
    beats->wake.notify_all();
    poster.join();
}

std::unique_ptr<MessageThreadStallLog> MessageThreadStallLog::fromEnvironment()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("KE_MESSAGE_STALL_LOG", {});
    if (!juce::File::isAbsolutePath (path))
        return nullptr;
    return std::make_unique<MessageThreadStallLog> (juce::File (path), 20.0, 10);
}
