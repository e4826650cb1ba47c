/*
 * Holds the per-user settings store and the process-wide values copied out of it. userSettings
 * opens the store lazily. Before the framework parses the file, it checks the file's size and
 * nesting, and it moves an unreadable file aside; closeSettingsFiles clears that check so the next
 * access repeats it. Every number reader parses the stored text strictly as a decimal and falls
 * back to a default when the value is not of the right kind or range. loadSettingsIntoGlobals
 * copies the values into the globals, including the remote-control map, whose keys are built from
 * remoteControlKeyPrefixes.
 */
#include "Settings.h"
#include "BoundedXml.h"

#include <cmath>
#include <limits>
#include <optional>

juce::ApplicationProperties* appProperties = nullptr;

int setPlayImmediateSetting = 0;
int dcRequiredToStopSetting = 1;
float fadeTimeSetting = 1.5f;
float smallFontSize = 14.0f;
float defaultFontSize = 14.0f;
float largeFontSize = 18.0f;
float memoFontSize = 28.0f;
float clockFontSize = 28.0f;
bool showBankNamesSetting = true;
int useOrvaneSetting = 1;
juce::String mediaFolderPath;

// Each entry starts from the struct's initial values (ch 1, cc, note and key -1, modifiers 0),
// which loadRemoteControlMap keeps at start-up for any key that is absent.
RemoteControlAssignment remoteControlMap[numRemoteFunctions];

// Indexed by RemoteControlFunction, so the order must match the enum; the setting keys are these
// prefixes plus "Ch", "Cc", "Note", "Key" and "KeyModifiers", e.g. "startCh".
const char* const remoteControlKeyPrefixes[numRemoteFunctions] = {"start", "rewind", "next", "prev"};

// Used both by createAppProperties and by userSettings' getDefaultFile, so the file checked before
// parsing is the file the store then opens.
juce::PropertiesFile::Options makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kestrune";
    options.filenameSuffix = "settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Preferences";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void createAppProperties()
{
    // A second call keeps the existing store and any files it has open.
    if (appProperties != nullptr)
        return;

    appProperties = new juce::ApplicationProperties();
    appProperties->setStorageParameters (makeSettingsOptions());
}

namespace
{
// Cleared when the files are closed: the next access opens them again and checks them first.
std::atomic<bool> userSettingsChecked{false};

void setAside (const juce::File& file)
{
    // For example "name.settings" becomes "name.settings.damaged" beside it, so reopening finds no
    // file and starts from empty values.
    file.moveFileTo (file.getSiblingFile (file.getFileName() + ".damaged"));
}

// The framework parses every value that starts like XML again whenever it saves the file.
bool holdsValueBeyondXmlLimits (juce::PropertiesFile& settings)
{
    const juce::ScopedLock lock (settings.getLock());
    // Only values whose text begins with '<' after leading whitespace are checked; "  <a/>" is
    // checked, while "12" is not.
    for (auto& value : settings.getAllProperties().getAllValues())
        if (value.trimStart().startsWithChar ('<') && !isXmlWithinLimits (value))
            return true;
    return false;
}
} // namespace

juce::PropertiesFile& userSettings()
{
    createAppProperties();

    // exchange sets the flag and returns its old value, so only the first access after start-up or
    // closeSettingsFiles runs the checks below.
    if (userSettingsChecked.exchange (true))
        return *appProperties->getUserSettings();

    // Before the framework reads it, which a deeply nested file would crash.
    const auto file = makeSettingsOptions().getDefaultFile();
    // A missing file counts as within the limits, so nothing is moved and the framework starts an
    // empty store.
    if (!isXmlFileWithinLimits (file))
        setAside (file);

    auto* settings = appProperties->getUserSettings();

    if (!settings->isValidFile() || holdsValueBeyondXmlLimits (*settings))
    {
        // Reopened rather than reloaded: a reload keeps the values already read.
        appProperties->closeFiles();
        // The store is closed before the move, so the file is no longer held open; the next
        // getUserSettings opens a fresh store with no values, which every reader turns into its
        // default.
        setAside (file);
        settings = appProperties->getUserSettings();
    }

    return *settings;
}

void closeSettingsFiles()
{
    if (appProperties != nullptr)
        appProperties->closeFiles();
    // Cleared after closing, so the next userSettings call checks the file again before the
    // framework reads it.
    userSettingsChecked = false;
}

namespace
{
// The whole text as a finite decimal number ("12", "-1.5", "2e3"); nothing for anything else.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    int digits = 0;

    // Counts every digit it passes in `digits`, so the integer and fraction parts together must
    // supply at least one.
    const auto skipDigits = [&]
    {
        while (juce::CharacterFunctions::isDigit (*p))
        {
            ++p;
            ++digits;
        }
    };

