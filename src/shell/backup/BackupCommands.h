#pragma once

#include "platform/Dialogs.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class RestoreStaging;
class TaskProgress;

// The backup and restore commands with every box they show, apart from the windows they run
// in: the long copies, the free-space query, the database check and the refresh of the views
// are handed in, so that all of it runs without a display. Message thread.
class BackupCommands
{
public:
    struct Environment
    {
        juce::Component* parent = nullptr; // of every box

        // Run the task behind its progress window until it ends; its result.
        std::function<bool (const juce::String& destination)> runBackupTask;
        std::function<bool (const juce::File& archive, RestoreStaging&)> runRestoreTask;

        // The free bytes of the volume holding the folder.
        std::function<juce::int64 (const juce::File& folder)> freeBytesOf;

        // Whether the open library database at the path is usable (upgrading an older one);
        // when not, it has shown why and closed the database.
        std::function<bool (const juce::String& path)> checkDatabaseVersion;

        // Resets every view after the library was replaced.
        std::function<void()> refreshAll;

        // Tests: called before each change a restore makes on disk (RestoreStaging).
        std::function<void()> beforeRestoreChange;
    };

    explicit BackupCommands (Environment);

    void backupShows();
    void restoreFromBackup();

    // The restore of a chosen file, after the warning and the file dialog.
    void restoreFrom (const juce::File& backup);

private:
    bool isRefusedBackupTarget (const juce::File&) const;
    bool reportUnrestorableTracks();
    bool checkArchive (const juce::File& archive);
    bool hasSpaceFor (juce::int64 besideDatabase, juce::int64 inMediaFolder);
    std::vector<juce::File> restoreDrives() const;
    juce::File fullRestoreDrive() const; // none when no drive of the restore is full
    bool openAndCheckDatabase (const juce::File&);
    Dialogs::ChooserRequest chooserFor (Dialogs::ChooserMode, const juce::String& title,
                                        const juce::String& patterns) const;

    Environment env;
};

// The body of the backup task: the database and every track's media file, by track name.
// Reads the library database from the worker thread. False, with nothing written, when a
// track's file could not be put back by a restore (isRestorableTrackPath).
bool runBackup (const juce::String& destination, TaskProgress&);

// Whether a restore of the entry that a backup writes for a track with this stored Path puts
// the file back where the track looks for it.
bool isRestorableTrackPath (const juce::String& path);

// Finishes or undoes a restore that the last run of the program did not end (a kill, a crash,
// a power cut), before the library database is opened. Shows why when it cannot. False when
// the library database must not be opened: an undo still to be finished would replace it.
bool recoverInterruptedRestore (juce::Component* parent);

// What became of a restore cut short of the library database at the given place, with the
// given media folder: whether it was finished or undone (or there was none to deal with; a box
// has said why when not), and whether that database may be opened (not while an undo still to
// be finished would replace it).
struct InterruptedRestore
{
    bool dealtWith = true;
    bool libraryMayOpen = true;
};
InterruptedRestore recoverInterruptedRestoreOf (const juce::File& databaseFile, const juce::File& mediaFolder,
                                                juce::Component* parent);
