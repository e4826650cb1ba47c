/*
 * Checks the settings file's name, place, save delay and XML format, and how
 * loadSettingsIntoGlobals and reloadRemoteControlMap fill the globals from stored values or
 * defaults. Also covers keys stored without modifiers, that values survive closeSettingsFiles,
 * that a damaged file is set aside, how resolveMediaFolder treats the stored folder, and the
 * window title's version. Later tests can read values stored by earlier ones, so some tests store
 * the key they check before loading.
 */
#include "settings/Settings.h"
#include "platform/PlatformPaths.h"
#include "shell/MainHostWindow.h"

#include <gtest/gtest.h>

namespace
{
// Builds fresh options on each call and takes their default file, so each check sees the same path
// that the settings code itself uses.
juce::File settingsFile()
{
    return makeSettingsOptions().getDefaultFile();
}
} // namespace

TEST (Settings, FileIsKestruneSettingsInTheUsersHome)
{
    EXPECT_EQ (settingsFile().getFileName(), "Kestrune.settings");
    EXPECT_TRUE (settingsFile().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    EXPECT_EQ (makeSettingsOptions().millisecondsBeforeSaving, 3000);
    EXPECT_EQ (makeSettingsOptions().storageFormat, juce::PropertiesFile::storeAsXML);
}

TEST (Settings, WithNoFileEveryValueHasItsDefault)
{
    // Needs a home without a settings file; if one is left there, the defaults below can't be
    // checked.
    ASSERT_FALSE (settingsFile().exists());
    loadSettingsIntoGlobals();

    EXPECT_EQ (setPlayImmediateSetting, 0);
    EXPECT_EQ (dcRequiredToStopSetting, 1);
    EXPECT_FLOAT_EQ (fadeTimeSetting, 1.5f);
    EXPECT_FLOAT_EQ (smallFontSize, 16.0f);
    EXPECT_FLOAT_EQ (defaultFontSize, 16.0f);
    EXPECT_FLOAT_EQ (largeFontSize, 20.0f);
    EXPECT_FLOAT_EQ (memoFontSize, 28.0f);
    EXPECT_FLOAT_EQ (clockFontSize, 28.0f);
    EXPECT_TRUE (showBankNamesSetting);

    for (auto& entry : remoteControlMap)
    {
        EXPECT_EQ (entry.ch.load(), 1);
        EXPECT_EQ (entry.cc.load(), -1);
        EXPECT_EQ (entry.note.load(), -1);
        EXPECT_EQ (entry.key.load(), -1);
    }
}

TEST (Settings, StoredValuesAreLoadedAndOnlyOneMeansBankNamesOn)
{
    struct Case
    {
        const char* stored;
        bool expected;
    };

    // Only the exact value "1" turns bank names on; "2" and "-1" read as off, just as "0" does.
    for (auto c : { Case { "1", true }, Case { "0", false }, Case { "2", false }, Case { "-1", false } })
    {
        userSettings().setValue ("showBankNames", c.stored);
        loadSettingsIntoGlobals();
        EXPECT_EQ (showBankNamesSetting, c.expected) << c.stored;
    }

    userSettings().setValue ("fadeTime", 0.25);
    userSettings().setValue ("dcRequiredToStop", "0"); // a bare 0 would pick the XmlElement* overload
    userSettings().setValue ("nextNote", 36);
    userSettings().setValue ("nextCh", 10);
    loadSettingsIntoGlobals();
    EXPECT_FLOAT_EQ (fadeTimeSetting, 0.25f);
    EXPECT_EQ (dcRequiredToStopSetting, 0);
    EXPECT_EQ (remoteControlMap[remoteNext].note.load(), 36);
    EXPECT_EQ (remoteControlMap[remoteNext].ch.load(), 10);
    // Only the note and channel of "next" were stored, so its key keeps the default of -1.
    EXPECT_EQ (remoteControlMap[remoteNext].key.load(), -1);
}

TEST (Settings, ReloadingTheRemoteControlMapDefaultsEveryKeyToMinusOne)
{
    loadSettingsIntoGlobals();
    ASSERT_EQ (remoteControlMap[remoteStart].ch.load(), 1);

    userSettings().setValue ("startCc", 64);
    reloadRemoteControlMap();

    // The same start entry reads channel 1 after loadSettingsIntoGlobals but -1 after
    // reloadRemoteControlMap; rewind, which has nothing stored, also falls back to -1.
    EXPECT_EQ (remoteControlMap[remoteStart].ch.load(), -1);
    EXPECT_EQ (remoteControlMap[remoteStart].cc.load(), 64);
    EXPECT_EQ (remoteControlMap[remoteRewind].ch.load(), -1);
}

// Before the modifiers were kept, a key was taught alone, and a letter taught with Shift was
// stored in upper case.
TEST (Settings, AKeyFromBeforeModifiersWereKeptIsReadAsItWasTaught)
{
    constexpr int absent = -1;
    struct Case
    {
        int key, modifiers, readModifiers;
    };
    // Each case is checked through both loading paths, which must agree. With no stored modifiers,
    // 'N' reads as modifiers 1, while 'n' and '5' read as 0. Once modifiers are stored they are
    // used as they are, so 'N' with 0 reads 0.
    const Case cases[] = {
        {'N', absent, 1}, {'n', absent, 0}, {'5', absent, 0}, {0x10004f, absent, 0},
        {'N', 0, 0},      {'N', 2, 2},      {'n', 3, 3},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " with " + juce::String (c.modifiers));
        userSettings().setValue ("nextKey", juce::var (c.key));
        if (c.modifiers == absent)
            userSettings().removeValue ("nextKeyModifiers");
        else
            userSettings().setValue ("nextKeyModifiers", juce::var (c.modifiers));

        loadSettingsIntoGlobals();
        EXPECT_EQ (remoteControlMap[remoteNext].keyModifiers.load(), c.readModifiers);
        reloadRemoteControlMap();
        EXPECT_EQ (remoteControlMap[remoteNext].keyModifiers.load(), c.readModifiers);
    }
}

