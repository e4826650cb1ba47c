#include "LightOutput.h"

#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/network/TCPSocket.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A daemon on this machine takes a connection at once; one that has not taken it by then is hung.
constexpr std::chrono::milliseconds connectTimeout{2000};
// How soon an unload is noticed while a connection is being made.
constexpr int giveUpCheckMs = 20;

// A socket connected to the loopback port, or -1. The connect runs without blocking: a daemon
// whose queue of connections is full drops the request, and a blocking connect would wait out
// the system's retries (about two minutes), holding the output thread and every unload with it.
int connectWithin (unsigned short port, std::chrono::milliseconds timeout, const std::atomic<bool>& giveUp)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons (port);
    bool connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof address) == 0;
    if (!connected && errno == EINPROGRESS)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        pollfd waiting{fd, POLLOUT, 0};
        while (!giveUp && std::chrono::steady_clock::now() < end)
        {
            const int ready = ::poll (&waiting, 1, giveUpCheckMs);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0)
            {
                int error = 0;
                socklen_t length = sizeof error;
                connected = ::getsockopt (fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
                break;
            }
        }
    }

    // The RPC channel writes as a blocking socket does.
    if (!connected || ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

class OlaSender final : public DmxSender
{
public:
    explicit OlaSender (unsigned short p) : port (p) {}
    ~OlaSender() override { disconnect(); }

    bool connect (const std::atomic<bool>& giveUp) override
    {
        disconnect();
        const int fd = connectWithin (port, connectTimeout, giveUp);
        if (fd < 0)
            return false;

        socket = std::make_unique<ola::network::TCPSocket> (fd);
        client = std::make_unique<ola::client::OlaClient> (socket.get());
        if (!client->Setup())
        {
            disconnect();
            return false;
        }
        return true;
    }

    bool send (unsigned int universe, const DmxLevels& levels) override
    {
        if (client == nullptr || hungUp())
            return false;
        ola::DmxBuffer buffer;
        buffer.Set (levels.data(), (unsigned int)levels.size());
        // Without a callback no answer is asked for: a frame leaves nothing waiting.
        client->SendDMX (universe, buffer, ola::client::SendDMXArgs());
        return true;
    }

    void disconnect() override
    {
        if (client != nullptr)
            client->Stop();
        client.reset();
        socket.reset();
    }

private:
    // Whether the daemon has ended the connection. It sends a frame's sender nothing, so what
    // there is to read is the end of the connection (OLA's own close handler would be left
    // allocated by every connection that this side ends).
    bool hungUp() const
    {
        pollfd state{socket->ReadDescriptor(), POLLIN | POLLRDHUP, 0};
        if (::poll (&state, 1, 0) <= 0)
            return false;
        if ((state.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0)
            return true;
        char byte = 0;
        return ::recv (state.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    unsigned short port;
    std::unique_ptr<ola::network::TCPSocket> socket;
    std::unique_ptr<ola::client::OlaClient> client;
};
} // namespace

std::unique_ptr<DmxSender> makeOlaSender (unsigned short port)
{
    return std::make_unique<OlaSender> (port);
}
