#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

// Opening the library database at start-up (and after a restore) and checking that it is
// usable as schema version 7, upgrading older files in place. The main window calls these;
// boxes are parented to `parent`. Message thread.
class LibraryDatabaseCheck
{
public:
    static constexpr int currentSchemaVersion = 7;

    // The library folder (PlatformPaths::libraryFolder) followed by "/Kestrune.db".
    static juce::String libraryPath();

    // Opens the file and checks it. A file that is missing shows "[#1007]" and ends the
    // process with exit code 1.
    static bool openAndCheck (const juce::String& path, juce::Component* parent);

    // True when the open file is version 7, or was upgraded to it. Any refusal shows its box
    // and leaves the database closed.
    static bool checkDatabaseVersion (const juce::String& path, juce::Component* parent);

private:
    static bool check (const juce::String& path, juce::Component* parent, bool mayUpgrade);
};
