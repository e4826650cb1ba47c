#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The program's log: what the framework and the libraries it loads write for a developer (the
// plug-in loader's lines, JACK's warnings about locking memory and finding its server) goes to
// this file instead of the terminal the program was started from. Each start trims the file to
// its last 128 KB. Made and destroyed on the message thread, the last thing to go; lines may
// come from any thread.
class ProgramLog final
{
public:
    explicit ProgramLog (const juce::File& file);
    ~ProgramLog();

    ProgramLog (const ProgramLog&) = delete;
    ProgramLog& operator= (const ProgramLog&) = delete;

    // Kestrune.log in the user's state folder: $XDG_STATE_HOME/Kestrune, or else
    // ~/.local/state/Kestrune.
    static juce::File defaultFile();

private:
    std::unique_ptr<juce::FileLogger> logger;
};