TEST (Settings, SurviveClosingAndReopening)
{
    userSettings().setValue ("fadeTime", 3.0);
    // Closing writes the file; the userSettings() call after it has to read 3.0 back from disk.
    closeSettingsFiles();
    ASSERT_TRUE (settingsFile().existsAsFile());

    EXPECT_DOUBLE_EQ (userSettings().getDoubleValue ("fadeTime", 0), 3.0);
}

TEST (Settings, DamagedFileIsSetAsideAndDefaultsUsed)
{
    auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Writes truncated XML. Loading then moves it aside as Kestrune.settings.damaged, keeps the
    // default fade of 1.5, and lets a new file be saved and read back.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"fadeTime\" val="));

    loadSettingsIntoGlobals();
    EXPECT_FLOAT_EQ (fadeTimeSetting, 1.5f);

    auto damaged = file.getSiblingFile ("Kestrune.settings.damaged");
    EXPECT_TRUE (damaged.existsAsFile());

    userSettings().setValue ("fadeTime", 2.0);
    closeSettingsFiles();
    EXPECT_DOUBLE_EQ (userSettings().getDoubleValue ("fadeTime", 0), 2.0);
}

TEST (ResolveMediaFolder, CasesOfTheStoredSetting)
{
    struct Case
    {
        juce::String stored;
        juce::String expectedPath;
        juce::String expectedStored;
    };

    auto defaultFolder = PlatformPaths::commonDataFolder().getFullPathName() + "/Kestrune/Media Files";

    // An empty setting stores the default folder. Absolute paths are kept as stored, and the
    // resolved path ends in exactly one slash. Relative paths resolve to the default folder but
    // stay stored as they were.
    const Case cases[] = {
        {"", defaultFolder + "/", defaultFolder},
        {"/music/Show Files", "/music/Show Files/", "/music/Show Files"},
        {"/music/Show Files/", "/music/Show Files/", "/music/Show Files/"},
        {"Media Files", defaultFolder + "/", "Media Files"},
        {"../shows", defaultFolder + "/", "../shows"},
    };

    for (auto& c : cases)
    {
        if (c.stored.isEmpty())
            userSettings().removeValue ("mediaFolder");
        else
            userSettings().setValue ("mediaFolder", c.stored);

        MainHostWindow::resolveMediaFolder();

        EXPECT_EQ (mediaFolderPath, c.expectedPath) << c.stored;
        EXPECT_EQ (userSettings().getValue ("mediaFolder"), c.expectedStored) << c.stored;
    }

    // Resolving must not create the default folder on disk.
    EXPECT_FALSE (juce::File (defaultFolder).exists());
}

TEST (MainHostWindow, TitleCarriesTheVersion)
{
    EXPECT_EQ (MainHostWindow::getVersionString(), "1.9.5");
    EXPECT_EQ (MainHostWindow::getTitleWithVersion(), "Kestrune Setlist V1.9.5");
}
