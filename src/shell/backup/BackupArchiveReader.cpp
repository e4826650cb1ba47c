#include "BackupArchiveReader.h"

#include "BackupArchive.h"

#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace
{
constexpr juce::int64 extractBlockSize = 1 << 20;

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

bool copyEntry (zip_file_t* entry, juce::int64 size, zip_uint32_t expectedCrc, const juce::File& target)
{
    juce::FileOutputStream output (target, (size_t)extractBlockSize);
    if (!output.openedOk())
        return false;

    std::vector<char> buffer ((size_t)extractBlockSize);
    uLong crc = crc32 (0L, Z_NULL, 0);
    juce::int64 remaining = size;

    while (remaining > 0)
    {
        const auto wanted = (zip_uint64_t)juce::jmin (remaining, extractBlockSize);
        const auto bytesRead = zip_fread (entry, buffer.data(), wanted);
        if (bytesRead < 1)
            break;

        crc = crc32 (crc, reinterpret_cast<const Bytef*> (buffer.data()), (uInt)bytesRead);
        if (!output.write (buffer.data(), (size_t)bytesRead))
            break;

        remaining -= bytesRead;
    }

    output.flush();
    return remaining == 0 && crc == expectedCrc && !output.getStatus().failed();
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

    if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_CRC) == 0)
        return false;

    OpenEntry entry (zip_fopen_index (reader.archive, (zip_uint64_t)index, 0));
    if (entry.file == nullptr)
        return false;

    if (!target.deleteFile() || !target.getParentDirectory().createDirectory())
        return false;

    if (!copyEntry (entry.file, (juce::int64)stat.size, stat.crc, target))
    {
        target.deleteFile();
        return false;
    }

    return true;
}
