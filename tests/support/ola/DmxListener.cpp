/*
 * Connects an OLA client to a server on the loopback port, registers for one universe and records
 * each DMX frame it receives with a steady-clock time. One thread of its own runs the client's
 * select server, so frames and onFrame calls arrive on that thread. frames, clear and waitFor read
 * the shared list under the mutex.
 */
#include "DmxListener.h"

#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <chrono>

namespace
{
double steadySeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

struct DmxListener::Client
{
    std::unique_ptr<ola::network::TCPSocket> socket;
    std::unique_ptr<ola::client::OlaClient> ola;
    ola::io::SelectServer select;
};

DmxListener::DmxListener (unsigned short port, unsigned int universe, std::function<void (const DmxFrame&)> callback)
    : client (std::make_unique<Client>()), onFrame (std::move (callback))
{
    client->socket.reset (ola::network::TCPSocket::Connect (
        ola::network::IPV4SocketAddress (ola::network::IPV4Address::Loopback(), port)));
    // A failed connection or setup returns before listening is set and before any thread starts.
    if (client->socket == nullptr)
        return;
    client->ola = std::make_unique<ola::client::OlaClient> (client->socket.get());
    if (!client->ola->Setup())
        return;
    client->select.AddReadDescriptor (client->socket.get());
    // The lambda has no captures, so + makes it a plain function, and NewCallback binds this as
    // its first argument.
    client->ola->SetDMXCallback (ola::NewCallback (
        +[] (DmxListener* self, const ola::client::DMXMetadata&, const ola::DmxBuffer& data)
        {
            DmxFrame frame;
            frame.time = steadySeconds();
            auto length = (unsigned int)frame.levels.size();
            // Get copies at most the frame's capacity of levels.
            data.Get (frame.levels.data(), &length);
            {
                std::lock_guard<std::mutex> sl (self->lock);
                self->received.push_back (frame);
            }
            // onFrame runs after the lock is released, so it may call frames or clear.
            if (self->onFrame)
                self->onFrame (frame);
        },
        this));
    client->ola->RegisterUniverse (universe, ola::client::REGISTER, nullptr);
    listening = true;
    // Run() may miss a Terminate() that comes before it starts: a short turn at a time instead.
    thread = std::thread (
        [this]
        {
            // Each turn waits at most 20 ms (0 s and 20000 µs), so the destructor's join takes
            // about that long.
            while (!stopping)
                client->select.RunOnce (ola::TimeInterval (0, 20000));
        });
}

DmxListener::~DmxListener()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (client->ola != nullptr)
        client->ola->Stop();
}

std::vector<DmxFrame> DmxListener::frames() const
{
    std::lock_guard<std::mutex> sl (lock);
    return received;
}

void DmxListener::clear()
{
    std::lock_guard<std::mutex> sl (lock);
    received.clear();
}

bool DmxListener::waitFor (const std::function<bool (const DmxFrame&)>& wanted, double seconds) const
{
    const auto end = steadySeconds() + seconds;
    // looked carries over between passes, so each frame is tested once, including frames that were
    // there before the call.
    size_t looked = 0;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> sl (lock);
            for (; looked < received.size(); ++looked)
                if (wanted (received[looked]))
                    return true;
        }
        if (steadySeconds() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
