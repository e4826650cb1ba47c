#include "RestoreStaging.h"

#include "BackupArchive.h"
#include "BackupArchiveReader.h"
#include "TaskProgress.h"

#include "datastore/MediaFolder.h"
#include "platform/WholeFileWrites.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace
{
// A JSON string that JUCE's reader gives back exactly. JUCE's writer escapes a character beyond
// U+FFFF as two UTF-16 halves, which its reader takes as two characters of their own: a path with
// an emoji would never read back as written. Such characters are written as they are, in UTF-8.
juce::String jsonText (const juce::String& text)
{
    juce::String quoted ("\"");
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '"' || c == '\\')
            quoted << '\\' << juce::String::charToString (c);
        else if (c < 0x20)
            quoted << "\\u" << juce::String::toHexString ((int)c).paddedLeft ('0', 4);
        else
            quoted << juce::String::charToString (c);
    }
    return quoted + "\"";
}

// The journal's names of RestoreStaging::Journal::Database, in its order.
const char* const databaseStateNames[] = {"being replaced", "replaced", "put back"};

// A path read back from a journal: one that a backup entry could have placed.
bool isMediaPath (const juce::String& relativePath)
{
    return mediaPathOfEntry (BackupNames::mediaEntryPrefix + relativePath) == relativePath;
}

// A restore's name: one plain step, the same as a folder's name on every drive.
constexpr int restoreNameLength = 32;

juce::String newRestoreName()
{
    return juce::Uuid().toString();
}

bool isRestoreName (const juce::String& name)
{
    return name.length() == restoreNameLength && name.containsOnly ("0123456789abcdef");
}

// Outermost first.
juce::StringArray foldersLeadingTo (const juce::String& relativePath)
{
    juce::StringArray steps, folders;
    steps.addTokens (relativePath, "/", {});
    for (int i = 1; i < steps.size(); ++i)
        folders.add (steps.joinIntoString ("/", 0, i));
    return folders;
}
} // namespace

RestoreStaging::RestoreStaging (const juce::File& database, const juce::File& media)
    : databaseFile (database), mediaFolder (media), restore (newRestoreName())
{
    // Beside this library's database: every restore named in it is this library's own.
    databaseStaging = databaseFile.getSiblingFile ("." + databaseFile.getFileName() + ".restore");
    journalFile = databaseFile.getSiblingFile ("." + databaseFile.getFileName() + ".restore-journal");
    mediaStaging = mediaFolder.getChildFile (BackupNames::mediaStagingFolder);
    setAsideFolder = mediaFolder.getChildFile (BackupNames::replacedMediaFolder);
}

RestoreStaging::~RestoreStaging()
{
    if (!journalFile.exists())
        discardStaging();
}

juce::File RestoreStaging::stagingOf (const juce::String& name) const
{
    return mediaStaging.getChildFile (name);
}

juce::File RestoreStaging::setAsideOf (const juce::String& name) const
{
    return setAsideFolder.getChildFile (name);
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
    if (!relativePath || !fileInside (mediaFolder, *relativePath).isAChildOf (mediaFolder))
        return std::nullopt;

    return RestorePlace{false, *relativePath, entryName.fromFirstOccurrenceOf ("MediaFiles", false, false)};
}

bool RestoreStaging::keepDatabase()
{
    changing();
    return replaceWithCopyWhole (databaseFile, getKeptDatabase());
}

juce::File RestoreStaging::getKeptDatabase() const
{
    return databaseFile.getSiblingFile (databaseFile.getFileName() + "2");
}

juce::File RestoreStaging::getStagedDatabase() const
{
    return databaseStaging.getChildFile (restore).getChildFile (databaseFile.getFileName());
}

juce::int64 RestoreStaging::spaceForJournal (const juce::File& mediaFolder, const juce::StringArray& mediaPaths)
{
    // The longest journal these files can give: every file new, every folder created.
    Journal journal;
    journal.restore = newRestoreName();
    journal.mediaFolder = mediaFolder;
    for (auto& path : mediaPaths)
    {
        journal.media.push_back ({path, false});
        for (auto& folder : foldersLeadingTo (path))
            journal.createdFolders.addIfNotAlreadyThere (folder);
    }

    return 2 * (juce::int64)textOf (journal).getNumBytesAsUTF8();
}

// The restore's folder beside the database is made before anything is staged in the media
// folder: it is how a recovery without a journal knows which staged files are this library's.
bool RestoreStaging::beginStaging()
{
    const auto folder = getStagedDatabase().getParentDirectory();
    if (folder.isDirectory())
        return true;

    changing();
    return folder.createDirectory() && putOnDisk (databaseStaging);
}

