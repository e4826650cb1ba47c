/*
 * Wraps the Linux calls for a thread-private mount namespace, tmpfs mounts kept for removal, and
 * filling a drive to a set free space; enter comes before mountMemory.
 */
#include "PrivateMounts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

PrivateMounts::~PrivateMounts()
{
    // Newest first, so a mount made inside an earlier one goes before it; MNT_DETACH lets a busy
    // mount go too.
    for (auto folder = mounted.rbegin(); folder != mounted.rend(); ++folder)
        umount2 (folder->getFullPathName().toRawUTF8(), MNT_DETACH);
}

juce::String PrivateMounts::enter()
{
    if (unshare (CLONE_NEWNS) != 0)
        return "no mount namespace of its own: " + juce::String (std::strerror (errno));

    // Without this a mount below a shared mount would show up in the machine's namespace.
    if (mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "mounts not made private: " + juce::String (std::strerror (errno));

    return {};
}

void PrivateMounts::mountMemory (const juce::File& folder, const juce::String& options, unsigned long flags)
{
    const auto path = folder.getFullPathName();
    ASSERT_EQ (mount ("tmpfs", path.toRawUTF8(), "tmpfs", flags, options.toRawUTF8()), 0)
        << path << ": " << std::strerror (errno);
    // A remount changes a mount that is already in the list.
    if ((flags & MS_REMOUNT) == 0)
        mounted.push_back (folder);
}

void PrivateMounts::fillDrive (const juce::File& filler, std::size_t leaveFree)
{
    const int fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0);
    std::vector<char> block (1 << 16, 'f');
    std::size_t written = 0;
    // Writes 64 KiB blocks until the drive refuses, then halves the block down to one byte, so the
    // drive ends full to the byte.
    for (std::size_t chunk = block.size(); chunk > 0; chunk /= 2)
        for (ssize_t n; (n = ::write (fd, block.data(), chunk)) > 0;)
            written += (std::size_t)n;
    // Gives back leaveFree bytes: with 1,000,000 written and 4096 to leave, the file is cut to
    // 995,904.
    ASSERT_EQ (::ftruncate (fd, (off_t)(written > leaveFree ? written - leaveFree : 0)), 0);
    ::close (fd);
}
