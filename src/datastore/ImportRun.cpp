#include "ImportRun.h"

#include "KeDatabase.h"
#include "RowReading.h"
#include "SqlText.h"

#include "platform/WholeFileWrites.h"

namespace
{
ImportRun* running = nullptr;

juce::String withSlashes (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}
} // namespace

ImportRun::ImportRun() : previous (running)
{
    running = this;
}

ImportRun::~ImportRun()
{
    journalFile().deleteFile();
    running = previous;
}

ImportRun* ImportRun::current()
{
    return running;
}

juce::File ImportRun::journalFile()
{
    return juce::File (mediaFolderWithSlashes() + ".kestrune-import");
}

bool ImportRun::keepCopying()
{
    if (betweenBlocks)
        betweenBlocks();
    return !isStopRequested();
}

bool ImportRun::aboutToCopy (const MediaPlace& place)
{
    listed.addIfNotAlreadyThere (place.relativePath());
    const auto lines = listed.joinIntoString ("\n") + "\n";
    return replaceWithBytesWhole (journalFile(), lines.toRawUTF8(), lines.getNumBytesAsUTF8());
}

void ImportRun::copied (const juce::String& sourcePath)
{
    copiedSources.addIfNotAlreadyThere (withSlashes (sourcePath));
    if (afterEachCopy)
        afterEachCopy();
}

void ImportRun::rowsCommitted()
{
    // The journal on the disk keeps its lines until the next copy writes it again: the rows
    // name those files now, so a start after a kill leaves them.
    listed.clear();
}

bool ImportRun::wasCopied (const juce::String& sourcePath) const
{
    return copiedSources.contains (withSlashes (sourcePath));
}

void ImportRun::noRoomFor (const juce::String& sourcePath)
{
    if (withoutRoom.isEmpty())
        withoutRoom = sourcePath;
}

void ImportRun::removeCopiesOfAnUnfinishedImport()
{
    const auto journal = journalFile();
    auto* database = KeDatabase::getInstance();
    if (!journal.existsAsFile() || !database->isOpen())
        return;

    const juce::File media (mediaFolderWithSlashes());
    for (auto& path : juce::StringArray::fromLines (journal.loadFileAsString()))
    {
        // The journal lies in the media folder, where anything may be written: it is never
        // followed outside it.
        const auto file = fileInside (media, path);
        if (!isConfinedMediaPath (path) || !liesInside (media, file))
            continue;

        partialFileFor (file).deleteFile();

        // A read that fails keeps the file.
        auto named = database->execQuery ("SELECT COUNT(*) FROM AudioFiles WHERE Path=?", {storedTextValue (path)});
        if (!named.hasRow() || intAt (named, 0) > 0)
            continue;
        named.finalize();

        file.deleteFile();
        const auto folder = file.getParentDirectory();
        if (folder != media && isEmptyFolder (folder))
            folder.deleteFile();
    }

    journal.deleteFile();
}
