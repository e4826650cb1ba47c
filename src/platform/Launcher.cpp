#include "Launcher.h"
#include "Dialogs.h"

#include <atomic>

namespace
{
std::atomic<Launcher*> installedLauncher{nullptr};

// Long enough for the opener to hand the target over or to give up; a browser it runs in the
// foreground is still running by then, which counts as started.
constexpr int openerVerdictMs = 2000;

bool startDetached (const juce::StringArray& command)
{
    // The child reports a failed exec only by its exit code (255).
    juce::ChildProcess process;
    if (!process.start (command, 0))
        return false;

    return !process.waitForProcessToFinish (openerVerdictMs) || process.getExitCode() == 0;
}
} // namespace

juce::StringArray DesktopLauncher::commandFor (const juce::String& target)
{
    return {"xdg-open", target};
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

void openWebPage (const juce::String& url, juce::Component* parent)
{
    if (launcher().openUrl (url))
        return;

    dialogs().showMessageBox (Dialogs::Icon::info, "Could not open the web browser",
                              "Please open this address in your web browser:\n\n" + url, "OK", parent);
}
