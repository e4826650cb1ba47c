#include "platform/ProgramLog.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// What the process writes to its standard error while it lives.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture (const juce::File& into) : file (into)
    {
        saved = dup (2);
        const int fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2 (fd, 2);
        close (fd);
    }
    ~StandardErrorCapture() { end(); }

    juce::String end()
    {
        if (saved >= 0)
        {
            dup2 (saved, 2);
            close (saved);
            saved = -1;
        }
        return file.loadFileAsString();
    }

private:
    juce::File file;
    int saved = -1;
};
} // namespace

TEST (ProgramLog, TheFrameworksAndJacksLinesGoToTheLogFileNotTheTerminal)
{
    juce::TemporaryFile log ("log"), terminal ("terminal");
    StandardErrorCapture standardError (terminal.getFile());
    {
        ProgramLog programLog (log.getFile().getChildFile ("state/Kestrune.log"));
        juce::Logger::writeToLog ("Attempting to load VST: /somewhere/Kestrune Active.so");

        // A client of a server that is not there: the JACK library says why, as it says that it
        // cannot lock memory.
        auto* jack = dlopen ("libjack.so.0", RTLD_LAZY);
        ASSERT_NE (jack, nullptr);
        auto openClient = reinterpret_cast<decltype (&jack_client_open)> (dlsym (jack, "jack_client_open"));
        ASSERT_NE (openClient, nullptr);
        jack_status_t status{};
        const auto server = "kestrune-no-such-server-" + std::to_string (getpid());
        EXPECT_EQ (openClient ("probe", (jack_options_t)(JackNoStartServer | JackServerName), &status, server.c_str()),
                   nullptr);
    }
    EXPECT_EQ (standardError.end(), "");

    const auto written = log.getFile().getChildFile ("state/Kestrune.log").loadFileAsString();
    const auto lines = juce::StringArray::fromLines (written);
    EXPECT_TRUE (lines.contains ("Attempting to load VST: /somewhere/Kestrune Active.so")) << written;
    EXPECT_TRUE (lines.contains ("JACK: jack server is not running or cannot be started")) << written;
    // Gone with the log: a line after it is the framework's again.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
}
