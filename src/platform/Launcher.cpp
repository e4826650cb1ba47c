#include "Launcher.h"

#include <atomic>

namespace
{
std::atomic<Launcher*> installedLauncher { nullptr };

bool startDetached (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command, 0);
}
} // namespace

juce::StringArray DesktopLauncher::commandFor (const juce::String& target)
{
    return { "xdg-open", target };
}

bool DesktopLauncher::openUrl (const juce::String& url)
{
    return startDetached (commandFor (url));
}

bool DesktopLauncher::openDocument (const juce::File& document)
{
    return document.existsAsFile() && startDetached (commandFor (document.getFullPathName()));
}

Launcher& launcher()
{
    static DesktopLauncher desktop;

    if (auto* replacement = installedLauncher.load())
        return *replacement;

    return desktop;
}

void setLauncher (Launcher* replacement)
{
    installedLauncher = replacement;
}
