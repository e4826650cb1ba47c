#include "BackupCommands.h"

#include "BackupArchive.h"
#include "BackupArchiveReader.h"
#include "RestoreStaging.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "datastore/MediaFolder.h"
#include "datastore/SupportContact.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"

#include <sys/stat.h>

#include <vector>

namespace
{
juce::File mediaFolder()
{
    return juce::File (mediaFolderWithSlashes());
}

juce::File nearestExistingFolder (juce::File folder)
{
    while (!folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    return folder;
}

// When either cannot be asked, both are taken as one volume, which asks for more space.
bool onSameVolume (const juce::File& a, const juce::File& b)
{
    struct stat statA, statB;
    if (stat (a.getFullPathName().toRawUTF8(), &statA) != 0 || stat (b.getFullPathName().toRawUTF8(), &statB) != 0)
        return true;
    return statA.st_dev == statB.st_dev;
}

// A drive with less room than this left when a restore failed is one that filled up.
constexpr juce::int64 fullDriveBytes = 64 * 1024;

// Below a gigabyte a figure in gigabytes says nothing ("0.0 GB" for 17 MB).
juce::String describeBytes (juce::int64 bytes)
{
    constexpr double megabyte = 1 << 20, gigabyte = 1 << 30;
    if ((double)bytes >= gigabyte)
        return juce::String ((double)bytes / gigabyte, 1) + " GB";
    return juce::String ((double)bytes / megabyte, 1) + " MB";
}

void warn (const juce::String& title, const juce::String& message, juce::Component* parent)
{
    dialogs().showMessageBox (Dialogs::Icon::warning, title, message, "OK", parent);
}

// Why an undo could not be finished, what happens next and where its journal is.
void warnOriginalNotRestored (const RestoreStaging& staging, juce::Component* parent)
{
    const auto closed =
        staging.libraryMayOpen() ? juce::String() : juce::String (" Until then the library stays closed.");
    const auto journal = "\n\nThe restore's journal is " + staging.getJournalFile().getFullPathName() + ".";

    if (staging.undoWaitsForMedia())
    {
        warn ("Restore not undone yet",
              "The restore could not be undone yet: " + staging.getUndoProblem() +
                  " Is its drive connected?\n\nNothing more has been changed. The undo is finished when Kestrune "
                  "Setlist starts with the folder back." +
                  closed + journal,
              parent);
        return;
    }

    warn ("Fatal error #1010.",
          juce::String ("Could not restore original data. Please contact ") + supportContactAddress + "\n\n" +
              staging.getUndoProblem().trim() + "\n\nThe next start tries again." + closed + journal,
          parent);
}

// What an interrupted restore left is dealt with before the library opens or another restore
// begins; false when it could not be, and the box has said so.
bool dealtWithInterruptedRestore (RestoreStaging& staging, juce::Component* parent)
{
    switch (staging.recoverInterrupted())
    {
        case RestoreStaging::Recovery::incomplete:
            warnOriginalNotRestored (staging, parent);
            return false;

        case RestoreStaging::Recovery::notActedOn:
            // Moving the journal away is the one way on, and the next restore then replaces the
            // kept database: the box says where the user's own copies are before that happens.
            warn ("Interrupted restore",
                  "A restore of the library was cut short, and it cannot be finished or undone: its journal "
                  "cannot be read, was written by an earlier version of the program, or does not describe this "
                  "library's media folder. Nothing of it has been changed, and no restore can be made while it is "
                  "there.\n\nThe journal is " +
                      staging.getJournalFile().getFullPathName() +
                      "\n\nThe library as it was before that restore may be kept in " +
                      staging.getKeptDatabase().getFullPathName() + ", and the media files it replaced in " +
                      staging.getSetAsideFolder().getFullPathName() +
                      ". Copy them to a safe place before moving the journal away: the next restore replaces " +
                      staging.getKeptDatabase().getFileName() + ".\n\nPlease contact " + supportContactAddress + ".",
                  parent);
            return false;

        case RestoreStaging::Recovery::nothingLeft:
        case RestoreStaging::Recovery::undone:
        case RestoreStaging::Recovery::finished:
            break;
    }
    return true;
}
} // namespace

bool isRestorableTrackPath (const juce::String& path)
{
    const auto name = BackupNames::mediaEntryPrefix + path;
    if (name.getNumBytesAsUTF8() > (size_t)BackupArchiveReader::maxEntryNameBytes)
        return false;

    // A file reached through a link to a folder outside the media folder is one that a restore
    // will not write through.
    const auto restoredAt = mediaPathOfEntry (normaliseEntryName (name));
    const juce::File trackFile (AudioFileModel::fullPathOf (path));
    return restoredAt && fileInside (mediaFolder(), *restoredAt) == trackFile && liesInside (mediaFolder(), trackFile);
}

bool runBackup (const juce::String& destination, TaskProgress& task)
{
    juce::StringArray sources{LibraryDatabaseCheck::libraryPath()};
    juce::StringArray names{BackupNames::databaseEntry};

    for (auto& track : KeDatabase::getInstance()->searchAudioFiles ({}))
    {
        const auto path = track.getString ("Path");
        if (!isRestorableTrackPath (path))
            return false;

        sources.add (track.getFullPath());
        names.add (BackupNames::mediaEntryPrefix + path);
    }

    return writeBackupArchive (destination, sources, names, task);
}

bool recoverInterruptedRestore (juce::Component* parent)
{
    return recoverInterruptedRestoreOf (juce::File (LibraryDatabaseCheck::libraryPath()), mediaFolder(), parent)
        .libraryMayOpen;
}

InterruptedRestore recoverInterruptedRestoreOf (const juce::File& databaseFile, const juce::File& media,
                                                juce::Component* parent)
{
    RestoreStaging staging (databaseFile, media);
    const bool dealtWith = dealtWithInterruptedRestore (staging, parent);
    return {dealtWith, staging.libraryMayOpen()};
}

BackupCommands::BackupCommands (Environment environment) : env (std::move (environment)) {}

// Both file dialogs start in the folder of the last backup written, else in the documents.
Dialogs::ChooserRequest BackupCommands::chooserFor (Dialogs::ChooserMode mode, const juce::String& title,
                                                    const juce::String& patterns) const
{
    Dialogs::ChooserRequest request;
    request.mode = mode;
    request.title = title;
    request.patterns = patterns;
    // The backup asks itself, for the file it really writes: the extension is added after the
    // dialog.
    request.warnAboutOverwriting = false;

    const auto lastFolder = userSettings().getValue ("backupDir", {});
    request.initialLocation = juce::File::isAbsolutePath (lastFolder)
                                  ? juce::File (lastFolder)
                                  : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return request;
}

void BackupCommands::backupShows()
{
    if (!dialogs().showOkCancelBox (Dialogs::Icon::none, "Backup shows...",
                                    "This will create a backup file containing a complete copy of all your "
                                    "lightshows, shows and audio files. Continue?",
                                    "Yes", "No", env.parent))
        return;

    if (!reportUnrestorableTracks())
        return;

    const auto request = chooserFor (Dialogs::ChooserMode::saveFile, "Backup to .kxq file...", "*.kxq");

    for (;;)
    {
        const auto chosen = dialogs().chooseFiles (request);
        if (chosen.isEmpty())
            return;

        // A restore accepts only this exact extension.
        auto file = chosen.getFirst();
        if (file.getFileExtension() != BackupNames::archiveExtension)
            file = juce::File (file.getFullPathName() + BackupNames::archiveExtension);

        userSettings().setValue ("backupDir", file.getParentDirectory().getFullPathName());

        const bool refused = isRefusedBackupTarget (file);
        if (!refused && file.exists() &&
            !dialogs().showOkCancelBox (Dialogs::Icon::warning, "Overwrite?",
                                        "There is already a file called '" + file.getFileName() +
                                            "' in this folder.\n\nDo you want to overwrite it?",
                                        "Yes", "No", env.parent))
            continue;

        if (!refused && env.runBackupTask (file.getFullPathName()))
        {
            dialogs().showMessageBox (Dialogs::Icon::info, "Backup finished",
                                      "Data successfully backed up to '" + file.getFileName() + "'", "OK", env.parent);
            return;
        }

        warn ("Error", "Backup failed! Please try choosing a different location", env.parent);
    }
}

// Writing the archive over the library's own files would destroy what it is meant to keep.
bool BackupCommands::isRefusedBackupTarget (const juce::File& file) const
{
    return file == juce::File (LibraryDatabaseCheck::libraryPath()) || file.isAChildOf (mediaFolder());
}

// A backup that its own restore would refuse is no backup: such tracks are named before any
// file is chosen.
bool BackupCommands::reportUnrestorableTracks()
{
    juce::StringArray tracks;
    // A track without a path has no file to back up: the backup fails at its entry.
    for (auto& track : KeDatabase::getInstance()->searchAudioFiles ({}))
        if (const auto path = track.getString ("Path"); path.isNotEmpty() && !isRestorableTrackPath (path))
            tracks.add (track.getString ("Name") + " (" + path + ")");

    if (tracks.isEmpty())
        return true;

    juce::String list;
    for (int i = 0; i < juce::jmin (5, tracks.size()); ++i)
        list << "\n" << tracks[i];
    if (tracks.size() > 5)
        list << "\n(and " << (tracks.size() - 5) << " more)";

    warn ("Backup not possible",
          "A restore could not put back the media files of these tracks, because of the way their paths are "
          "stored:\n" +
              list +
              "\n\nMove them to a folder of the library (Tracks > Move selected tracks...), then back up "
              "again.",
          env.parent);
    return false;
}

void BackupCommands::restoreFromBackup()
{
    if (!dialogs().showOkCancelBox (Dialogs::Icon::warning, "Warning!!!",
                                    "Restoring from a backup will delete all your\nexisting lightshows, shows and "
                                    "audio files.\n\nWe recommend you backup your existing shows\nbefore proceeding "
                                    "(File > Backup shows...).\n\nDo you really want to continue with the restore?",
                                    "Yes", "No", env.parent))
        return;

    const auto chosen = dialogs().chooseFiles (
        chooserFor (Dialogs::ChooserMode::openFile, "Choose a backup to load...", "*.qbk,*.kxq"));
    if (!chosen.isEmpty())
        restoreFrom (chosen.getFirst());
}

void BackupCommands::restoreFrom (const juce::File& backup)
{
    if (!backup.existsAsFile())
    {
        warn ("Error", "Backup '" + backup.getFileName() + "' not found.", env.parent);
        return;
    }

    const auto extension = backup.getFileExtension();
    const bool isArchive = extension == BackupNames::archiveExtension;
    if (!isArchive && extension != BackupNames::oldBackupExtension)
    {
        warn ("Filename incorrect", "Backup files end with '.kxq' or '.qbk'", env.parent);
        return;
    }

    if (isArchive && !checkArchive (backup))
        return;

    auto* database = KeDatabase::getInstance();
    database->close();

    const juce::File databaseFile (LibraryDatabaseCheck::libraryPath());
    RestoreStaging staging (databaseFile, mediaFolder());
    staging.beforeEachChange = env.beforeRestoreChange;

    // What an earlier restore left is dealt with first: undoing it needs the kept database that
    // this one is about to replace, and its journal the place this one's would take.
    if (!dealtWithInterruptedRestore (staging, env.parent))
    {
        if (staging.libraryMayOpen())
            openAndCheckDatabase (databaseFile);
        return;
    }

    if (!staging.keepDatabase())
    {
        warn ("Fatal error", "Could not backup existing database. Aborting restore process.", env.parent);
        openAndCheckDatabase (databaseFile);
        return;
    }

    const bool staged = isArchive ? env.runRestoreTask (backup, staging) : staging.stageDatabaseCopy (backup);

    // The restored database must open and pass the check before anything is replaced.
    bool restored = staged && openAndCheckDatabase (staging.getStagedDatabase());
    database->close();
    restored = restored && staging.commit() && openAndCheckDatabase (databaseFile) && staging.finish();

    const auto reportRestored = [&] (const juce::String& afterwards)
    {
        if (env.refreshAll)
            env.refreshAll();
        dialogs().showMessageBox (Dialogs::Icon::info, "Restore finished", "Backup restored successfully!" + afterwards,
                                  "OK", env.parent);
    };

    if (restored)
    {
        reportRestored ({});
        return;
    }

    // Asked before the undo frees the room that the staged copies took.
    const auto fullDrive = fullRestoreDrive();

    database->close();
    const bool undone = staging.rollback();

    // The restore was recorded as standing and that could not be taken back: it stands, and
    // saying that it failed would be told to a user whose next start finishes it.
    if (!undone && staging.restoreStands() && openAndCheckDatabase (databaseFile))
    {
        reportRestored ("\n\nThe disk reported an error as the restore was recorded. The files it replaced are "
                        "deleted when Kestrune Setlist next starts.");
        return;
    }

    if (undone)
        warn ("Restore failed",
              fullDrive == juce::File() ? juce::String ("The backup file could not be loaded. Original data restored.")
                                        : "The drive that holds " + fullDrive.getFullPathName() +
                                              " became full during the restore. Original data restored.",
              env.parent);
    else
        warnOriginalNotRestored (staging, env.parent);

    // After an undo that is not finished the library opens only when nothing will replace it.
    if (staging.libraryMayOpen())
        openAndCheckDatabase (databaseFile);
}

bool BackupCommands::openAndCheckDatabase (const juce::File& file)
{
    const auto path = file.getFullPathName();
    return KeDatabase::getInstance()->open (path) && env.checkDatabaseVersion (path);
}

bool BackupCommands::checkArchive (const juce::File& archive)
{
    juce::int64 databaseBytes = 0, mediaBytes = 0;
    juce::StringArray mediaPaths;
    bool found = false;

    {
        BackupArchiveReader reader;
        if (!reader.open (archive))
        {
            warn ("Invalid ZIP file", "Could not open " + archive.getFileName() + ", aborting restore process.",
                  env.parent);
            return false;
        }

        for (juce::int64 i = 0; i < reader.getNumEntries(); ++i)
        {
            const auto entry = reader.getEntry (i);
            if (!entry)
                continue;

            const bool isDatabase = entry->name == BackupNames::databaseEntry;
            found = found || isDatabase;
            (isDatabase ? databaseBytes : mediaBytes) += entry->size;
            if (const auto path = mediaPathOfEntry (entry->name))
                mediaPaths.add (*path);
        }
    }

    // A staged database of an older version is upgraded where it is staged: a copy of it is
    // kept first, and SQLite's journal of the upgrade can grow as large as the file.
    const auto upgradeBytes = 2 * databaseBytes;
    const auto besideDatabase = databaseBytes + upgradeBytes +
                                juce::File (LibraryDatabaseCheck::libraryPath()).getSize() +
                                RestoreStaging::spaceForJournal (mediaFolder(), mediaPaths);
    if (!hasSpaceFor (besideDatabase, mediaBytes))
        return false;

    if (!found)
    {
        warn ("Invalid ZIP file", archive.getFileName() + " is not a Kestrune Setlist backup", env.parent);
        return false;
    }

    return true;
}

// The entries are staged beside the database and inside the media folder, each on its own
// volume: the media folder may be a drive of its own. Beside the database go the staged
// database, the kept copy of the current one and the journal; an undo that copies the kept
// database back needs no more, since the staged copies are deleted first.
bool BackupCommands::hasSpaceFor (juce::int64 besideDatabase, juce::int64 inMediaFolder)
{
    const auto drives = restoreDrives();
    std::vector<juce::int64> needs{besideDatabase + inMediaFolder};
    if (drives.size() > 1)
        needs = {besideDatabase, inMediaFolder};

    for (size_t i = 0; i < drives.size(); ++i)
    {
        const auto free = env.freeBytesOf (drives[i]);
        if (free < needs[i])
        {
            warn ("Insufficient disk space",
                  // Never "0.0 MB" for a need that is not nothing.
                  "You need " + describeBytes (juce::jmax (needs[i], (juce::int64) (1 << 20) / 10)) +
                      " of free disk space to restore this backup.\n\nThe drive that holds " +
                      drives[i].getFullPathName() + " has " + describeBytes (free) + " free.",
                  env.parent);
            return false;
        }
    }

    return true;
}

// The folder beside the database, and the nearest existing folder of the media folder when
// that lies on another volume.
std::vector<juce::File> BackupCommands::restoreDrives() const
{
    const auto databaseFolder = juce::File (LibraryDatabaseCheck::libraryPath()).getParentDirectory();
    const auto mediaVolume = nearestExistingFolder (mediaFolder());
    if (onSameVolume (databaseFolder, mediaVolume))
        return {databaseFolder};
    return {databaseFolder, mediaVolume};
}

juce::File BackupCommands::fullRestoreDrive() const
{
    for (auto& drive : restoreDrives())
        if (env.freeBytesOf (drive) < fullDriveBytes)
            return drive;
    return {};
}
