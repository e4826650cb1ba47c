#include "LightOutput.h"

#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>

namespace
{
class OlaSender final : public DmxSender
{
public:
    explicit OlaSender (unsigned short p) : port (p) {}

    bool connect() override
    {
        ola::client::StreamingClient::Options options;
        options.auto_start = false;
        options.server_port = port;
        client = std::make_unique<ola::client::StreamingClient> (options);
        if (client->Setup())
            return true;
        client.reset();
        return false;
    }

    bool send (unsigned int universe, const DmxLevels& levels) override
    {
        if (client == nullptr)
            return false;
        ola::DmxBuffer buffer;
        buffer.Set (levels.data(), (unsigned int)levels.size());
        return client->SendDmx (universe, buffer);
    }

    void disconnect() override { client.reset(); }

private:
    unsigned short port;
    std::unique_ptr<ola::client::StreamingClient> client;
};
} // namespace

std::unique_ptr<DmxSender> makeOlaSender (unsigned short port)
{
    return std::make_unique<OlaSender> (port);
}
