#include "BackupFixture.h"

#include "datastore/KeDatabase.h"
#include "settings/Settings.h"

#include <cstring>
#include <vector>

namespace
{
constexpr juce::int64 fourGiB = juce::int64 (1) << 32;
constexpr juce::int64 bigSize = fourGiB + 12345;

// Marks around the 4 GiB boundary and at both ends; the rest of the file is a hole.
const std::vector<juce::int64> markOffsets{0, fourGiB - 3, fourGiB, bigSize - 1};

bool sameContent (const juce::File& a, const juce::File& b)
{
    juce::FileInputStream inA (a), inB (b);
    if (!inA.openedOk() || !inB.openedOk() || a.getSize() != b.getSize())
        return false;

    std::vector<char> blockA (1 << 20), blockB (1 << 20);
    for (;;)
    {
        const int readA = inA.read (blockA.data(), (int)blockA.size());
        const int readB = inB.read (blockB.data(), (int)blockB.size());
        if (readA != readB || std::memcmp (blockA.data(), blockB.data(), (size_t)juce::jmax (readA, 0)) != 0)
            return false;
        if (readA <= 0)
            return true;
    }
}
} // namespace

using LargeBackupTest = BackupFixture;

TEST_F (LargeBackupTest, AMediaFileOver4GiBRoundTripsByteForByte)
{
    // The archive and the staged copy are written out in full; the source is sparse.
    const auto needed = 2 * bigSize + (juce::int64 (1) << 30);
    if (root.getBytesFreeOnVolume() < needed)
        GTEST_SKIP() << "needs " << needed / (1 << 20) << " MiB free in " << root.getFullPathName() << ", has "
                     << root.getBytesFreeOnVolume() / (1 << 20);

    addTrack ("A Big", "Live/Big.wav", nullptr);
    addTrack ("B After", "Live/After.wav", "the entry after the big one");
    const auto big = media.getChildFile ("Live/Big.wav");
    {
        juce::FileOutputStream out (big);
        for (auto offset : markOffsets)
        {
            out.setPosition (offset);
            out.writeByte ((char)(0x41 + (offset & 7)));
        }
    }
    ASSERT_EQ (big.getSize(), bigSize);

    const auto archive = backUp();
    EXPECT_GT (archive.getSize(), bigSize);

    // The restore goes into a new, empty media folder and is compared with the original.
    media = dataFolder.getChildFile ("Restored Media");
    mediaFolderPath = media.getFullPathName() + "/";

    restore (archive);

    EXPECT_EQ (lastTitle(), "Restore finished");
    EXPECT_TRUE (sameContent (media.getChildFile ("Live/Big.wav"), big));
    EXPECT_EQ (readBytes (media.getChildFile ("Live/After.wav")), "the entry after the big one");
}
