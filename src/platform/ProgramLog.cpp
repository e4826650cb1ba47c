#include "ProgramLog.h"

#include <dlfcn.h>

namespace
{
void writeJackLine (const char* line)
{
    juce::Logger::writeToLog ("JACK: " + juce::String::fromUTF8 (line != nullptr ? line : ""));
}

// The JACK library writes its errors and notes to the standard error unless told where else.
// The framework opens the same library by the same name, so what is set here holds for its
// clients; once a client is open the framework sets an error function of its own.
void sendJackLinesToTheLog()
{
    auto* jack = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (jack == nullptr)
        return;
    using SetFunction = void (*) (void (*) (const char*));
    for (auto* name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<SetFunction> (dlsym (jack, name)))
            set (writeJackLine);
}
} // namespace

ProgramLog::ProgramLog (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    logger = std::make_unique<juce::FileLogger> (file, "Kestrune Setlist started", 128 * 1024);
    juce::Logger::setCurrentLogger (logger.get());
    sendJackLinesToTheLog();
}

ProgramLog::~ProgramLog()
{
    if (juce::Logger::getCurrentLogger() == logger.get())
        juce::Logger::setCurrentLogger (nullptr);
}

juce::File ProgramLog::defaultFile()
{
    const auto state = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});
    const auto folder =
        juce::File::isAbsolutePath (state)
            ? juce::File (state)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");
    return folder.getChildFile ("Kestrune/Kestrune.log");
}
