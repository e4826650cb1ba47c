#include "RestoreStaging.h"

#include "BackupArchive.h"
#include "BackupArchiveReader.h"
#include "TaskProgress.h"

#include "datastore/MediaFolder.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace
{
juce::File partialOf (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".partial");
}

// Waits until the file's bytes, or a folder's entries, are on the disk. Only this restore's
// files are waited for, not whatever else the machine has still to write.
bool putOnDisk (const juce::File& fileOrFolder)
{
    const int fd = ::open (fileOrFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    const bool synced = ::fsync (fd) == 0;
    return ::close (fd) == 0 && synced;
}

// The copy is written beside the target and on the disk before it takes the target's place,
// so the target is either the old file or the whole new one, whatever happens.
bool copyFileReplacing (const juce::File& source, const juce::File& target)
{
    const auto partial = partialOf (target);
    if (source.copyFileTo (partial) && putOnDisk (partial) && renameReplacing (partial, target))
        return true;

    partial.deleteFile();
    return false;
}

bool writeFileReplacing (const juce::File& target, const juce::String& text)
{
    const auto partial = partialOf (target);
    if (partial.replaceWithText (text, false, false, "\n") && putOnDisk (partial) && renameReplacing (partial, target))
        return putOnDisk (target.getParentDirectory());

    partial.deleteFile();
    return false;
}

// The journal's names of RestoreStaging::Journal::Database, in its order.
const char* const databaseStateNames[] = {"being replaced", "replaced", "put back"};

// A path read back from a journal: one that a backup entry could have placed.
bool isMediaPath (const juce::String& relativePath)
{
    return mediaPathOfEntry (BackupNames::mediaEntryPrefix + relativePath) == relativePath;
}
} // namespace

RestoreStaging::RestoreStaging (const juce::File& database, const juce::File& media) : databaseFile (database)
{
    databaseStaging = databaseFile.getSiblingFile ("." + databaseFile.getFileName() + ".restore");
    journalFile = databaseFile.getSiblingFile ("." + databaseFile.getFileName() + ".restore-journal");
    useMediaFolder (media);
}

RestoreStaging::~RestoreStaging()
{
    if (!journalFile.exists())
        discardStaging();
}

void RestoreStaging::useMediaFolder (const juce::File& folder)
{
    mediaFolder = folder;
    mediaStaging = mediaFolder.getChildFile (BackupNames::mediaStagingFolder);
    setAsideFolder = mediaFolder.getChildFile (BackupNames::replacedMediaFolder);
}

void RestoreStaging::changing()
{
    if (beforeEachChange)
        beforeEachChange();
}

std::optional<RestorePlace> RestoreStaging::placeOf (const juce::String& entryName) const
{
    if (entryName == BackupNames::databaseEntry)
        return RestorePlace{true, {}, "Database"};

    const auto relativePath = mediaPathOfEntry (entryName);
    if (!relativePath || !mediaFolder.getChildFile (*relativePath).isAChildOf (mediaFolder))
        return std::nullopt;

    return RestorePlace{false, *relativePath, entryName.fromFirstOccurrenceOf ("MediaFiles", false, false)};
}

bool RestoreStaging::keepDatabase()
{
    changing();
    return copyFileReplacing (databaseFile, getKeptDatabase());
}

juce::File RestoreStaging::getKeptDatabase() const
{
    return databaseFile.getSiblingFile (databaseFile.getFileName() + "2");
}

juce::File RestoreStaging::getStagedDatabase() const
{
    return databaseStaging.getChildFile (databaseFile.getFileName());
}

bool RestoreStaging::stageArchive (const juce::File& archive, TaskProgress& progress)
{
    BackupArchiveReader reader;
    if (!reader.open (archive))
        return false;

    const auto count = reader.getNumEntries();
    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto entry = reader.getEntry (i);
        const auto place = entry && !entry->nameTooLong ? placeOf (entry->name) : std::nullopt;

        progress.setProgress ((double)(i + 1) / (double)(count + 1));
        progress.setStatusMessage ("Restoring '" + (place ? place->label : juce::String()));

        if (entry && entry->isDirectory)
            continue;

        // Nothing is replaced until every entry is in hand, so the first failure decides.
        if (!place || !stageEntry (reader, i, *place))
            return false;
    }

    return true;
}

