#include "RestoreStaging.h"

#include "BackupArchive.h"
#include "BackupArchiveReader.h"
#include "TaskProgress.h"

#include "datastore/MediaFolder.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// The copy is written beside the target first, so the target is either the old file or the
// whole new one.
bool copyFileReplacing (const juce::File& source, const juce::File& target)
{
    const auto partial = target.getSiblingFile ("." + target.getFileName() + ".partial");
    if (source.copyFileTo (partial) && renameReplacing (partial, target))
        return true;

    partial.deleteFile();
    return false;
}

// Waits until the file's bytes are on the disk. Only this restore's files are waited for, not
// whatever else the machine has still to write.
bool putOnDisk (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    const bool synced = ::fsync (fd) == 0;
    return ::close (fd) == 0 && synced;
}

bool isPlainStep (const juce::String& step)
{
    return step.isNotEmpty() && step != "." && step != "..";
}
} // namespace

RestoreStaging::RestoreStaging (const juce::File& database, const juce::File& media)
    : databaseFile (database), mediaFolder (media)
{
    databaseStaging = stagingFolderFor (databaseFile, "restore");
    mediaStaging = stagingFolderFor (mediaFolder, "restore");
    setAsideFolder = stagingFolderFor (mediaFolder, "replaced");
}

RestoreStaging::~RestoreStaging()
{
    databaseStaging.deleteRecursively();
    mediaStaging.deleteRecursively();

    // Replaced files that could not be put back are the user's only copies.
    if (std::none_of (media.begin(), media.end(), [] (const StagedMedia& m) { return m.replaced; }))
        setAsideFolder.deleteRecursively();
}

juce::File RestoreStaging::stagingFolderFor (const juce::File& target, const juce::String& purpose) const
{
    return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName() + "." + purpose, {}, false);
}

std::optional<RestorePlace> RestoreStaging::placeOf (const juce::String& entryName) const
{
    if (entryName == BackupNames::databaseEntry)
        return RestorePlace{true, {}, "Database"};

    const juce::String prefix (BackupNames::mediaEntryPrefix);
    if (!entryName.startsWith (prefix))
        return std::nullopt;

    const auto relativePath = entryName.substring (prefix.length());
    juce::StringArray steps;
    steps.addTokens (relativePath, "/", {});

    if (relativePath.isEmpty() || !std::all_of (steps.begin(), steps.end(), isPlainStep))
        return std::nullopt;

    if (!mediaFolder.getChildFile (relativePath).isAChildOf (mediaFolder))
        return std::nullopt;

    return RestorePlace{false, relativePath, entryName.fromFirstOccurrenceOf ("MediaFiles", false, false)};
}

bool RestoreStaging::keepDatabase()
{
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
    if (place.isDatabase)
        return extractBackupEntry (reader, index, getStagedDatabase());

    auto found = std::find_if (media.begin(), media.end(),
                               [&] (const StagedMedia& m) { return m.relativePath == place.relativePath; });
    if (found == media.end())
    {
        StagedMedia staged;
        staged.relativePath = place.relativePath;
        staged.staged = mediaStaging.getChildFile (place.relativePath);
        staged.target = mediaFolder.getChildFile (place.relativePath);
        found = media.insert (media.end(), staged);
    }

    return extractBackupEntry (reader, index, found->staged);
}

bool RestoreStaging::stageDatabaseCopy (const juce::File& databaseCopy)
{
    return databaseStaging.createDirectory() && databaseCopy.copyFileTo (getStagedDatabase());
}

bool RestoreStaging::commit()
{
    if (!getStagedDatabase().existsAsFile())
        return false;

    // The staged files were written without waiting for the disk. They, and the kept database
    // that a rollback copies back, must be on it before the first of the user's files is
    // replaced, or a power cut right after the swap could leave the library neither the old
    // one nor the restored one.
    if (!putOnDisk (getKeptDatabase()) || !putOnDisk (getStagedDatabase()))
        return false;

    for (auto& m : media)
        if (!putOnDisk (m.staged))
            return false;

    for (auto& m : media)
    {
        if (!placeMedia (m))
        {
            undoMedia();
            return false;
        }
    }

    if (!renameReplacing (getStagedDatabase(), databaseFile))
    {
        undoMedia();
        return false;
    }

    databaseReplaced = true;
    return true;
}

bool RestoreStaging::placeMedia (StagedMedia& m)
{
    if (m.target.isDirectory())
        return false;

    if (m.target.existsAsFile())
    {
        m.setAside = setAsideFolder.getChildFile (m.relativePath);
        if (!m.setAside.getParentDirectory().createDirectory() || !renameReplacing (m.target, m.setAside))
            return false;
        m.replaced = true;
    }

    if (!createFoldersUpTo (m.target.getParentDirectory()) || !renameReplacing (m.staged, m.target))
        return false;

    m.placed = true;
    return true;
}

bool RestoreStaging::createFoldersUpTo (const juce::File& folder)
{
    std::vector<juce::File> missing;
    for (auto f = folder; !f.exists() && f != f.getParentDirectory(); f = f.getParentDirectory())
        missing.push_back (f);

    for (auto f = missing.rbegin(); f != missing.rend(); ++f)
    {
        if (!f->createDirectory())
            return false;
        createdFolders.push_back (*f);
    }

    return true;
}

bool RestoreStaging::undoMedia()
{
    bool allBack = true;

    for (auto m = media.rbegin(); m != media.rend(); ++m)
    {
        // Putting the replaced file back also removes the placed one.
        if (m->replaced)
        {
            m->replaced = !renameReplacing (m->setAside, m->target);
            allBack = allBack && !m->replaced;
        }
        else if (m->placed)
        {
            allBack = m->target.deleteFile() && allBack;
        }
        m->placed = false;
    }

    // Innermost first; a folder that is not empty again is left alone.
    for (auto f = createdFolders.rbegin(); f != createdFolders.rend(); ++f)
        if (isEmptyFolder (*f))
            f->deleteFile();
    createdFolders.clear();

    return allBack;
}

bool RestoreStaging::rollback()
{
    bool allBack = undoMedia();

    if (databaseReplaced)
    {
        databaseReplaced = !copyFileReplacing (getKeptDatabase(), databaseFile);
        allBack = allBack && !databaseReplaced;
    }

    return allBack;
}

void RestoreStaging::finish()
{
    for (auto& m : media)
        if (m.placed)
            overviewCacheOf (m.target).deleteFile();

    media.clear();
    createdFolders.clear();
    databaseReplaced = false;
    setAsideFolder.deleteRecursively();
}
