#pragma once

#include <juce_core/juce_core.h>

// The folders the program finds its files in. Each can be pointed elsewhere, so tests run
// in temporary folders and never touch the user's files.
class PlatformPaths
{
public:
    // The folder of the running executable: the library database, the splash image and
    // the documentation lie beside it.
    static juce::File executableFolder();

    // The per-user application data folder.
    static juce::File userDataFolder();

    // Windows has a machine-wide data folder that every user can write; the folder JUCE
    // reports for it on Linux (/opt) is not writable, so it maps to a per-user data folder.
    static juce::File commonDataFolder();

    static void overrideExecutableFolder (const juce::File& folder);
    static void overrideUserDataFolder (const juce::File& folder);
    static void overrideCommonDataFolder (const juce::File& folder);
    static void clearOverrides();
};
