/*
 * Runs runBackup on the worker thread, reporting progress through this task, and keeps its result
 * in success.
 */
#include "BackupTask.h"

#include "backup/BackupCommands.h"

BackupTask::BackupTask (const juce::String& destinationPath)
    : juce::ThreadWithProgressWindow ("Creating backup file...", true, false, 10000), destination (destinationPath)
{
}

void BackupTask::run()
{
    success = runBackup (destination, *this);
}