bool RestoreStaging::stageEntry (BackupArchiveReader& reader, juce::int64 index, const RestorePlace& place)
{
    changing();

    if (place.isDatabase)
        return extractBackupEntry (reader, index, getStagedDatabase());

    auto found = std::find_if (media.begin(), media.end(),
                               [&] (const StagedMedia& m) { return m.relativePath == place.relativePath; });
    if (found == media.end())
        found =
            media.insert (media.end(), StagedMedia{place.relativePath, mediaStaging.getChildFile (place.relativePath)});

    return extractBackupEntry (reader, index, found->staged);
}

bool RestoreStaging::stageDatabaseCopy (const juce::File& databaseCopy)
{
    changing();
    return databaseStaging.createDirectory() && databaseCopy.copyFileTo (getStagedDatabase());
}

bool RestoreStaging::commit()
{
    if (!getStagedDatabase().existsAsFile())
        return false;

    Journal journal;
    journal.mediaFolder = mediaFolder;

    for (auto& m : media)
    {
        const auto target = mediaFolder.getChildFile (m.relativePath);
        if (target.isDirectory())
            return false;

        journal.media.push_back ({m.relativePath, target.existsAsFile()});

        juce::StringArray missing;
        for (auto f = target.getParentDirectory(); !f.exists() && f.isAChildOf (mediaFolder);
             f = f.getParentDirectory())
            missing.insert (0, f.getRelativePathFrom (mediaFolder));
        for (auto& folder : missing)
            journal.createdFolders.addIfNotAlreadyThere (folder);
    }

    // The staged files were written without waiting for the disk; they must be on it before
    // the first of the user's files is replaced.
    if (!putOnDisk (getStagedDatabase()))
        return false;

    for (auto& m : media)
        if (!putOnDisk (m.staged))
            return false;

    if (!writeJournal (journal) || !moveIntoPlace (journal))
        return false;

    journal.database = Journal::Database::replaced;
    return writeJournal (journal);
}

bool RestoreStaging::moveIntoPlace (const Journal& journal)
{
    for (auto& folder : journal.createdFolders)
    {
        changing();
        if (!mediaFolder.getChildFile (folder).createDirectory())
            return false;
    }

    std::set<juce::File> changedFolders;

    for (size_t i = 0; i < media.size(); ++i)
    {
        const auto target = mediaFolder.getChildFile (media[i].relativePath);

        if (journal.media[i].replacesFile)
        {
            // A set-aside file is never replaced: on a drive that ignores case, two paths of the
            // backup can name one file, and the second would set aside the first one's new copy
            // over the original.
            const auto setAside = setAsideFolder.getChildFile (media[i].relativePath);
            changing();
            if (setAside.exists() || !setAside.getParentDirectory().createDirectory() ||
                !renameReplacing (target, setAside))
                return false;
            changedFolders.insert (setAside.getParentDirectory());
        }

        changing();
        if (!renameReplacing (media[i].staged, target))
            return false;
        changedFolders.insert (target.getParentDirectory());
    }

    // The media files must be in place for good before the database follows them: the journal
    // that marks the database as placed is what makes a recovery finish instead of undo.
    for (auto& folder : changedFolders)
        if (!putOnDisk (folder))
            return false;

    changing();
    return renameReplacing (getStagedDatabase(), databaseFile);
}

bool RestoreStaging::rollback()
{
    if (!journalFile.exists())
    {
        discardStaging();
        return true;
    }

    const auto journal = readJournal();
    return journal && undo (*journal);
}

void RestoreStaging::finish()
{
    if (const auto journal = readJournal())
        finish (*journal);
}

RestoreStaging::Recovery RestoreStaging::recoverInterrupted()
{
    if (!journalFile.exists())
        return discardStaging() ? Recovery::undone : Recovery::nothingLeft;

    const auto journal = readJournal();
    if (!journal)
        return Recovery::incomplete;

    if (journal->database == Journal::Database::replaced)
    {
        finish (*journal);
        return Recovery::finished;
    }

    return undo (*journal) ? Recovery::undone : Recovery::incomplete;
}

