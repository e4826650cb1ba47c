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

void warn (const juce::String& title, const juce::String& message, juce::Component* parent)
{
    dialogs().showMessageBox (Dialogs::Icon::warning, title, message, "OK", parent);
}

void warnOriginalNotRestored (juce::Component* parent)
{
    warn ("Fatal error #1010.",
          juce::String ("Could not restore original data. Please contact ") + supportContactAddress, parent);
}

// What an interrupted restore left is dealt with before the library opens or another restore
// begins; false when it could not be, and the box has said so.
bool dealtWithInterruptedRestore (RestoreStaging& staging, juce::Component* parent)
{
    switch (staging.recoverInterrupted())
    {
        case RestoreStaging::Recovery::incomplete:
            warnOriginalNotRestored (parent);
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

    const auto restoredAt = mediaPathOfEntry (normaliseEntryName (name));
    return restoredAt && mediaFolder().getChildFile (*restoredAt) == juce::File (AudioFileModel::fullPathOf (path));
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

void recoverInterruptedRestore (juce::Component* parent)
{
    recoverInterruptedRestoreOf (juce::File (LibraryDatabaseCheck::libraryPath()), mediaFolder(), parent);
}

bool recoverInterruptedRestoreOf (const juce::File& databaseFile, const juce::File& media, juce::Component* parent)
{
    RestoreStaging staging (databaseFile, media);
    return dealtWithInterruptedRestore (staging, parent);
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

    if (restored)
    {
        if (env.refreshAll)
            env.refreshAll();
        dialogs().showMessageBox (Dialogs::Icon::info, "Restore finished", "Backup restored successfully!", "OK",
                                  env.parent);
        return;
    }

    database->close();
    if (staging.rollback())
        warn ("Restore failed", "The backup file could not be loaded. Original data restored.", env.parent);
    else
        warnOriginalNotRestored (env.parent);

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

    const auto besideDatabase = databaseBytes + juce::File (LibraryDatabaseCheck::libraryPath()).getSize() +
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
    struct Need
    {
        juce::File folder;
        juce::int64 bytes;
    };

    const auto databaseFolder = juce::File (LibraryDatabaseCheck::libraryPath()).getParentDirectory();
    const auto mediaVolume = nearestExistingFolder (mediaFolder());

    std::vector<Need> needs;
    if (onSameVolume (databaseFolder, mediaVolume))
        needs = {{databaseFolder, besideDatabase + inMediaFolder}};
    else
        needs = {{databaseFolder, besideDatabase}, {mediaVolume, inMediaFolder}};

    for (auto& need : needs)
    {
        if (env.freeBytesOf (need.folder) < need.bytes)
        {
            const double gigabytes = (double)need.bytes / (double)(1 << 30);
            warn ("Insufficient disk space",
                  "You need " + juce::String (gigabytes, 1) + " GB of free disk space to restore this backup.",
                  env.parent);
            return false;
        }
    }

    return true;
}
