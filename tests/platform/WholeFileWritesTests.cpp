#include "TestFiles.h"
#include "platform/WholeFileWrites.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
std::string bytesOf (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

void put (const juce::File& file, const std::string& bytes)
{
    std::ofstream (file.getFullPathName().toStdString(), std::ios::binary)
        .write (bytes.data(), (std::streamsize)bytes.size());
}
} // namespace

// The sizes at which a copy or write loop goes wrong: nothing, one byte, two, and a byte either
// side of the copy block. Every byte arrives, whether a file is made anew or replaced, and
// nothing is left beside it.
TEST (WholeFileWrites, EveryByteArrivesAtEverySizeAtTheEdgesOfABlock)
{
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;
    constexpr size_t block = 1 << 20;

    for (size_t size : {size_t (0), size_t (1), size_t (2), block - 1, block, block + 1})
    {
        SCOPED_TRACE (size);
        std::string bytes (size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char)(i * 7 + 3);
        const auto source = folder.getChildFile ("source");
        put (source, bytes);

        const auto copied = folder.getChildFile ("copied"), written = folder.getChildFile ("written");
        const auto replacedByCopy = folder.getChildFile ("replaced by copy");
        const auto replacedByWrite = folder.getChildFile ("replaced by write");
        put (replacedByCopy, "the old file, longer than some of the new ones");
        put (replacedByWrite, "the old file, longer than some of the new ones");

        EXPECT_TRUE (copyFileWhole (source, copied));
        EXPECT_TRUE (writeFileWhole (written, bytes.data(), bytes.size()));
        EXPECT_TRUE (replaceWithCopyWhole (source, replacedByCopy));
        EXPECT_TRUE (replaceWithBytesWhole (replacedByWrite, bytes.data(), bytes.size()));

        for (auto& file : {copied, written, replacedByCopy, replacedByWrite})
            EXPECT_TRUE (bytesOf (file) == bytes) << file.getFileName() << ": " << file.getSize() << " bytes";
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 5);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 5) << "a partial file was left";

        for (auto& file : {copied, written, replacedByCopy, replacedByWrite})
            file.deleteFile();
    }
}

// A file whose name takes the most bytes a name may is replaced too: the new file written
// beside it cannot take its name with more added.
TEST (WholeFileWrites, AFileWithTheLongestNameIsReplaced)
{
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;
    const auto target = folder.getChildFile (juce::String::repeatedString ("n", 251) + ".wav");
    put (target, "old");
    const std::string bytes = "new";

    EXPECT_TRUE (replaceWithBytesWhole (target, bytes.data(), bytes.size()));

    EXPECT_EQ (bytesOf (target), bytes);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}
