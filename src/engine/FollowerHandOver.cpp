/*
 * Keeps the follow-up request in one atomic 64-bit word, so the message and audio threads exchange
 * it without locks. Message-thread calls go through update, a compare-and-swap loop that
 * recomputes the new word from the latest stored value. The audio thread's take makes its own
 * single swap from armed to taken. The held bit survives every state change, so a stop given
 * before a request is armed or replaced still holds it back.
 */
#include "engine/FollowerHandOver.h"

// Layout of the word: state (2 bits), held, loop, follows a leader, then the song it follows and
// the leader's switches at arming, 16 bits each (compared modulo 2^16: a request lives for one
// song, far fewer than 65536 songs).
juce::uint64 FollowerHandOver::pack (const Request& r) noexcept
{
    return armed | (r.loop ? loopBit : 0) | (r.followsLeader ? leaderBit : 0) |
           ((juce::uint64) (r.forSong & 0xffffu) << 16) | ((juce::uint64) (r.leaderSwitchesAtArm & 0xffffu) << 32);
}

FollowerHandOver::Request FollowerHandOver::unpack (juce::uint64 w) noexcept
{
    Request r;
    r.loop = (w & loopBit) != 0;
    r.followsLeader = (w & leaderBit) != 0;
    r.forSong = (juce::uint32) ((w >> 16) & 0xffffu);
    r.leaderSwitchesAtArm = (juce::uint32) ((w >> 32) & 0xffffu);
    return r;
}

template <typename Change> bool FollowerHandOver::update (Change&& change) noexcept
{
    auto current = word.load();
    for (;;)
    {
        // On a failed exchange, compare_exchange_weak reloads current, so the change is worked out
        // again from the value now stored; spurious failures just loop.
        const auto next = change (current);
        // A refused change writes nothing to the word.
        if (!next)
            return false;
        if (word.compare_exchange_weak (current, *next))
            return true;
    }
}

bool FollowerHandOver::arm (const Request& request) noexcept
{
    return update (
        [&] (juce::uint64 w) -> std::optional<juce::uint64>
        {
            if (stateOf (w) == taken)
                return std::nullopt;
            // Keeps the held bit, so a request that replaces a held one stays held.
            return pack (request) | (w & heldBit);
        });
}

FollowerHandOver::Withdrawn FollowerHandOver::withdraw() noexcept
{
    auto result = Withdrawn::nothing;
    update (
        [&] (juce::uint64 w) -> std::optional<juce::uint64>
        {
            // Worked out afresh on every retry, so the result describes the word that was actually
            // replaced.
            result = stateOf (w) == taken   ? Withdrawn::taken
                     : stateOf (w) == armed ? Withdrawn::withdrawn
                                            : Withdrawn::nothing;
            if (result != Withdrawn::withdrawn)
                return std::nullopt;
            return w & heldBit;
        });
    return result;
}

bool FollowerHandOver::hold() noexcept
{
    bool inTime = true;
    update (
        [&] (juce::uint64 w) -> std::optional<juce::uint64>
        {
            inTime = stateOf (w) != taken;
            // Set even when the switch was already taken, so the hold also covers the next request
            // armed.
            return w | heldBit;
        });
    return inTime;
}

void FollowerHandOver::release() noexcept
{
    update ([] (juce::uint64 w) -> std::optional<juce::uint64> { return w & ~heldBit; });
}

void FollowerHandOver::clearTaken() noexcept
{
    update (
        [] (juce::uint64 w) -> std::optional<juce::uint64>
        {
            if (stateOf (w) != taken)
                return std::nullopt;
            // The state goes back to empty; the held bit is kept.
            return w & heldBit;
        });
}

std::optional<FollowerHandOver::Request> FollowerHandOver::peek() const noexcept
{
    const auto w = word.load();
    if (stateOf (w) != armed)
        return std::nullopt;
    return unpack (w);
}

std::optional<FollowerHandOver::Request> FollowerHandOver::take (juce::uint32 currentSong) noexcept
{
    auto w = word.load();
    for (;;)
    {
        // Songs are compared on their low 16 bits: a request armed for song 70000 stores 4464, and
        // take with currentSong 70000 also compares 4464.
        if (stateOf (w) != armed || (w & heldBit) != 0 || unpack (w).forSong != (currentSong & 0xffffu))
            return std::nullopt;
        // Only the state bits change; on success w still holds the value swapped out, so unpack(w)
        // is the request as it was armed.
        if (word.compare_exchange_weak (w, (w & ~stateMask) | taken))
            return unpack (w);
    }
}
