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

// Replacing the library with the contents of a backup, all or nothing, even across a kill, a
// power cut or a full drive.
//
// Every entry is first extracted on the volume of its target, so that placing it is a rename:
// the database into a folder beside it, the media files into a folder inside the media folder
// (which may be a drive of its own). Nothing of the library changes until every entry is
// staged, the staged database has passed its check and every staged byte is on the disk.
// Then a journal beside the database records each media file to be placed and whether it
// replaces one, and only once the journal reads back as written are the files moved into place:
// each replaced media file is set aside inside the media folder, and the database goes last.
// Once the restored database has passed its check in place the journal says so.
//
// Each restore stages and sets aside in folders of its own, named after it in its journal:
// the media folder may be shared with another library, and an earlier restore may have left
// files behind. Only what this restore made is ever moved back or deleted.
//
// An interrupted restore is dealt with at the next start or restore by the journal alone:
// without one, nothing of the library was touched and the staged copies are deleted; before
// the restored database stood it is undone (every set-aside file goes back, every new one is
// removed, the database is copied back from "Kestrune.db2", the copy of it kept before anything
// was staged); after, it is finished (the set-aside files and the overview caches of the
// placed files are deleted). Each step of both can be repeated, so an interruption of the
// recovery itself is recovered the same way. A journal that does not read back whole, or that
// names another media folder or anything outside this one, is acted on by nobody.
//
// Every file that this relies on is written whole and waited for on the disk, and so is every
// folder that a rename changed before the next step relies on it; a write or a wait that fails,
// a full drive included, fails its step. Nothing is written or deleted through a link that
// leads out of the media folder. While the media folder cannot be found (its drive is not
// connected: this restore's set-aside folder, made before its journal, is not there) an undo
// waits for it rather than take what it cannot see for never set aside or placed.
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
        incomplete, // a set-aside file or the database could not be put back, or the media folder
                    // cannot be found: all is kept for another try
        notActedOn  // a journal that cannot be read or is not this library's: nothing was touched
    };

    RestoreStaging (const juce::File& databaseFile, const juce::File& mediaFolder);

    // Deletes the staged copies unless a journal exists: from then on only the journal decides.
    ~RestoreStaging();

    // Finishes or undoes a restore that was cut short, and removes its folders.
    Recovery recoverInterrupted();

    // Where the entry with this normalised name belongs: the database entry, or a media entry
    // (mediaPathOfEntry) inside the media folder. Nothing for any other name.
    std::optional<RestorePlace> placeOf (const juce::String& entryName) const;

    // The journal that an interrupted restore leaves beside the database.
    juce::File getJournalFile() const { return journalFile; }

    // The room beside the database that the journal of a restore of these media files (paths
    // inside the media folder) takes at most, with the copy that replaces it when it changes.
    static juce::int64 spaceForJournal (const juce::File& mediaFolder, const juce::StringArray& mediaPaths);

    // The folder inside the media folder in which restores set aside the files they replace.
    juce::File getSetAsideFolder() const { return setAsideFolder; }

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
    // failed: rollback then puts everything back. Until finish, an interruption undoes it.
    bool commit();

    // Undoes whatever was staged or committed. False when something could not be put back;
    // the journal and the set-aside files then stay for the next start. While the media folder
    // cannot be found (its drive not connected), nothing is undone and the undo waits for it.
    bool rollback();

    // Why the last undo (rollback or recovery) could not be finished; whether it waits for the
    // media folder.
    juce::String getUndoProblem() const { return undoProblem; }
    bool undoWaitsForMedia() const { return mediaMissing; }

    // Whether the last undo found the restore recorded as one that stands, and could not take
    // that back: the restored library is in place and the next start finishes the restore.
    bool restoreStands() const { return stands; }

    // Whether the library database may be opened: not while a journal says that an undo is yet
    // to copy the kept database over it, which would throw away every change made meanwhile.
    bool libraryMayOpen() const;

    // After a commit whose database has passed its check in place: marks the restore as one that
    // stands, then deletes its set-aside files, the overview caches of the placed files, which
    // describe what was there before, and its staging folders. False, with nothing deleted,
    // when the mark cannot be written: rollback then undoes the restore.
    bool finish();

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

        juce::String restore; // names this restore's own folders
        Database database = Database::beingReplaced;
        juce::File mediaFolder;
        std::vector<MediaFile> media;
        juce::StringArray createdFolders; // relative, outermost first

        bool operator== (const Journal&) const;
    };

    static juce::String textOf (const Journal&);

    juce::File stagingOf (const juce::String& name) const;
    juce::File setAsideOf (const juce::String& name) const;
    void changing();
    bool beginStaging();
    bool stageEntry (BackupArchiveReader&, juce::int64 index, const RestorePlace&);
    bool writeJournal (const Journal&);
    std::optional<Journal> readJournal() const;
    bool moveIntoPlace (const Journal&);
    bool undo (Journal);
    void finish (const Journal&);
    bool discardStaging();
    void removeIfEmpty (const juce::File& folder);

    juce::File databaseFile, mediaFolder;
    juce::File databaseStaging, mediaStaging, setAsideFolder, journalFile;
    const juce::String restore; // this restore's name, for the folders it stages and sets aside in
    std::vector<StagedMedia> media;
    std::optional<Journal> lastJournal; // the state this object last recorded, or tried to
    juce::String undoProblem;
    bool mediaMissing = false;
    bool stands = false;
};
