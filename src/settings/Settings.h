#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

// The per-user settings store and the values copied from it at start-up.
//
// The store is created once by the application and never deleted. Reads and writes come
// from the message thread, except that MIDI learn writes the remote-control keys from the
// MIDI input thread; the property set serialises those with its own lock.

extern juce::ApplicationProperties* appProperties;

// The options of the settings files: "Kestrune" + ".settings", XML, saved 3000 ms after a change.
juce::PropertiesFile::Options makeSettingsOptions();

// Creates `appProperties` with those options (once; later calls do nothing).
void createAppProperties();

// The user settings, opened on first use and again after closeSettingsFiles. A file that
// cannot be read is moved aside to "<name>.damaged" and the program goes on with defaults,
// so a hand edit gone wrong neither crashes the program nor is silently overwritten.
juce::PropertiesFile& userSettings();

// Saves pending changes and closes the files; the next access opens them again.
void closeSettingsFiles();

//==============================================================================
// Numbers read back from the user settings. The file can be edited by hand, so a value is used
// only when it is a number of the right kind within the range its use needs; anything else
// (absent, empty, not a number, out of range) gives the default. The file keeps what it holds.

double readNumberSetting (const juce::String& key, double defaultValue, double minimum, double maximum);
int readWholeNumberSetting (const juce::String& key, int defaultValue, int minimum, int maximum);

// A remote-control assignment: -1 (none) or a value within the range.
int readAssignmentSetting (const juce::String& key, int defaultValue, int minimum, int maximum);

// The keyboard modifiers an action's key was taught with. Settings from before they were kept
// have none: such a key was taught alone, and an upper-case letter then meant Shift with it.
int readKeyModifiersSetting (const juce::String& prefix, int key);

// The ranges the settings' uses need, shared with the preferences that write them.
constexpr double maxFadeTimeSeconds = 10.0;
constexpr double minFontSize = 6.0; // points; smaller is unreadable
constexpr double maxFontSize = 99.0;
constexpr int minExportPpqn = 4;
constexpr int maxExportPpqn = 2048;
constexpr double maxExportMinGapMs = 100.0;

//==============================================================================
// Values loaded from the settings when the main window is built. The message thread writes
// them; the MIDI input thread reads the remote-control map (and writes it while learning).

extern int setPlayImmediateSetting;
extern int dcRequiredToStopSetting;
extern float fadeTimeSetting;
extern float smallFontSize;
extern float defaultFontSize;
extern float largeFontSize;
extern float memoFontSize;
extern float clockFontSize;
extern bool showBankNamesSetting;
extern int useOrvaneSetting;
extern juce::String mediaFolderPath; // with a trailing "/"

struct RemoteControlAssignment
{
    std::atomic<juce::int8> ch{1};
    std::atomic<juce::int8> cc{-1};
    std::atomic<juce::int8> note{-1};
    std::atomic<int> key{-1};
    // The framework's keyboard modifier flags held with the key (0 for a key learned alone).
    std::atomic<int> keyModifiers{0};
};

// Every keyboard modifier flag of the framework: Shift 1, Ctrl 2, Alt 4, Command 8.
constexpr int allKeyModifierFlags = 15;
constexpr int shiftKeyModifierFlag = 1;

enum RemoteControlFunction
{
    remoteStart = 0,
    remoteRewind,
    remoteNext,
    remotePrev,
    numRemoteFunctions
};

extern RemoteControlAssignment remoteControlMap[numRemoteFunctions];

// The key prefix of each remote-control function, in the map's order.
extern const char* const remoteControlKeyPrefixes[numRemoteFunctions]; // "start", "rewind", "next", "prev"

// Loads every value above (but the media folder) in start-up order, with start-up defaults.
void loadSettingsIntoGlobals();

// Reads the remote-control keys again, each with the default -1 (Ch too; the key's modifiers 0).
void reloadRemoteControlMap();
