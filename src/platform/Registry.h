#pragma once

#include <juce_core/juce_core.h>

// Linux has no registry: the machine-wide values the program reads (the lighting software's
// install folders) live in a small key-value file of our own. Each line is
// "HKEY_LOCAL_MACHINE\SOFTWARE\...\Value=text"; lines under "[32-bit]" belong to the default
// (32-bit) view, all others to the 64-bit view. Blank lines and lines starting with "#" are
// ignored.
//
// The file is the override set by a test, else the one named by the environment variable
// KE_REGISTRY_FILE (a relative one from the current folder), else "registry.conf" in the
// installation's own folder (PlatformPaths::installFolder), so that a copied or relocated
// installation keeps its registration. Read on the message thread.
class Registry
{
public:
    enum class View
    {
        bits64,
        bits32
    };

    // The text of the value, empty when the file or the value is missing.
    static juce::String readLocalMachineString (const juce::String& valuePath, View view);

    // The 64-bit view first; the default view when that gives an empty text.
    static juce::String readLocalMachineString (const juce::String& valuePath);

    // A folder named by a value: a relative text is taken from the registry file's folder.
    static juce::File resolveFolder (const juce::String& text);

    static juce::File getFile();
    static void overrideFile (const juce::File& file); // juce::File() restores the default
};
