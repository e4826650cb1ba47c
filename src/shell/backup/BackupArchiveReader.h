#pragma once

#include <juce_core/juce_core.h>

#include <optional>

struct zip;

// One entry of a backup archive as its central directory describes it.
struct BackupEntryInfo
{
    juce::String name; // normalised (normaliseEntryName)
    juce::int64 size = 0;
    bool isDirectory = false;
    bool nameTooLong = false; // 1,024 bytes or more: no archive this program writes has one
};

// Reads a backup archive. Entries are addressed by their position, so that two entries whose
// names differ only in case, or in "/" and "\", are never mistaken for each other; sizes are
// 64-bit, so entries of 4 GiB and more read whole. Any one thread at a time.
class BackupArchiveReader
{
public:
    static constexpr int maxEntryNameBytes = 1023;

    BackupArchiveReader() = default;
    ~BackupArchiveReader();

    // False when the file is missing, a folder, or not a readable ZIP archive.
    bool open (const juce::File& archive);
    void close();

    juce::int64 getNumEntries() const;

    // Nothing when the entry cannot be described.
    std::optional<BackupEntryInfo> getEntry (juce::int64 index) const;

private:
    friend bool extractBackupEntry (BackupArchiveReader&, juce::int64, const juce::File&);

    zip* archive = nullptr;

    JUCE_DECLARE_NON_COPYABLE (BackupArchiveReader)
};

// Extracts the entry at `index` of an open archive into `target`, replacing a file there and
// creating its folders. The bytes are checked against the entry's size and CRC; false, with
// no target left behind, when the entry cannot be read whole and intact or the target cannot
// be written.
bool extractBackupEntry (BackupArchiveReader& archive, juce::int64 index, const juce::File& target);
