#pragma once

#include <functional>

// SIGTERM (kill, a logout, a shutdown), SIGHUP (the terminal closed) and SIGINT (Ctrl-C) end the
// program the way its close button does, so that every ending stops the show, darkens the stage
// and saves what must be saved. The handler itself only writes the signal's number to a pipe;
// the message thread reads it, also while a modal box runs, and calls `onQuit` there.
//
// One at a time in a process; the actions the signals had before come back when it goes.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuit);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> onQuit;
};
