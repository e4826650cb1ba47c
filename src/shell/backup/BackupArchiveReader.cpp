#include "BackupArchiveReader.h"

#include "BackupArchive.h"

#include <zip.h>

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

// libzip checks the CRC of a whole entry as the read reaches its end: the final read, which
// must find nothing more, fails when the bytes do not match.
//
// Unbuffered, so that each write reports its own failure; JUCE's flush would also wait for the
// disk, which would make a restore several times slower than a copy.
bool copyEntry (zip_file_t* entry, juce::int64 size, const juce::File& target)
{
    juce::FileOutputStream output (target, 0);
    if (!output.openedOk())
        return false;

    std::vector<char> buffer ((size_t)extractBlockSize);
    juce::int64 remaining = size;

    while (remaining > 0)
    {
        const auto wanted = (zip_uint64_t)juce::jmin (remaining, extractBlockSize);
        const auto bytesRead = zip_fread (entry, buffer.data(), wanted);
        if (bytesRead < 1 || !output.write (buffer.data(), (size_t)bytesRead))
            return false;

        remaining -= bytesRead;
    }

    char beyondTheEnd;
    return zip_fread (entry, &beyondTheEnd, 1) == 0 && !output.getStatus().failed();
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
