#include "PlatformPaths.h"

namespace
{
struct Overrides
{
    juce::CriticalSection lock;
    juce::File executable, userData, commonData;
};

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

juce::File pick (const juce::File& overridden, juce::File fallback)
{
    return overridden != juce::File() ? overridden : fallback;
}

juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

    if (juce::File::isAbsolutePath (value))
        return juce::File (value);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
}
} // namespace

juce::File PlatformPaths::executableFolder()
{
    const juce::ScopedLock sl (overrides().lock);
    return pick (overrides().executable,
                 juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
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

void PlatformPaths::clearOverrides()
{
    const juce::ScopedLock sl (overrides().lock);
    overrides().executable = overrides().userData = overrides().commonData = juce::File();
}
