#include "BackupArchiveReader.h"

#include "BackupArchive.h"

#include "platform/WholeFileWrites.h"

#include <zip.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
// Small enough that a block read from the archive is still in the processor's nearest cache
// when its CRC is taken and when it is copied out to the file: with blocks of 1 MiB each one
// came back from memory for the write, and writing the staged files took two to three times
// as long as the same bytes written in small blocks.
constexpr juce::int64 extractBlockSize = 16 << 10;
constexpr juce::int64 writeBackBlockSize = 8 << 20;

// Closes an entry however the copy ends.
struct OpenEntry
{
    explicit OpenEntry (zip_file_t* f) : file (f) {}
    ~OpenEntry()
    {
        if (file != nullptr)
            zip_fclose (file);
    }

    zip_file_t* file;
};

// libzip checks the CRC of a whole entry as the read reaches its end: the final read, which
// must find nothing more, fails when the bytes do not match.
//
// The disk is set to work on each stretch as soon as it is written, without waiting for it:
// a restore must have every staged file on the disk before it replaces anything, and a disk
// that starts only then would make it wait for the whole library at once.
bool copyEntry (zip_file_t* entry, juce::int64 size, const juce::File& target)
{
    const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    std::vector<char> buffer ((size_t)extractBlockSize);
    juce::int64 remaining = size, written = 0, handedToDisk = 0;
    bool ok = true;

    while (ok && remaining > 0)
    {
        const auto wanted = (zip_uint64_t)juce::jmin (remaining, extractBlockSize);
        const auto bytesRead = zip_fread (entry, buffer.data(), wanted);
        ok = bytesRead >= 1 && writeWhole (fd, buffer.data(), (size_t)bytesRead);

        if (ok)
        {
            remaining -= bytesRead;
            written += bytesRead;
            if (written - handedToDisk >= writeBackBlockSize)
            {
                ::sync_file_range (fd, handedToDisk, written - handedToDisk, SYNC_FILE_RANGE_WRITE);
                handedToDisk = written;
            }
        }
    }

    char beyondTheEnd;
    ok = ok && zip_fread (entry, &beyondTheEnd, 1) == 0;

    if (ok && written > handedToDisk)
        ::sync_file_range (fd, handedToDisk, written - handedToDisk, SYNC_FILE_RANGE_WRITE);

    return ::close (fd) == 0 && ok;
}
} // namespace

BackupArchiveReader::~BackupArchiveReader()
{
    close();
}

bool BackupArchiveReader::open (const juce::File& file)
{
    close();

    if (!file.existsAsFile())
        return false;

    int error = 0;
    archive = zip_open (file.getFullPathName().toRawUTF8(), ZIP_RDONLY, &error);
    return archive != nullptr;
}

void BackupArchiveReader::close()
{
    if (archive != nullptr)
        zip_discard (archive); // read-only: nothing to write back
    archive = nullptr;
}

juce::int64 BackupArchiveReader::getNumEntries() const
{
    return archive != nullptr ? (juce::int64)zip_get_num_entries (archive, 0) : 0;
}

std::optional<BackupEntryInfo> BackupArchiveReader::getEntry (juce::int64 index) const
{
    zip_stat_t stat;
    if (archive == nullptr || zip_stat_index (archive, (zip_uint64_t)index, ZIP_FL_ENC_RAW, &stat) != 0)
        return std::nullopt;

    if ((stat.valid & ZIP_STAT_NAME) == 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
        return std::nullopt;

    const auto nameBytes = std::strlen (stat.name);

    BackupEntryInfo info;
    info.nameTooLong = nameBytes > (size_t)maxEntryNameBytes;
    info.name = normaliseEntryName (juce::String::fromUTF8 (stat.name, (int)nameBytes));
    info.size = (juce::int64)stat.size;
    info.isDirectory = info.name.endsWith ("/");
    return info;
}

bool extractBackupEntry (BackupArchiveReader& reader, juce::int64 index, const juce::File& target)
{
    zip_stat_t stat;
    if (reader.archive == nullptr || zip_stat_index (reader.archive, (zip_uint64_t)index, 0, &stat) != 0)
        return false;

    if ((stat.valid & ZIP_STAT_SIZE) == 0)
        return false;

    OpenEntry entry (zip_fopen_index (reader.archive, (zip_uint64_t)index, 0));
    if (entry.file == nullptr)
        return false;

    if (!target.deleteFile() || !target.getParentDirectory().createDirectory())
        return false;

    if (!copyEntry (entry.file, (juce::int64)stat.size, target))
    {
        target.deleteFile();
        return false;
    }

    return true;
}
