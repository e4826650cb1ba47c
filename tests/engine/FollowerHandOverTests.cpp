// The request to switch to a follower, between the message thread and the audio thread.
#include "engine/FollowerHandOver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
FollowerHandOver::Request requestFor (juce::uint32 song, bool loop = false)
{
    FollowerHandOver::Request r;
    r.forSong = song;
    r.loop = loop;
    return r;
}
} // namespace

// Each case: what the message thread does around the audio thread's take, and whether the take
// gets the request.
TEST (FollowerHandOver, TheAudioThreadTakesTheRequestWholeOrNotAtAll)
{
    using H = FollowerHandOver;
    const struct
    {
        const char* name;
        std::function<void (H&)> before;
        juce::uint32 playing;
        bool taken;
    } cases[] = {
        {"armed for the song that plays", [] (H& h) { h.arm (requestFor (5)); }, 5, true},
        {"nothing armed", [] (H&) {}, 5, false},
        {"armed for the song before", [] (H& h) { h.arm (requestFor (4)); }, 5, false},
        {"held by a stop",
         [] (H& h)
         {
             h.arm (requestFor (5));
             h.hold();
         },
         5, false},
        {"held, then armed again",
         [] (H& h)
         {
             h.hold();
             h.arm (requestFor (5));
         },
         5, false},
        {"held, then started again",
         [] (H& h)
         {
             h.arm (requestFor (5));
             h.hold();
             h.release();
         },
         5, true},
        {"withdrawn",
         [] (H& h)
         {
             h.arm (requestFor (5));
             h.withdraw();
         },
         5, false},
        {"replaced",
         [] (H& h)
         {
             h.arm (requestFor (4));
             h.arm (requestFor (5, true));
         },
         5, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        H handOver;
        c.before (handOver);
        const auto taken = handOver.take (c.playing);
        EXPECT_EQ (taken.has_value(), c.taken);
        EXPECT_EQ (handOver.wasTaken(), c.taken);
        // Taken once only.
        EXPECT_FALSE (handOver.take (c.playing).has_value());
    }
}

TEST (FollowerHandOver, WhatComesAfterTheTakeFindsTheSwitchMade)
{
    FollowerHandOver handOver;
    ASSERT_TRUE (handOver.arm (requestFor (9, true)));
    const auto taken = handOver.take (9);
    ASSERT_TRUE (taken.has_value());
    EXPECT_TRUE (taken->loop);

    // Too late to hold it back or to replace it: the stop applies to the song switched to, and
    // nothing else is armed until the switch has been adopted.
    EXPECT_FALSE (handOver.hold());
    EXPECT_FALSE (handOver.arm (requestFor (9)));
    EXPECT_EQ (handOver.withdraw(), FollowerHandOver::Withdrawn::taken);

    // Adopted: the stop still holds back the next request until a start.
    handOver.clearTaken();
    EXPECT_FALSE (handOver.wasTaken());
    ASSERT_TRUE (handOver.arm (requestFor (10)));
    EXPECT_FALSE (handOver.take (10).has_value());
    handOver.release();
    EXPECT_TRUE (handOver.take (10).has_value());
}
