/*
 * Runs the archive staging on the worker thread, reporting progress through this window, and
 * records whether it succeeded.
 */
#include "RestoreTask.h"

#include "backup/RestoreStaging.h"

RestoreTask::RestoreTask (const juce::File& archiveFile, RestoreStaging& s)
    : juce::ThreadWithProgressWindow ("Restoring from backup...", true, false, 10000), archive (archiveFile),
      staging (s)
{
}

void RestoreTask::run()
{
    success = staging.stageArchive (archive, *this);
}
