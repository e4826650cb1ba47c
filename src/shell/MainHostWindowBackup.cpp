// The main window's backup and restore commands: the headless commands, run with the real
// progress windows, free-space query, database check and views.
#include "MainHostWindow.h"

#include "BackupTask.h"
#include "RestoreTask.h"
#include "backup/BackupCommands.h"

namespace
{
BackupCommands::Environment backupEnvironment (MainHostWindow& window)
{
    BackupCommands::Environment env;
    env.parent = &window;
    env.runBackupTask = [] (const juce::String& destination)
    {
        BackupTask task (destination);
        task.runThread();
        return task.success;
    };
    env.runRestoreTask = [] (const juce::File& archive, RestoreStaging& staging)
    {
        RestoreTask task (archive, staging);
        task.runThread();
        return task.success;
    };
    env.freeBytesOf = [] (const juce::File& folder) { return folder.getBytesFreeOnVolume(); };
    env.checkDatabaseVersion = [&window] (const juce::String& path) { return window.checkDatabaseVersion (path); };
    env.refreshAll = [&window] { window.refreshAll (true); };
    return env;
}
} // namespace

void MainHostWindow::backupShows()
{
    BackupCommands (backupEnvironment (*this)).backupShows();
}

void MainHostWindow::restoreFromBackup()
{
    BackupCommands (backupEnvironment (*this)).restoreFromBackup();
}
