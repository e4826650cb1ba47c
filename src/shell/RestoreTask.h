#pragma once

#include "backup/TaskProgress.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RestoreStaging;

// Extracts a backup archive into the restore's staging folders on a worker thread behind a
// modal progress window without a cancel button, while the library database is closed.
// runThread (message thread) returns when run (worker) has ended; success is read after that.
class RestoreTask final : public juce::ThreadWithProgressWindow, private TaskProgress
{
public:
    RestoreTask (const juce::File& archive, RestoreStaging&);

    void run() override;

    juce::File archive;
    bool success = false;

private:
    void setProgress (double proportion) override { ThreadWithProgressWindow::setProgress (proportion); }
    void setStatusMessage (const juce::String& message) override
    {
        ThreadWithProgressWindow::setStatusMessage (message);
    }

    RestoreStaging& staging;
};