bool RestoreStaging::stageArchive (const juce::File& archive, TaskProgress& progress)
{
    BackupArchiveReader reader;
    if (!reader.open (archive) || !beginStaging())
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
        found = media.insert (media.end(),
                              StagedMedia{place.relativePath, fileInside (stagingOf (restore), place.relativePath)});

    return liesInside (mediaFolder, found->staged) && extractBackupEntry (reader, index, found->staged);
}

bool RestoreStaging::stageDatabaseCopy (const juce::File& databaseCopy)
{
    if (!beginStaging())
        return false;

    changing();
    return copyFileWhole (databaseCopy, getStagedDatabase());
}

bool RestoreStaging::commit()
{
    if (!getStagedDatabase().existsAsFile())
        return false;

    Journal journal;
    journal.restore = restore;
    journal.mediaFolder = mediaFolder;

    for (auto& m : media)
    {
        // Nothing is written through a link to a folder outside the media folder.
        const auto target = fileInside (mediaFolder, m.relativePath);
        if (target.isDirectory() || !liesInside (mediaFolder, target) ||
            !liesInside (mediaFolder, fileInside (setAsideOf (restore), m.relativePath)))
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

    // This restore's set-aside folder stands for the media folder it changes: an undo that does
    // not find it (a drive not connected, an empty mount point) waits instead of taking every
    // file it cannot see for one that was never set aside or placed.
    if (!media.empty())
    {
        changing();
        if (!setAsideOf (restore).createDirectory() || !putOnDisk (setAsideFolder) || !putOnDisk (mediaFolder))
            return false;
    }

    return writeJournal (journal) && moveIntoPlace (journal);
}

bool RestoreStaging::moveIntoPlace (const Journal& journal)
{
    for (auto& folder : journal.createdFolders)
    {
        changing();
        if (!fileInside (mediaFolder, folder).createDirectory())
            return false;
    }

    std::set<juce::File> changedFolders;

    for (size_t i = 0; i < media.size(); ++i)
    {
        const auto target = fileInside (mediaFolder, media[i].relativePath);

        if (journal.media[i].replacesFile)
        {
            // A set-aside file is never replaced: on a drive that ignores case, two paths of the
            // backup can name one file, and the second would set aside the first one's new copy
            // over the original.
            const auto setAside = fileInside (setAsideOf (restore), media[i].relativePath);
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

    // The media files must be in place for good before the database follows them: once the
    // database stands, the journal's mark makes a recovery finish instead of undo.
    for (auto& folder : changedFolders)
        if (!putOnDisk (folder))
            return false;

    // The journal's mark that the restore stands must never reach the disk before the
    // database's new name does.
    changing();
    return renameReplacing (getStagedDatabase(), databaseFile) && putOnDisk (databaseFile.getParentDirectory());
}

bool RestoreStaging::rollback()
{
    if (!journalFile.exists())
    {
        discardStaging();
        return true;
    }

    // What this restore meant to record, rather than what may have reached the disk in its
    // place: a journal that did not read back as written is not trusted for the undo either.
    const auto journal = lastJournal ? lastJournal : readJournal();
    return journal && undo (*journal);
}

bool RestoreStaging::finish()
{
    auto journal = readJournal();
    if (!journal)
        return false;

    // From here on an interruption must finish, not undo: the set-aside files go next.
    journal->database = Journal::Database::replaced;
    if (!writeJournal (*journal))
        return false;

    finish (*journal);
    return true;
}

RestoreStaging::Recovery RestoreStaging::recoverInterrupted()
{
    if (!journalFile.exists())
        return discardStaging() ? Recovery::undone : Recovery::nothingLeft;

    // Nothing at all is touched for a journal that is not this library's own, not even the
    // staged copies: whoever wrote it may still need them.
    const auto journal = readJournal();
    if (!journal)
        return Recovery::notActedOn;

    if (journal->database == Journal::Database::replaced)
    {
        finish (*journal);
        return Recovery::finished;
    }

    return undo (*journal) ? Recovery::undone : Recovery::incomplete;
}

bool RestoreStaging::undo (Journal journal)
{
    undoProblem = {};
    mediaMissing = false;
    stands = false;

    if (!journal.media.empty() && (!mediaFolder.isDirectory() || !setAsideOf (journal.restore).isDirectory()))
    {
        mediaMissing = true;
        undoProblem = "The media folder " + mediaFolder.getFullPathName() + " cannot be found.";
        return false;
    }

    // From here on an interruption must undo, not finish.
    if (journal.database == Journal::Database::replaced)
    {
        journal.database = Journal::Database::beingReplaced;
        if (!writeJournal (journal))
        {
            // The mark that the restore stands may be on the disk, and then the next start
            // finishes the restore: it stands, and nothing of it has been undone.
            const auto onDisk = readJournal();
            stands = onDisk && onDisk->database == Journal::Database::replaced;
            undoProblem = "The restore's journal could not be written.";
            return false;
        }
    }

    std::vector<Journal::MediaFile> notBack;
    std::map<juce::File, std::vector<Journal::MediaFile>> changedFolders;

    for (auto m = journal.media.rbegin(); m != journal.media.rend(); ++m)
    {
        const auto target = fileInside (mediaFolder, m->path);
        bool back = true, changed = false;

        // Putting the replaced file back also removes the placed one. A file that did not exist
        // before the restore is removed whether or not it was placed yet.
        if (m->replacesFile)
        {
            const auto setAside = fileInside (setAsideOf (journal.restore), m->path);
            if (setAside.existsAsFile())
            {
                changing();
                back = changed = renameReplacing (setAside, target);
            }
        }
        else if (target.existsAsFile())
        {
            changing();
            back = changed = target.deleteFile();
        }

        if (!back)
            notBack.insert (notBack.begin(), *m);
        if (changed)
            changedFolders[target.getParentDirectory()].push_back (*m);
    }

    // The media folder may be a drive of its own, whose changes reach the disk apart from the
    // journal's: what was put back must be there for good before the journal goes. Putting back
    // again what is already back changes nothing.
    for (auto& [folder, files] : changedFolders)
        if (!putOnDisk (folder))
            notBack.insert (notBack.end(), files.begin(), files.end());

    // Innermost first; a folder that is not empty again is left alone.
    for (int i = journal.createdFolders.size(); --i >= 0;)
    {
        const auto folder = fileInside (mediaFolder, journal.createdFolders[i]);
        if (isEmptyFolder (folder))
        {
            changing();
            folder.deleteFile();
        }
    }

    // The staged copies go first: on a full drive the database copied back needs their room.
    discardStaging();

    // The kept copy is the database as it was when this restore began, whether or not the
    // restored one had taken its place yet.
    if (journal.database == Journal::Database::beingReplaced)
    {
        changing();
        if (replaceWithCopyWhole (getKeptDatabase(), databaseFile))
            journal.database = Journal::Database::putBack;
        else
            undoProblem << "The library database could not be copied back from " << getKeptDatabase().getFullPathName()
                        << ". ";
    }

    if (!notBack.empty())
    {
        undoProblem << "These media files could not be put back:";
        for (auto& m : notBack)
            undoProblem << "\n" << m.path;
        undoProblem << "\nThey are kept in " << setAsideOf (journal.restore).getFullPathName() << ".";
    }

    // The user's only copies of what could not be put back stay where they are, with a journal
    // that leads the next start to them alone: the library may be used and changed meanwhile
    // once the journal says that its database is back.
    journal.media = notBack;
    if (!writeJournal (journal))
        undoProblem << " The restore's journal could not be written.";

    if (undoProblem.isNotEmpty())
        return false;

    // Only folders are left in this restore's set-aside folder, and the journal no longer
    // needs it to tell that the media folder is there.
    const auto setAside = setAsideOf (journal.restore);
    if (setAside.exists())
    {
        changing();
        setAside.deleteRecursively();
    }
    removeIfEmpty (setAsideFolder);
    changing();
    journalFile.deleteFile();
    return true;
}

bool RestoreStaging::libraryMayOpen() const
{
    // A journal nobody acts on never replaces the database.
    if (!journalFile.exists())
        return true;
    const auto journal = readJournal();
    return !journal || journal->database != Journal::Database::beingReplaced;
}

void RestoreStaging::finish (const Journal& journal)
{
    for (auto& m : journal.media)
    {
        const auto cache = overviewCacheOf (fileInside (mediaFolder, m.path));
        if (cache.exists())
        {
            changing();
            cache.deleteFile();
        }
    }

    const auto setAside = setAsideOf (journal.restore);
    if (setAside.exists())
    {
        changing();
        setAside.deleteRecursively();
    }
    removeIfEmpty (setAsideFolder);
    discardStaging();
    changing();
    journalFile.deleteFile();
}

// Only the staged copies of this library's restores are deleted: the folder beside the
// database names them. Another library's, or those an earlier version of the program left
// under no name, stay where they are.
bool RestoreStaging::discardStaging()
{
    juce::Array<juce::File> leftovers;
    juce::StringArray restoreNames;
    for (const auto& entry : juce::RangedDirectoryIterator (databaseStaging, false, "*", juce::File::findDirectories))
    {
        if (const auto name = entry.getFile().getFileName(); isRestoreName (name))
        {
            leftovers.add (stagingOf (name));
            restoreNames.add (name);
        }
    }

    leftovers.addArray ({databaseStaging, partialFileFor (getKeptDatabase()), partialFileFor (databaseFile),
                         partialFileFor (journalFile)});

    bool found = false;

    // Without a journal a restore had set nothing aside yet: its set-aside folder, made just
    // before the journal, holds no file of the user's. It goes before the folder beside the
    // database that names it, so that a recovery cut short leaves it for the next one to find.
    if (!journalFile.exists())
    {
        for (auto& name : restoreNames)
        {
            const auto setAside = setAsideOf (name);
            if (setAside.isDirectory() && setAside.findChildFiles (juce::File::findFiles, true).isEmpty())
            {
                found = true;
                changing();
                setAside.deleteRecursively();
            }
        }
        removeIfEmpty (setAsideFolder);
    }

    for (auto& leftover : leftovers)
    {
        if (leftover.exists())
        {
            found = true;
            changing();
            leftover.deleteRecursively();
        }
    }

    removeIfEmpty (mediaStaging);
    return found;
}

// A folder shared with other restores goes only once the last of them is gone.
void RestoreStaging::removeIfEmpty (const juce::File& folder)
{
    if (folder.isDirectory() && isEmptyFolder (folder))
    {
        changing();
        folder.deleteFile();
    }
}

bool RestoreStaging::Journal::operator== (const Journal& other) const
{
    const auto sameFile = [] (const MediaFile& a, const MediaFile& b)
    { return a.path == b.path && a.replacesFile == b.replacesFile; };
    return restore == other.restore && database == other.database && mediaFolder == other.mediaFolder &&
           createdFolders == other.createdFolders &&
           std::equal (media.begin(), media.end(), other.media.begin(), other.media.end(), sameFile);
}

// Nothing it protects may change until the journal reads back as it was meant.
bool RestoreStaging::writeJournal (const Journal& journal)
{
    lastJournal = journal;
    changing();
    const auto text = textOf (journal).toStdString();
    if (!replaceWithBytesWhole (journalFile, text.data(), text.size()))
        return false;

    const auto written = readJournal();
    return written && *written == journal;
}

juce::String RestoreStaging::textOf (const Journal& journal)
{
    juce::StringArray files, folders;
    for (auto& m : journal.media)
        files.add ("{\"path\": " + jsonText (m.path) + ", \"replaces\": " + (m.replacesFile ? "true" : "false") + "}");
    for (auto& folder : journal.createdFolders)
        folders.add (jsonText (folder));

    return "{\"restore\": " + jsonText (journal.restore) +
           ", \"database\": " + jsonText (databaseStateNames[(int)journal.database]) +
           ", \"mediaFolder\": " + jsonText (journal.mediaFolder.getFullPathName()) + ", \"media\": [" +
           files.joinIntoString (", ") + "], \"createdFolders\": [" + folders.joinIntoString (", ") + "]}";
}

// A journal that does not read back whole, names another media folder (a journal is only a
// file beside the library, which anything may have written) or anything outside this one, is
// acted on by nobody: its files stay as they are. So is a journal of an earlier version of the
// program, whose set-aside files have no restore of their own to tell them from another's.
std::optional<RestoreStaging::Journal> RestoreStaging::readJournal() const
{
    const auto parsed = juce::JSON::parse (journalFile.loadFileAsString());
    const auto folderPath = parsed["mediaFolder"].toString();
    auto* files = parsed["media"].getArray();
    auto* folders = parsed["createdFolders"].getArray();

    const auto restoreName = parsed["restore"].toString();

    if (!parsed.isObject() || !juce::File::isAbsolutePath (folderPath) || juce::File (folderPath) != mediaFolder ||
        !isRestoreName (restoreName) || files == nullptr || folders == nullptr)
        return std::nullopt;

    const int database = juce::StringArray (databaseStateNames, (int)std::size (databaseStateNames))
                             .indexOf (parsed["database"].toString());
    if (database < 0)
        return std::nullopt;

    Journal journal;
    journal.restore = restoreName;
    journal.database = (Journal::Database)database;
    journal.mediaFolder = mediaFolder;

    for (auto& file : *files)
    {
        const auto path = file["path"].toString();
        if (!isMediaPath (path) || !liesInside (mediaFolder, fileInside (mediaFolder, path)) ||
            !liesInside (mediaFolder, fileInside (setAsideOf (restoreName), path)))
            return std::nullopt;
        journal.media.push_back ({path, (bool)file["replaces"]});
    }

    for (auto& folder : *folders)
    {
        if (!isMediaPath (folder.toString()) || !liesInside (mediaFolder, fileInside (mediaFolder, folder.toString())))
            return std::nullopt;
        journal.createdFolders.add (folder.toString());
    }

    return journal;
}
