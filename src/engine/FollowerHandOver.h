#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

// The hand-over of the song that follows, between the message thread, which decides it, and the
// audio thread, which switches to it at the sample where the song that plays ends. The request is
// one word: the song it follows, the follower's loop flag, whether it switches where a leading
// player does, and whether a stop holds it back. The audio thread takes it in one atomic step or
// not at all, so whatever the message thread does (a stop, a withdrawal, another request) comes
// either wholly before the switch or wholly after it, never in the middle of it.
//
// The follower's own record (its transport and gains) is the player's: it is written before the
// request is armed and left alone until the request is withdrawn or the switch adopted.
//
// Threads: take runs on the audio thread; everything else on the message thread.
class FollowerHandOver
{
public:
    struct Request
    {
        juce::uint32 forSong = 0; // the player's count of songs made current, for the song it follows
        bool loop = false;
        // A click player: it switches where its leader does, the leader's switches counted from here.
        bool followsLeader = false;
        juce::uint32 leaderSwitchesAtArm = 0;
    };

    // Replaces a request not taken yet; false, with nothing changed, when the last one was taken
    // and its switch has not been adopted.
    bool arm (const Request&) noexcept;
    enum class Withdrawn
    {
        nothing,
        withdrawn,
        taken // the switch happened: the follower plays
    };
    Withdrawn withdraw() noexcept;
    // A stop or a fade-out holds back the switch until the next start; false when it came too late
    // (the switch was taken): the stop then applies to the song switched to.
    bool hold() noexcept;
    void release() noexcept;
    // The switch has been adopted by the message thread: nothing is armed any more.
    void clearTaken() noexcept;

    bool isArmed() const noexcept { return stateOf (word.load()) == armed; }
    bool wasTaken() const noexcept { return stateOf (word.load()) == taken; }
    bool isHeld() const noexcept { return (word.load() & heldBit) != 0; }
    // The armed request, whether or not it is held.
    std::optional<Request> peek() const noexcept;

    // Audio thread: the armed request for song `currentSong`, now taken; nothing when none is
    // armed, a stop holds it, or it was armed for another song.
    std::optional<Request> take (juce::uint32 currentSong) noexcept;

private:
    static constexpr juce::uint64 stateMask = 3, empty = 0, armed = 1, taken = 2;
    static constexpr juce::uint64 heldBit = 1u << 2, loopBit = 1u << 3, leaderBit = 1u << 4;
    static juce::uint64 stateOf (juce::uint64 w) noexcept { return w & stateMask; }
    static juce::uint64 pack (const Request&) noexcept;
    static Request unpack (juce::uint64) noexcept;
    // Sets the request's state, keeping the held bit; false when the change is refused.
    template <typename Change> bool update (Change&&) noexcept;

    std::atomic<juce::uint64> word{empty};
};
