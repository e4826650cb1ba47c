/*
 * Lets a running program learn that another start happened. The constructor binds and listens on a
 * local stream socket, then starts a thread that waits on that socket and on a stop pipe. Each
 * accepted connection posts the stored callback to the message thread. A second start calls
 * tellRunningInstance, and a successful connect is the whole signal. The destructor writes to the
 * stop pipe, joins the thread and only then closes the descriptors.
 */
#include "InstanceSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
// False when the path does not fit a socket address.
bool addressOf (const juce::File& file, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName();
    const auto bytes = path.getNumBytesAsUTF8();
    // The field must keep a trailing zero from the memset, so a path gets one byte less than the
    // field: with Linux's 108-byte field, 107 bytes fit and 108 do not.
    if (bytes >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.toRawUTF8(), bytes);
    return true;
}
} // namespace

InstanceSignal::InstanceSignal (const juce::File& socketFile, std::function<void()> onAnotherStart)
    : file (socketFile), callback (std::make_shared<std::function<void()>> (std::move (onAnotherStart)))
{
    sockaddr_un address;
    if (!addressOf (file, address))
        return;

    // The lock held by the caller says that no program listens here any more.
    ::unlink (address.sun_path);
    socketFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0 || ::bind (socketFd, (const sockaddr*)&address, sizeof (address)) != 0 ||
        ::listen (socketFd, 4) != 0 || ::pipe2 (stopPipe, O_CLOEXEC) != 0)
    {
        if (socketFd >= 0)
            ::close (socketFd);
        // Left at -1 so the listener thread is never started and the destructor has nothing of it
        // to close.
        socketFd = -1;
        return;
    }

    listener = std::thread ([this] { listen(); });
}

InstanceSignal::~InstanceSignal()
{
    if (listener.joinable())
    {
        const char stop = 0;
        [[maybe_unused]] auto written = ::write (stopPipe[1], &stop, 1);
        // Joined before the descriptors close, so the thread never polls a closed one; the file is
        // deleted only by the instance that got as far as listening.
        listener.join();
        file.deleteFile();
    }

    for (int fd : {socketFd, stopPipe[0], stopPipe[1]})
        if (fd >= 0)
            ::close (fd);
}

void InstanceSignal::listen()
{
    for (;;)
    {
        pollfd watched[2] = {{socketFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        if (::poll (watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return;

        // Nothing is read: an accepted connection is itself the signal.
        const int connection = ::accept4 (socketFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ::close (connection);

        // A call posted before the signal is destroyed finds nothing to run.
        std::weak_ptr<std::function<void()>> weak = callback;
        juce::MessageManager::callAsync (
            [weak]
            {
                if (auto call = weak.lock(); call != nullptr && *call)
                    (*call)();
            });
    }
}

bool InstanceSignal::tellRunningInstance (const juce::File& socketFile, int patienceMs)
{
    sockaddr_un address;
    if (!addressOf (socketFile, address))
        return false;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32)patienceMs;

    for (;;)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool told = ::connect (fd, (const sockaddr*)&address, sizeof (address)) == 0;
        ::close (fd);

        if (told)
            return true;
        // Tries every 100 ms, so a patience of 500 ms allows the first try and about five more.
        if (juce::Time::getMillisecondCounter() >= giveUpAt)
            return false;
        juce::Thread::sleep (100);
    }
}
