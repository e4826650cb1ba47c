#pragma once

#include <juce_core/juce_core.h>

// The folders the program finds its files in. Each can be pointed elsewhere, so tests run
// in temporary folders and never touch the user's files.
class PlatformPaths
{
public:
    // The folder of the running executable: the splash image and the documentation lie
    // beside it. Earlier versions kept the library database there too.
    static juce::File executableFolder();

    // What the installation supplies besides the executable (the empty library, the registry
    // file): "lib/kestrune-setlist" beside the executable's folder, so that one tree works under
    // any prefix, and in the build folder, which is laid out the same way.
    static juce::File installFolder();

    // The folder of the library database, its copies and a restore's journal: the user's data
    // folder, beside the media folder's default place.
    static juce::File libraryFolder();

    // The per-user application data folder.
    static juce::File userDataFolder();

    // Windows has a machine-wide data folder that every user can write; the folder JUCE
    // reports for it on Linux (/opt) is not writable, so it maps to a per-user data folder.
    static juce::File commonDataFolder();

    static void overrideExecutableFolder (const juce::File& folder);
    static void overrideUserDataFolder (const juce::File& folder);
    static void overrideCommonDataFolder (const juce::File& folder);
    static void overrideLibraryFolder (const juce::File& folder);
    static void clearOverrides();
};
