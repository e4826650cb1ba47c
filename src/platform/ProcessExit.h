#pragma once

#include <functional>

// Ending the process at once with an exit code, as the program does when its library
// database or its lighting software is missing. Everything that must survive (the settings)
// has to be saved before this is called.
//
// Tests install a handler that throws, to see the code without losing the test process,
// or run the program in a child process.
class ProcessExit
{
public:
    using Handler = std::function<void (int exitCode)>;

    [[noreturn]] static void terminate (int exitCode);

    // nullptr restores the default, which ends the process without running static destructors
    // (the audio and MIDI threads may still be running).
    static void setHandler (Handler handler);
};
