#include "BackupArchive.h"

#include "TaskProgress.h"

#include <minizip/zip.h>

#include <cstdio>
#include <ctime>

namespace BackupNames
{
const char* const databaseEntry = "KesBackup/Kestrune.db";
const char* const mediaEntryPrefix = "KesBackup/MediaFiles/";
const char* const archiveExtension = ".kxq";
const char* const oldBackupExtension = ".qbk";
} // namespace BackupNames

namespace
{
// General purpose flag bit 11: the entry's name is UTF-8.
constexpr uLong utf8NameFlag = 0x800;

// Writing in small blocks keeps the archive's memory use flat; the source is read through a
// larger buffer so that each block is not a system call.
constexpr int entryBlockSize = 1024;
constexpr int sourceBufferSize = 1 << 20;

// The DOS date and time field holds the source's creation time in UTC, not local time.
zip_fileinfo entryInfoFor (const juce::File& source)
{
    const std::time_t seconds = (std::time_t) (source.getCreationTime().toMilliseconds() / 1000);
    std::tm utc{};
    gmtime_r (&seconds, &utc);

    zip_fileinfo info{};
    info.tmz_date.tm_sec = (uInt)utc.tm_sec;
    info.tmz_date.tm_min = (uInt)utc.tm_min;
    info.tmz_date.tm_hour = (uInt)utc.tm_hour;
    info.tmz_date.tm_mday = (uInt)utc.tm_mday;
    info.tmz_date.tm_mon = (uInt)utc.tm_mon;
    info.tmz_date.tm_year = (uInt)(utc.tm_year + 1900);
    return info;
}

bool startEntry (zipFile archive, const juce::String& name, const juce::File& source)
{
    const auto info = entryInfoFor (source);
    return zipOpenNewFileInZip4_64 (archive, name.toRawUTF8(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, utf8NameFlag,
                                    1) == ZIP_OK;
}

// Copies the whole source into the open entry and closes the entry.
bool copyIntoEntry (zipFile archive, const juce::File& source)
{
    juce::FileInputStream input (source);
    if (source.isDirectory() || !input.openedOk())
        return false;

    juce::BufferedInputStream buffered (input, sourceBufferSize);
    char block[entryBlockSize];

    for (;;)
    {
        const int bytesRead = buffered.read (block, entryBlockSize);
        if (bytesRead <= 0)
            break;

        if (zipWriteInFileInZip (archive, block, (unsigned)bytesRead) != ZIP_OK)
        {
            zipCloseFileInZip (archive);
            return false;
        }
    }

    // A read error ends the loop like the end of the file would; the position tells them apart.
    const bool complete = input.getPosition() == source.getSize() && !input.getStatus().failed();
    return zipCloseFileInZip (archive) == ZIP_OK && complete;
}

bool writeArchive (const juce::File& archiveFile, const juce::StringArray& sourcePaths,
                   const juce::StringArray& entryNames, TaskProgress& task)
{
    zipFile archive = zipOpen64 (archiveFile.getFullPathName().toRawUTF8(), APPEND_STATUS_CREATE);
    if (archive == nullptr)
        return false;

    const int count = sourcePaths.size();
    for (int i = 0; i < count; ++i)
    {
        const auto& name = entryNames[i];
        task.setProgress ((double)(i + 1) / (double)(count + 1));
        task.setStatusMessage ("Archiving '" + name.fromLastOccurrenceOf ("/", false, false));

        // An empty path is no file; juce::File would make it the working folder.
        const auto& sourcePath = sourcePaths[i];
        if (sourcePath.isEmpty() || !juce::File::isAbsolutePath (sourcePath))
        {
            zipClose (archive, nullptr);
            return false;
        }

        const juce::File source (sourcePath);
        if (!startEntry (archive, name, source) || !copyIntoEntry (archive, source))
        {
            zipClose (archive, nullptr);
            return false;
        }
    }

    return zipClose (archive, nullptr) == ZIP_OK;
}
} // namespace

bool writeBackupArchive (const juce::String& archivePath, const juce::StringArray& sourcePaths,
                         const juce::StringArray& entryNames, TaskProgress& task)
{
    if (!juce::File::isAbsolutePath (archivePath))
        return false;

    const juce::File target (archivePath);
    const auto partial = target.getSiblingFile ("." + target.getFileName() + ".partial");

    if (!writeArchive (partial, sourcePaths, entryNames, task))
    {
        partial.deleteFile();
        return false;
    }

    if (!renameReplacing (partial, target))
    {
        partial.deleteFile();
        return false;
    }

    return true;
}

bool renameReplacing (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

juce::String normaliseEntryName (const juce::String& name)
{
    return name.replaceCharacter ('\\', '/').replace ("//", "/");
}
