#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

// Opens a web address or a document with the desktop's opener. The target is passed as one
// argument to the opener, never through a shell, so no character in it can run a command.
class Launcher
{
public:
    virtual ~Launcher() = default;

    // True when the opener was started.
    virtual bool openUrl (const juce::String& url) = 0;
    virtual bool openDocument (const juce::File& document) = 0;
};

Launcher& launcher();
void setLauncher (Launcher* replacement); // not owned; nullptr restores the desktop opener

// Opens a web page in the browser. When no browser can be started, a box gives the page's
// address, so that the user can still get there. Message thread.
void openWebPage (const juce::String& url, juce::Component* parent = nullptr);

// The desktop opener ("xdg-open"), started with an argument list. An opener that is missing,
// or that ends at once with an error (it found no browser), counts as not started.
class DesktopLauncher final : public Launcher
{
public:
    bool openUrl (const juce::String& url) override;
    bool openDocument (const juce::File& document) override;

    static juce::StringArray commandFor (const juce::String& target);
};
