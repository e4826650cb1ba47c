#pragma once

#include "workspace/ShowEngine.h"

// The main player as the show engine sees it, for tests without a sound card: it stands where
// the test puts it, and counts the engine's requests to stop both players.
class StandingPlayer final : public ShowEngine::Player
{
public:
    double getPosition() override { return position; }
    double getOutputLatency() override { return latency; }
    void stopBoth() override { ++stops; }

    double position = 0.0;
    double latency = 0.0;
    int stops = 0;
};
