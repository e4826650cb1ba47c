#pragma once

#include "backup/TaskProgress.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Writes the backup archive on a worker thread behind a modal progress window without a
// cancel button. runThread (message thread) returns when run (worker) has ended; success is
// read after that.
class BackupTask final : public juce::ThreadWithProgressWindow, private TaskProgress
{
public:
    explicit BackupTask (const juce::String& destinationPath);

    void run() override;

    juce::String destination;
    bool success = false;

private:
    void setProgress (double proportion) override { ThreadWithProgressWindow::setProgress (proportion); }
    void setStatusMessage (const juce::String& message) override
    {
        ThreadWithProgressWindow::setStatusMessage (message);
    }
};
