#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class BackupArchiveReader;
class TaskProgress;

// Where an entry of a backup archive belongs.
struct RestorePlace
{
    bool isDatabase = false;
    juce::String relativePath; // inside the media folder, "/" separators; empty for the database
    juce::String label;        // what the progress window names it
};

// Replacing the library with the contents of a backup so that a failure at any step leaves
// the library database and every media file exactly as they were. Everything is first
// extracted into staging folders beside its target (the same volume, so that placing it is a
// rename) and checked; only then are the files moved into place, with each replaced media file
// set aside until the restored library has opened. The database it replaces is kept as a copy
// beside it ("Kestrune.db2"), which also puts it back.
//
// stageArchive runs on the restore task's worker thread while the library database is closed;
// everything else on the message thread.
class RestoreStaging
{
public:
    RestoreStaging (const juce::File& databaseFile, const juce::File& mediaFolder);

    // Discards whatever is staged; files set aside by a commit that was neither finished nor
    // rolled back are left where they are.
    ~RestoreStaging();

    // Where the entry with this normalised name belongs: the database entry, or a media entry
    // under the exact media prefix whose path has no empty, "." or ".." step. Nothing for any
    // other name.
    std::optional<RestorePlace> placeOf (const juce::String& entryName) const;

    // Copies the current database over "Kestrune.db2" beside it.
    bool keepDatabase();
    juce::File getKeptDatabase() const;

    // Extracts every entry of the archive into the staging folders, in archive order, with
    // progress and status for each. Directory entries are skipped. False at the first entry
    // that cannot be placed (a name that is too long included) or extracted whole.
    bool stageArchive (const juce::File& archive, TaskProgress&);

    // An old-style backup: a copy of the database file and nothing else.
    bool stageDatabaseCopy (const juce::File& databaseCopy);

    // The staged database, to be opened and checked before commit; a file that does not exist
    // when nothing was staged.
    juce::File getStagedDatabase() const;

    // Moves the staged media files, then the staged database, into place. False, with
    // everything back as it was, when a move fails.
    bool commit();

    // After a commit: puts every replaced media file back, removes the placed ones and copies
    // the kept database back. False when something could not be put back.
    bool rollback();

    // After a commit that stands: deletes the replaced files and the overview caches of every
    // placed media file, which describe what was there before.
    void finish();

private:
    struct StagedMedia
    {
        juce::String relativePath;
        juce::File staged;
        juce::File target;
        juce::File setAside;
        bool replaced = false;
        bool placed = false;
    };

    juce::File stagingFolderFor (const juce::File& target, const juce::String& purpose) const;
    bool stageEntry (BackupArchiveReader&, juce::int64 index, const RestorePlace&);
    bool placeMedia (StagedMedia&);
    bool createFoldersUpTo (const juce::File& folder);
    bool undoMedia();

    juce::File databaseFile, mediaFolder;
    juce::File databaseStaging, mediaStaging, setAsideFolder;
    std::vector<StagedMedia> media;
    std::vector<juce::File> createdFolders; // inside the media folder, outermost first
    bool databaseReplaced = false;
};
