#include "LightOutput.h"

#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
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
        select = std::make_unique<ola::io::SelectServer>();
        closed = false;
        if (!client->Setup())
        {
            disconnect();
            return false;
        }
        client->SetCloseHandler (ola::NewSingleCallback (
            +[] (bool* flag) { *flag = true; }, &closed));
        select->AddReadDescriptor (socket.get());
        return true;
    }

    bool send (unsigned int universe, const DmxLevels& levels) override
    {
        if (client == nullptr)
            return false;
        // Reads a hang-up that the daemon left on the connection.
        select->RunOnce (ola::TimeInterval (0, 0));
        if (closed)
            return false;
        ola::DmxBuffer buffer;
        buffer.Set (levels.data(), (unsigned int)levels.size());
        // Without a callback no answer is asked for: a frame leaves nothing waiting.
        client->SendDMX (universe, buffer, ola::client::SendDMXArgs());
        return !closed;
    }

    void disconnect() override
    {
        if (select != nullptr && socket != nullptr)
            select->RemoveReadDescriptor (socket.get());
        if (client != nullptr)
            client->Stop();
        client.reset();
        select.reset();
        socket.reset();
    }

private:
    unsigned short port;
    std::unique_ptr<ola::network::TCPSocket> socket;
    std::unique_ptr<ola::client::OlaClient> client;
    std::unique_ptr<ola::io::SelectServer> select;
    bool closed = false;
};
} // namespace

std::unique_ptr<DmxSender> makeOlaSender (unsigned short port)
{
    return std::make_unique<OlaSender> (port);
}
