#pragma once

#include <juce_events/juce_events.h>

#include <memory>

// The framework reads the X display's events only when its connection to the display has
// new data. Any call that waits for an answer from the display (where the pointer is, a
// window's attributes) reads the events that arrived meanwhile into the X library's own queue,
// where they then wait for the next event to come: a key pressed or a button released by a
// hand that then keeps still would wait unnoticed. While this object lives it looks at that
// queue every few milliseconds and, when events wait there, has the display send the program
// an empty message, so that the framework reads them all at once.
//
// Message thread only. Does nothing where there is no X display.
class DisplayEventWake final : private juce::Timer
{
public:
    DisplayEventWake();
    ~DisplayEventWake() override;

    DisplayEventWake (const DisplayEventWake&) = delete;
    DisplayEventWake& operator= (const DisplayEventWake&) = delete;

private:
    void timerCallback() override;

    struct Connection;
    std::unique_ptr<Connection> connection;
};
