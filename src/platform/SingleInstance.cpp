/*
 * Decides at start whether this process is the user's first program by taking an exclusive,
 * non-blocking flock on a file in a private runtime folder. The first holder keeps that descriptor
 * open for its lifetime and owns the InstanceSignal socket beside the lock; a later start finds
 * the lock busy and may reach that socket through tellFirst. Any other failure leaves the start
 * refused, with the reason in problem.
 */
#include "SingleInstance.h"

#include "InstanceSignal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
const char* const lockName = "kestrune-setlist.lock";
const char* const socketName = "kestrune-setlist.socket";

juce::String lastError()
{
    return juce::String (std::strerror (errno));
}

// Empty when `path` is a real folder (not a link) of this user that nobody else may write to.
juce::String whyNotPrivate (const juce::String& path)
{
    // lstat rather than stat, so a link to a folder is reported as not a folder.
    struct stat info;
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return lastError();
    if (!S_ISDIR (info.st_mode))
        return "it is not a folder";
    if (info.st_uid != ::geteuid())
        return "it belongs to another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write to it";
    return {};
}
} // namespace

juce::File SingleInstance::userRuntimeFolder (juce::String& problem)
{
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
        runtime != nullptr && juce::File::isAbsolutePath (runtime) && whyNotPrivate (runtime).isEmpty())
        return juce::File (runtime);

    // User id 1000 gives /tmp/kestrune-setlist-1000; an existing one is used only if whyNotPrivate
    // accepts it.
    const auto own = "/tmp/kestrune-setlist-" + juce::String ((int)::geteuid());
    if (::mkdir (own.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        problem = own + " could not be made: " + lastError();
    else if (const auto why = whyNotPrivate (own); why.isNotEmpty())
        problem = own + " cannot hold the lock: " + why;
    else
        return juce::File (own);
    return {};
}

SingleInstance::SingleInstance (std::function<void()> onAnotherStart)
{
    folder = userRuntimeFolder (problem);
    if (folder == juce::File())
        return;

    const auto lockFile = folder.getChildFile (lockName);
    // O_NOFOLLOW refuses a link at the lock's name; only the open descriptor matters, never the
    // file's content.
    lockFd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
    {
        problem = lockFile.getFullPathName() + " could not be opened: " + lastError();
        return;
    }

    // The kernel drops a flock when its descriptor closes, even on a crash, so a leftover file
    // never blocks a start.
    if (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EWOULDBLOCK)
            start = Start::another;
        else
            problem = lockFile.getFullPathName() + " could not be locked: " + lastError();
        ::close (lockFd);
        lockFd = -1;
        return;
    }

    start = Start::first;
    // Made only once the lock is held, so one process listens on the socket.
    signal = std::make_unique<InstanceSignal> (folder.getChildFile (socketName), std::move (onAnotherStart));
}

SingleInstance::~SingleInstance()
{
    // The socket goes first: whoever holds the lock next makes its own.
    signal = nullptr;
    if (lockFd >= 0)
        ::close (lockFd);
}

bool SingleInstance::tellFirst (int patienceMs) const
{
    // A first or refused start never tries the socket.
    return start == Start::another &&
           InstanceSignal::tellRunningInstance (folder.getChildFile (socketName), patienceMs);
}
