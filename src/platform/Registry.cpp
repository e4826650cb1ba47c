/*
 * Reads machine-wide values from a line-based key=value file split into 64-bit and 32-bit
 * sections. The file's place comes from a lock-guarded override, the environment or the install
 * folder, and every read loads and scans the whole file afresh.
 */
#include "Registry.h"

#include "PlatformPaths.h"

namespace
{
juce::CriticalSection overrideLock;
juce::File overriddenFile;
} // namespace

juce::File Registry::getFile()
{
    {
        const juce::ScopedLock sl (overrideLock);
        if (overriddenFile != juce::File())
            return overriddenFile;
    }

    // A relative path is taken from the current folder, as a shell user means it.
    auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KE_REGISTRY_FILE", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);

    return PlatformPaths::installFolder().getChildFile ("registry.conf");
}

void Registry::overrideFile (const juce::File& file)
{
    const juce::ScopedLock sl (overrideLock);
    overriddenFile = file;
}

juce::String Registry::readLocalMachineString (const juce::String& valuePath, View view)
{
    juce::StringArray lines;
    // A missing file loads as empty text, giving no lines and so an empty result.
    lines.addLines (getFile().loadFileAsString());

    // Lines before any section header belong to the 64-bit view.
    auto section = View::bits64;

    for (auto& rawLine : lines)
    {
        auto line = rawLine.trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        if (line.startsWithChar ('['))
        {
            // Any other header, such as "[64-bit]" or a misspelt one, switches back to the 64-bit
            // view.
            section = line.equalsIgnoreCase ("[32-bit]") ? View::bits32 : View::bits64;
            continue;
        }

        // Only the first "=" splits key from text, so "Key=a=b" gives "a=b"; the first matching
        // line wins.
        if (section != view || !line.containsChar ('='))
            continue;

        // Windows compares key paths without regard to case.
        if (line.upToFirstOccurrenceOf ("=", false, false).trim().equalsIgnoreCase (valuePath))
            return line.fromFirstOccurrenceOf ("=", false, false).trim();
    }

    return {};
}

juce::String Registry::readLocalMachineString (const juce::String& valuePath)
{
    auto text = readLocalMachineString (valuePath, View::bits64);

    // An empty value in the 64-bit view also falls through, so "Key=" there counts as missing.
    if (text.isEmpty())
        text = readLocalMachineString (valuePath, View::bits32);

    return text;
}

juce::File Registry::resolveFolder (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (text))
        return juce::File (text);

    // With the file at /opt/k/registry.conf, the text "fixtures" gives /opt/k/fixtures.
    return getFile().getParentDirectory().getChildFile (text);
}
