#pragma once

#include <juce_core/juce_core.h>

#include <functional>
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

// Replacing the library with the contents of a backup, all or nothing, even across a kill or a
// power cut.
//
// Every entry is first extracted on the volume of its target, so that placing it is a rename:
// the database into a folder beside it, the media files into a folder inside the media folder
// (which may be a drive of its own). Nothing of the library changes until every entry is
// staged, the staged database has passed its check and every staged byte is on the disk.
// Then a journal beside the database records each media file to be placed and whether it
// replaces one, and only then are the files moved into place: each replaced media file is set
// aside inside the media folder, and the database goes last. Once the database is in place the
// journal says so.
//
// An interrupted restore is dealt with at the next start or restore by the journal alone:
// without one, nothing of the library was touched and the staged copies are deleted; before
// the database was in place it is undone (every set-aside file goes back, every new one is
// removed, the database is copied back from "Kestrune.db2", the copy of it kept before anything
// was staged); after, it is finished (the set-aside files and the overview caches of the
// placed files are deleted). Each step of both can be repeated, so an interruption of the
// recovery itself is recovered the same way.
//
// stageArchive runs on the restore task's worker thread while the library database is closed;
// everything else on the message thread with the database closed.
class RestoreStaging
{
public:
    enum class Recovery
    {
        nothingLeft,
        undone,
        finished,
        incomplete // a set-aside file or the database could not be put back: all is kept for another try
    };

    RestoreStaging (const juce::File& databaseFile, const juce::File& mediaFolder);

    // Deletes the staged copies unless a journal exists: from then on only the journal decides.
    ~RestoreStaging();

    // Finishes or undoes a restore that was cut short, and removes its folders.
    Recovery recoverInterrupted();

    // Where the entry with this normalised name belongs: the database entry, or a media entry
    // (mediaPathOfEntry) inside the media folder. Nothing for any other name.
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

    // Moves the staged media files, then the staged database, into place. False when a step
    // failed: rollback then puts everything back.
    bool commit();

    // Undoes whatever was staged or committed. False when something could not be put back;
    // the journal and the set-aside files then stay for the next start.
    bool rollback();

    // After a commit that stands: deletes the set-aside files, the overview caches of the placed
    // files, which describe what was there before, and the staging folders.
    void finish();

    // Called before each change that the restore or a recovery makes on disk, on the thread
    // that makes it. Tests end the process there to see what a kill at that point leaves.
    std::function<void()> beforeEachChange;

private:
    struct StagedMedia
    {
        juce::String relativePath;
        juce::File staged;
    };

    struct Journal
    {
        enum class Database
        {
            beingReplaced, // an undo copies the kept database back
            replaced,      // the restore stands: a recovery finishes it
            putBack        // the kept database is back: an undo leaves it alone
        };

        struct MediaFile
        {
            juce::String path;         // relative to the media folder
            bool replacesFile = false; // a file was there before the restore, and is set aside
        };

        Database database = Database::beingReplaced;
        juce::File mediaFolder;
        std::vector<MediaFile> media;
        juce::StringArray createdFolders; // relative, outermost first
    };

    void useMediaFolder (const juce::File&);
    void changing();
    bool stageEntry (BackupArchiveReader&, juce::int64 index, const RestorePlace&);
    bool writeJournal (const Journal&);
    std::optional<Journal> readJournal() const;
    bool moveIntoPlace (const Journal&);
    bool undo (Journal);
    void finish (const Journal&);
    bool discardStaging();

    juce::File databaseFile, mediaFolder;
    juce::File databaseStaging, mediaStaging, setAsideFolder, journalFile;
    std::vector<StagedMedia> media;
};
