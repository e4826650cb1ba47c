/*
 * Tests that values read from the user settings file fall back when the stored text is not a
 * number, is not whole where a whole number is needed, or lies outside the range its use allows,
 * and that the stored text itself is never rewritten. The first test writes one key per case, runs
 * loadSettingsIntoGlobals, and reads the loaded value back through loadedValueOf. It then removes
 * the key and calls resetLoadedValues, so no case inherits another's value. The other two tests
 * exercise reloadRemoteControlMap and the two readers directly.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// A "1" followed by 400 zeros, far beyond what a double can hold; the fadeTime case expects the
// default 1.5 for it.
const juce::String veryLong = "1" + juce::String::repeatedString ("0", 400);

// One case: the key, the text written for it in the settings file, and the value the loaded global
// must then hold.
struct Case
{
    const char* key;
    juce::String stored;
    double expected;
};

// Some keys fall back to the value already loaded: each case starts from the values before loading.
void resetLoadedValues()
{
    // These match the fallbacks the table expects; for example, {"dcRequiredToStop", "2", 1}
    // passes only because the value is set back to 1 here before each case.
    fadeTimeSetting = 1.5f;
    dcRequiredToStopSetting = 1;
    setPlayImmediateSetting = 0;
    remoteControlMap[remoteNext].ch = 1;
    remoteControlMap[remoteNext].cc = -1;
    remoteControlMap[remoteNext].note = -1;
}

// The process-wide value each key is loaded into at start-up.
double loadedValueOf (const juce::String& key)
{
    // Remote-control fields are atomics, so they are read with load(); map::at throws
    // std::out_of_range, so every key in the case table needs an entry here.
    const std::map<juce::String, std::function<double()>> values{
        {"fadeTime", [] { return fadeTimeSetting; }},
        {"smallFontSz", [] { return smallFontSize; }},
        {"clockFontSz", [] { return clockFontSize; }},
        {"dcRequiredToStop", [] { return dcRequiredToStopSetting; }},
        {"setPlayImmediate", [] { return setPlayImmediateSetting; }},
        {"nextCh", [] { return remoteControlMap[remoteNext].ch.load(); }},
        {"nextCc", [] { return remoteControlMap[remoteNext].cc.load(); }},
        {"nextNote", [] { return remoteControlMap[remoteNext].note.load(); }},
        {"nextKey", [] { return remoteControlMap[remoteNext].key.load(); }},
        {"nextKeyModifiers", [] { return remoteControlMap[remoteNext].keyModifiers.load(); }},
    };
    return values.at (key)();
}
} // namespace

TEST (SettingsRanges, ValuesOutsideWhatTheirUseNeedsGiveTheDefaultAndStayInTheFile)
{
    // Traced bounds: " 10 " is accepted as 10 while "2.5s" is refused, clockFontSz accepts 99 but
    // turns 100 into 28, nextCh keeps -1 and 16 but refuses 0 and 17, and nextKeyModifiers refuses
    // 16 and -1 but keeps 2.
    const Case cases[] = {
        {"fadeTime", "", 1.5},
        {"fadeTime", "abc", 1.5},
        {"fadeTime", "-2147483648", 1.5},
        {"fadeTime", "inf", 1.5},
        {"fadeTime", "nan", 1.5},
        {"fadeTime", "10.5", 1.5},
        {"fadeTime", veryLong, 1.5},
        {"fadeTime", "2.5s", 1.5},
        {"fadeTime", "0", 0.0},
        {"fadeTime", " 10 ", 10.0},
        {"smallFontSz", "0", 16.0},
        {"smallFontSz", "-12", 16.0},
        {"smallFontSz", "1e26", 16.0},
        {"smallFontSz", "-inf", 16.0},
        {"smallFontSz", "5.9", 16.0},
        {"smallFontSz", "18", 18.0},
        {"clockFontSz", "99", 99.0},
        {"clockFontSz", "100", 28.0},
        {"dcRequiredToStop", "abc", 1},
        {"dcRequiredToStop", "2", 1},
        {"dcRequiredToStop", "0", 0},
        {"setPlayImmediate", "1", 1},
        {"setPlayImmediate", "0.5", 0},
        {"nextCh", "0", 1},
        {"nextCh", "17", 1},
        {"nextCh", "abc", 1},
        {"nextCh", "16", 16},
        {"nextCh", "-1", -1},
        {"nextNote", "300", -1},
        {"nextNote", "-2", -1},
        {"nextNote", "60.5", -1},
        {"nextNote", "127", 127},
        {"nextNote", "0", 0},
        {"nextCc", "128", -1},
        {"nextCc", "64", 64},
        {"nextKey", "abc", -1},
        {"nextKey", "99999999999", -1},
        {"nextKey", "65", 65},
        {"nextKeyModifiers", "", 0},
        {"nextKeyModifiers", "2", 2},
        {"nextKeyModifiers", "16", 0},
        {"nextKeyModifiers", "-1", 0},
    };

    for (auto& c : cases)
    {
        userSettings().setValue (c.key, c.stored);
        // The whole file is loaded, not just one key, so the other globals are read again on every
        // case.
        loadSettingsIntoGlobals();

        EXPECT_DOUBLE_EQ (loadedValueOf (c.key), c.expected) << c.key << " = \"" << c.stored << "\"";
        // A refused value falls back only in memory; the file keeps exactly the text written.
        EXPECT_EQ (userSettings().getValue (c.key), c.stored) << c.key;
        // Removed so that the next case, and later tests, read the key as absent.
        userSettings().removeValue (c.key);
        resetLoadedValues();
    }
}

// The channel refused here reads as -1, whereas nextCh "0" through loadSettingsIntoGlobals gives
// 1.
TEST (SettingsRanges, ReloadedRemoteControlMapRefusesValuesAMidiMessageCannotCarry)
{
    userSettings().setValue ("startCh", "0");
    userSettings().setValue ("startNote", "300");
    userSettings().setValue ("startCc", "7");
    reloadRemoteControlMap();

    EXPECT_EQ (remoteControlMap[remoteStart].ch.load(), -1);
    EXPECT_EQ (remoteControlMap[remoteStart].note.load(), -1);
    EXPECT_EQ (remoteControlMap[remoteStart].cc.load(), 7);
}

TEST (SettingsRanges, WholeNumbersAndRangesOfTheReaders)
{
    // "960.5" is not whole, so the default 960 is returned; "2e3" is accepted as the whole number
    // 2000.
    userSettings().setValue ("exportPpqn", "960.5");
    EXPECT_EQ (readWholeNumberSetting ("exportPpqn", 960, minExportPpqn, maxExportPpqn), 960);
    userSettings().setValue ("exportPpqn", "2e3");
    EXPECT_EQ (readWholeNumberSetting ("exportPpqn", 960, minExportPpqn, maxExportPpqn), 2000);
    userSettings().setValue ("exportMinGap", "100");
    // The bounds are inclusive: 100 passes while 100.01 falls back to the default 5.0.
    EXPECT_EQ (readNumberSetting ("exportMinGap", 5.0, 0.0, maxExportMinGapMs), 100.0);
    userSettings().setValue ("exportMinGap", "100.01");
    EXPECT_EQ (readNumberSetting ("exportMinGap", 5.0, 0.0, maxExportMinGapMs), 5.0);
}