bool RestoreStaging::undo (Journal journal)
{
    // From here on an interruption must undo, not finish.
    if (journal.database == Journal::Database::replaced)
    {
        journal.database = Journal::Database::beingReplaced;
        if (!writeJournal (journal))
            return false;
    }

    useMediaFolder (journal.mediaFolder);
    std::vector<Journal::MediaFile> notBack;

    for (auto m = journal.media.rbegin(); m != journal.media.rend(); ++m)
    {
        const auto target = mediaFolder.getChildFile (m->path);
        bool back = true;

        // Putting the replaced file back also removes the placed one. A file that did not exist
        // before the restore is removed whether or not it was placed yet.
        if (m->replacesFile)
        {
            const auto setAside = setAsideFolder.getChildFile (m->path);
            if (setAside.existsAsFile())
            {
                changing();
                back = renameReplacing (setAside, target);
            }
        }
        else if (target.existsAsFile())
        {
            changing();
            back = target.deleteFile();
        }

        if (!back)
            notBack.insert (notBack.begin(), *m);
    }

    // Innermost first; a folder that is not empty again is left alone.
    for (int i = journal.createdFolders.size(); --i >= 0;)
    {
        const auto folder = mediaFolder.getChildFile (journal.createdFolders[i]);
        if (isEmptyFolder (folder))
        {
            changing();
            folder.deleteFile();
        }
    }

    // The kept copy is the database as it was when this restore began, whether or not the
    // restored one had taken its place yet.
    if (journal.database == Journal::Database::beingReplaced)
    {
        changing();
        if (getKeptDatabase().existsAsFile() && copyFileReplacing (getKeptDatabase(), databaseFile))
            journal.database = Journal::Database::putBack;
    }

    discardStaging();

    // The user's only copies of what could not be put back stay where they are, with a journal
    // that leads the next start to them alone: the library may be used and changed meanwhile.
    if (!notBack.empty() || journal.database != Journal::Database::putBack)
    {
        journal.media = notBack;
        writeJournal (journal);
        return false;
    }

    if (setAsideFolder.exists())
    {
        changing();
        setAsideFolder.deleteRecursively();
    }
    changing();
    journalFile.deleteFile();
    return true;
}

void RestoreStaging::finish (const Journal& journal)
{
    useMediaFolder (journal.mediaFolder);

    for (auto& m : journal.media)
    {
        const auto cache = overviewCacheOf (mediaFolder.getChildFile (m.path));
        if (cache.exists())
        {
            changing();
            cache.deleteFile();
        }
    }

    if (setAsideFolder.exists())
    {
        changing();
        setAsideFolder.deleteRecursively();
    }
    discardStaging();
    changing();
    journalFile.deleteFile();
}

bool RestoreStaging::discardStaging()
{
    bool found = false;
    for (auto& leftover : {databaseStaging, mediaStaging, partialOf (getKeptDatabase()), partialOf (databaseFile),
                           partialOf (journalFile)})
    {
        if (leftover.exists())
        {
            found = true;
            changing();
            leftover.deleteRecursively();
        }
    }
    return found;
}

bool RestoreStaging::writeJournal (const Journal& journal)
{
    juce::Array<juce::var> files, folders;
    for (auto& m : journal.media)
    {
        auto* file = new juce::DynamicObject();
        file->setProperty ("path", m.path);
        file->setProperty ("replaces", m.replacesFile);
        files.add (juce::var (file));
    }
    for (auto& folder : journal.createdFolders)
        folders.add (folder);

    auto* object = new juce::DynamicObject();
    object->setProperty ("database", databaseStateNames[(int)journal.database]);
    object->setProperty ("mediaFolder", journal.mediaFolder.getFullPathName());
    object->setProperty ("media", files);
    object->setProperty ("createdFolders", folders);

    changing();
    return writeFileReplacing (journalFile, juce::JSON::toString (juce::var (object)));
}

// A journal that does not read back whole, or names anything outside a media folder, is
// acted on by nobody: its files stay as they are.
std::optional<RestoreStaging::Journal> RestoreStaging::readJournal() const
{
    const auto parsed = juce::JSON::parse (journalFile.loadFileAsString());
    const auto folderPath = parsed["mediaFolder"].toString();
    auto* files = parsed["media"].getArray();
    auto* folders = parsed["createdFolders"].getArray();

    if (!parsed.isObject() || !juce::File::isAbsolutePath (folderPath) || files == nullptr || folders == nullptr)
        return std::nullopt;

    const int database = juce::StringArray (databaseStateNames, (int)std::size (databaseStateNames))
                             .indexOf (parsed["database"].toString());
    if (database < 0)
        return std::nullopt;

    Journal journal;
    journal.database = (Journal::Database)database;
    journal.mediaFolder = juce::File (folderPath);

    for (auto& file : *files)
    {
        const auto path = file["path"].toString();
        if (!isMediaPath (path))
            return std::nullopt;
        journal.media.push_back ({path, (bool)file["replaces"]});
    }

    for (auto& folder : *folders)
    {
        if (!isMediaPath (folder.toString()))
            return std::nullopt;
        journal.createdFolders.add (folder.toString());
    }

    return journal;
}
