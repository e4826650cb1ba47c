/*
 * Resolves the program's folders, each from an override when one is set and otherwise from the
 * running executable or the XDG environment variables. The overrides live in one function-local
 * static guarded by a critical section, so they may be set and read from any thread, and an empty
 * juce::File means no override. installFolder and libraryFolder are built on executableFolder and
 * commonDataFolder, so overriding those moves them too, unless libraryFolder has an override of
 * its own.
 */
#include "PlatformPaths.h"

#include <climits>
#include <unistd.h>

namespace
{
struct Overrides
{
    juce::CriticalSection lock;
    juce::File executable, userData, commonData, library;
};

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

// The fallback is already computed by the caller when this runs, even when the override wins.
juce::File pick (const juce::File& overridden, juce::File fallback)
{
    return overridden != juce::File() ? overridden : fallback;
}

// JUCE takes the executable's path from how it was started, relative to the current folder:
// a program started by its name through PATH would look for its files in the current folder.
juce::File runningExecutable()
{
    // readlink writes no terminating zero, so the length it returns bounds the string taken from
    // the buffer.
    char path[PATH_MAX];
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    if (length > 0)
        return juce::File (juce::String::fromUTF8 (path, (int)length));

    // Used when /proc cannot be read; this path may then be the relative one described above.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

    // An unset, empty or relative value is ignored: XDG_CONFIG_HOME=conf gives ~/.config.
    if (juce::File::isAbsolutePath (value))
        return juce::File (value);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
}
} // namespace

juce::File PlatformPaths::executableFolder()
{
    const juce::ScopedLock sl (overrides().lock);
    return pick (overrides().executable, runningExecutable().getParentDirectory());
}

juce::File PlatformPaths::installFolder()
{
    return executableFolder().getParentDirectory().getChildFile ("lib/kestrune-setlist");
}

juce::File PlatformPaths::libraryFolder()
{
    {
        const juce::ScopedLock sl (overrides().lock);
        // The lock is released before commonDataFolder is called, which takes it itself.
        if (overrides().library != juce::File())
            return overrides().library;
    }
    return commonDataFolder().getChildFile ("Kestrune");
}

juce::File PlatformPaths::userDataFolder()
{
    const juce::ScopedLock sl (overrides().lock);
    return pick (overrides().userData, xdgFolder ("XDG_CONFIG_HOME", ".config"));
}

juce::File PlatformPaths::commonDataFolder()
{
    const juce::ScopedLock sl (overrides().lock);
    return pick (overrides().commonData, xdgFolder ("XDG_DATA_HOME", ".local/share"));
}

void PlatformPaths::overrideExecutableFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (overrides().lock);
    overrides().executable = folder;
}

void PlatformPaths::overrideUserDataFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (overrides().lock);
    overrides().userData = folder;
}

void PlatformPaths::overrideCommonDataFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (overrides().lock);
    overrides().commonData = folder;
}

void PlatformPaths::overrideLibraryFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (overrides().lock);
    overrides().library = folder;
}

void PlatformPaths::clearOverrides()
{
    const juce::ScopedLock sl (overrides().lock);
    // The chained assignment empties all four, so every folder returns to its default.
    overrides().executable = overrides().userData = overrides().commonData = overrides().library = juce::File();
}
