#pragma once

#include "workspace/show/ShowEngine.h"

#include <atomic>

// The main player as the show engine sees it, for tests without a sound card: it stands where
// the test puts it, and counts the engine's requests to stop both players. It never counts as
// playing, so the engine sends no chunk ahead of its time. The show's clock may read it.
class StandingPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return position.load(); }
    double getOutputLatency() override { return latency.load(); }
    bool isPlaying() override { return false; }
    void stopBoth() override { ++stops; }

    std::atomic<double> position{0.0};
    std::atomic<double> latency{0.0};
    int stops = 0;
};
