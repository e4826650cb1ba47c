#pragma once

#include <juce_core/juce_core.h>

// What a long task tells its progress window. The worker thread calls both; a window shows
// the latest values on the message thread.
class TaskProgress
{
public:
    virtual ~TaskProgress() = default;

    virtual void setProgress (double proportion) = 0; // 0 ... 1
    virtual void setStatusMessage (const juce::String& message) = 0;
};
