#include "BackupArchive.h"

#include "TaskProgress.h"

#include "platform/WholeFileWrites.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace BackupNames
{
const char* const databaseEntry = "KesBackup/Kestrune.db";
const char* const mediaEntryPrefix = "KesBackup/MediaFiles/";
const char* const archiveExtension = ".kxq";
const char* const oldBackupExtension = ".qbk";
const char* const mediaStagingFolder = ".kestrune-restore";
const char* const replacedMediaFolder = ".kestrune-replaced";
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

std::unique_ptr<juce::InputStream> openSourceFile (const juce::File& source)
{
    auto input = std::make_unique<juce::FileInputStream> (source);
    return input->openedOk() ? std::move (input) : nullptr;
}

// Copies the whole source into the open entry and closes the entry.
bool copyIntoEntry (zipFile archive, const juce::File& source, const BackupSourceOpener& openSource)
{
    auto input = source.isDirectory() ? nullptr : openSource (source);
    if (input == nullptr)
        return false;

    // The entry must hold the file as it was when it was opened. A file that shrinks or fails
    // part-way would otherwise end as a shorter entry with a CRC of its own: the backup would
    // count as good and its restore would bring the file back short without a word.
    const auto expectedBytes = input->getTotalLength();
    juce::BufferedInputStream buffered (*input, sourceBufferSize);
    char block[entryBlockSize];
    juce::int64 copiedBytes = 0;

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
        copiedBytes += bytesRead;
    }

    return zipCloseFileInZip (archive) == ZIP_OK && copiedBytes == expectedBytes;
}

bool writeArchive (const juce::File& archiveFile, const juce::StringArray& sourcePaths,
                   const juce::StringArray& entryNames, TaskProgress& task, const BackupSourceOpener& openSource)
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
        if (!startEntry (archive, name, source) || !copyIntoEntry (archive, source, openSource))
        {
            zipClose (archive, nullptr);
            return false;
        }
    }

    return zipClose (archive, nullptr) == ZIP_OK;
}
} // namespace

bool writeBackupArchive (const juce::String& archivePath, const juce::StringArray& sourcePaths,
                         const juce::StringArray& entryNames, TaskProgress& task, const BackupSourceOpener& openSource)
{
    if (!juce::File::isAbsolutePath (archivePath))
        return false;

    // The previous archive goes only once the new one is on the disk: a power cut or a drive
    // pulled right after leaves one of them whole.
    const juce::File target (archivePath);
    const auto partial = partialFileFor (target);

    if (!writeArchive (partial, sourcePaths, entryNames, task, openSource ? openSource : openSourceFile))
    {
        partial.deleteFile();
        return false;
    }

    return putInPlace (partial, target);
}

juce::String normaliseEntryName (const juce::String& name)
{
    return name.replaceCharacter ('\\', '/').replace ("//", "/");
}

std::optional<juce::String> mediaPathOfEntry (const juce::String& normalisedName)
{
    const juce::String prefix (BackupNames::mediaEntryPrefix);
    if (!normalisedName.startsWith (prefix))
        return std::nullopt;

    const auto relativePath = normalisedName.substring (prefix.length());
    juce::StringArray steps;
    steps.addTokens (relativePath, "/", {});

    const auto isPlainStep = [] (const juce::String& step) { return step.isNotEmpty() && step != "." && step != ".."; };
    if (relativePath.isEmpty() || !std::all_of (steps.begin(), steps.end(), isPlainStep))
        return std::nullopt;

    // A media folder on a drive that ignores case would take ".Kestrune-Restore" for the same.
    if (steps[0].equalsIgnoreCase (BackupNames::mediaStagingFolder) ||
        steps[0].equalsIgnoreCase (BackupNames::replacedMediaFolder))
        return std::nullopt;

    return relativePath;
}