    if (*p == '+' || *p == '-')
        ++p;
    skipDigits();
    if (*p == '.')
    {
        ++p;
        skipDigits();
    }
    // Rejects "", "-", "." and "e3"; accepts ".5" and "1." because one side of the point has a
    // digit.
    if (digits == 0)
        return {};

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // Reset so the exponent needs a digit of its own: "2e" and "2e+" give nothing.
        digits = 0;
        skipDigits();
        if (digits == 0)
            return {};
    }

    // Any trailing text rejects the whole value: "1x" and "1 2" give nothing.
    if (!p.isEmpty())
        return {};

    const double value = trimmed.getDoubleValue();
    // Text that is well formed but overflows, such as "1e999", parses as infinity and is refused
    // here.
    if (!std::isfinite (value))
        return {};
    return value;
}

std::optional<int> readWholeNumber (const juce::String& key, int minimum, int maximum)
{
    const auto value = parseNumber (userSettings().getValue (key));
    // "3.0" is accepted as 3 and "2.5" is refused; the range is compared as a double before the
    // cast, so the cast cannot overflow.
    if (!value || *value != std::floor (*value) || *value < minimum || *value > maximum)
        return {};
    return (int)*value;
}
} // namespace

double readNumberSetting (const juce::String& key, double defaultValue, double minimum, double maximum)
{
    const auto value = parseNumber (userSettings().getValue (key));
    // Out-of-range values are not clamped: fadeTime "12" with a maximum of 10 gives the default.
    return value && *value >= minimum && *value <= maximum ? *value : defaultValue;
}

int readWholeNumberSetting (const juce::String& key, int defaultValue, int minimum, int maximum)
{
    return readWholeNumber (key, minimum, maximum).value_or (defaultValue);
}

int readAssignmentSetting (const juce::String& key, int defaultValue, int minimum, int maximum)
{
    // The read allows -1 as its lower bound, then refuses values between -1 and the minimum: with
    // channel range 1..16, "-1" is kept and "0" gives the default.
    if (const auto value = readWholeNumber (key, -1, maximum); value && (*value == -1 || *value >= minimum))
        return *value;
    return defaultValue;
}

int readKeyModifiersSetting (const juce::String& prefix, int key)
{
    const auto name = prefix + "KeyModifiers";
    if (userSettings().containsKey (name))
        return readWholeNumberSetting (name, 0, 0, allKeyModifierFlags);
    // Used only when no modifiers are stored: key 65 ('A') gives Shift (1), while key 97 ('a') or
    // -1 gives 0.
    return key >= 'A' && key <= 'Z' ? shiftKeyModifierFlag : 0;
}

namespace
{
// At start-up a value that is absent or out of range keeps the map's current one; a reload
// gives -1 throughout.
void loadRemoteControlMap (bool reloading)
{
    // At start-up the default is the entry's current value; on reload it is -1.
    const auto fallback = [reloading] (int current) { return reloading ? -1 : current; };

    for (int i = 0; i < numRemoteFunctions; ++i)
    {
        const juce::String prefix (remoteControlKeyPrefixes[i]);
        auto& entry = remoteControlMap[i];
        // The readers return either -1 or a value within 1..16 or 0..127, so the int8 casts keep
        // the value.
        entry.ch = (juce::int8)readAssignmentSetting (prefix + "Ch", fallback (entry.ch), 1, 16);
        entry.cc = (juce::int8)readAssignmentSetting (prefix + "Cc", fallback (entry.cc), 0, 127);
        entry.note = (juce::int8)readAssignmentSetting (prefix + "Note", fallback (entry.note), 0, 127);
        // Unlike the fields above, the key's default is -1 even at start-up.
        entry.key = readWholeNumberSetting (prefix + "Key", -1, -1, std::numeric_limits<int>::max());
        // Read after the key, because when no modifiers are stored the result depends on the key.
        entry.keyModifiers = readKeyModifiersSetting (prefix, entry.key);
    }
}
} // namespace

void loadSettingsIntoGlobals()
{
    auto& settings = userSettings();

    // These two keep their current value as the default; the font sizes below default to fixed
    // numbers (16, 16, 20, 28, 28), not to the globals' initial values.
    setPlayImmediateSetting = readWholeNumberSetting ("setPlayImmediate", setPlayImmediateSetting, 0, 1);
    dcRequiredToStopSetting = readWholeNumberSetting ("dcRequiredToStop", dcRequiredToStopSetting, 0, 1);
    fadeTimeSetting = (float)readNumberSetting ("fadeTime", fadeTimeSetting, 0.0, maxFadeTimeSeconds);
    smallFontSize = (float)readNumberSetting ("smallFontSz", 16.0, minFontSize, maxFontSize);
    defaultFontSize = (float)readNumberSetting ("defFontSz", 16.0, minFontSize, maxFontSize);
    largeFontSize = (float)readNumberSetting ("largeFontSz", 20.0, minFontSize, maxFontSize);
    memoFontSize = (float)readNumberSetting ("memoFontSz", 28.0, minFontSize, maxFontSize);
    clockFontSize = (float)readNumberSetting ("clockFontSz", 28.0, minFontSize, maxFontSize);
    // Read without the strict parser: absent or exactly 1 gives true, and any other number or
    // non-numeric text (which reads as 0) gives false.
    showBankNamesSetting = settings.getIntValue ("showBankNames", 1) == 1;

    loadRemoteControlMap (false);
}

void reloadRemoteControlMap()
{
    loadRemoteControlMap (true);
}
