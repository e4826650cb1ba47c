#include "WholeFileWrites.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::size_t copyBlockSize = 1 << 20;

// Whatever is at the target goes first: writing through a link there would change the file it
// points to, which may be the very source of a copy.
int openForWriting (const juce::File& target)
{
    const auto path = target.getFullPathName().toRawUTF8();
    if (::unlink (path) != 0 && errno != ENOENT)
        return -1;
    return ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// Every byte that `fill` wrote is on the disk and the file is closed; otherwise no file is left.
template <typename Fill> bool writeFileWith (const juce::File& target, Fill&& fill)
{
    const int fd = openForWriting (target);
    if (fd < 0)
        return false;

    bool ok = fill (fd) && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;

    if (!ok)
        ::unlink (target.getFullPathName().toRawUTF8());
    return ok;
}

// A source that shrinks or grows while it is read would give a copy of neither its old nor its
// new state: that copy fails.
bool copyAll (int input, int output, off_t expectedBytes, const KeepCopying& keepGoing)
{
    std::vector<char> block (copyBlockSize);
    off_t copied = 0;

    for (;;)
    {
        if (keepGoing && !keepGoing())
            return false;

        const auto got = ::read (input, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return copied == expectedBytes;
        if (!writeWhole (output, block.data(), (std::size_t)got))
            return false;
        copied += got;
    }
}
} // namespace

bool writeWhole (int fd, const void* bytes, std::size_t count)
{
    auto* next = static_cast<const char*> (bytes);
    while (count > 0)
    {
        const auto written = ::write (fd, next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;

        next += written;
        count -= (std::size_t)written;
    }
    return true;
}

bool putOnDisk (const juce::File& fileOrFolder)
{
    const int fd = ::open (fileOrFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    const bool synced = ::fsync (fd) == 0;
    return ::close (fd) == 0 && synced;
}

bool copyFileWhole (const juce::File& source, const juce::File& target, const KeepCopying& keepGoing)
{
    const int input = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return false;

    struct stat status;
    const bool copied =
        ::fstat (input, &status) == 0 && S_ISREG (status.st_mode) &&
        writeFileWith (target, [&] (int output) { return copyAll (input, output, status.st_size, keepGoing); });
    ::close (input);
    return copied;
}

bool writeFileWhole (const juce::File& target, const void* bytes, std::size_t count)
{
    return writeFileWith (target, [&] (int output) { return writeWhole (output, bytes, count); });
}

bool renameReplacing (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

juce::File partialFileFor (const juce::File& target)
{
    // A name may take at most 255 bytes; a target whose own name takes nearly as many gets a
    // name made from it that fits.
    constexpr size_t longestName = 255;
    const auto name = "." + target.getFileName() + ".partial";
    if (name.getNumBytesAsUTF8() <= longestName)
        return target.getSiblingFile (name);
    return target.getSiblingFile ("." + juce::String::toHexString (target.getFileName().hashCode64()) + ".partial");
}

bool putInPlace (const juce::File& written, const juce::File& target)
{
    if (!putOnDisk (written) || !renameReplacing (written, target))
    {
        written.deleteFile();
        return false;
    }
    return putOnDisk (target.getParentDirectory());
}

bool replaceWithCopyWhole (const juce::File& source, const juce::File& target, const KeepCopying& keepGoing)
{
    const auto partial = partialFileFor (target);
    return copyFileWhole (source, partial, keepGoing) && putInPlace (partial, target);
}

bool replaceWithBytesWhole (const juce::File& target, const void* bytes, std::size_t count)
{
    const auto partial = partialFileFor (target);
    return writeFileWhole (partial, bytes, count) && putInPlace (partial, target);
}
