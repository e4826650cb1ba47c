/*
 * Covers loadSettingsIntoGlobals with the file at the settings options' default location. A file
 * whose nesting is too deep, either as elements or as escaped text that is parsed again on saving,
 * is set aside as a sibling ".damaged" file. The defaults are then used, and later values still
 * save and read back. A shallow file is kept with its values.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace
{
juce::File settingsFile()
{
    return makeSettingsOptions().getDefaultFile();
}

juce::File damagedFile()
{
    return settingsFile().getSiblingFile ("Kestrune.settings.damaged");
}

void writeSettingsFile (const juce::String& innerXml)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    // The file sets fadeTime to 3.0, so a kept file reads 3.0 and a file set aside leaves the
    // default of 1.5.
    ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                 "<VALUE name=\"fadeTime\" val=\"3.0\"/>\n" +
                                                 innerXml + "</PROPERTIES>\n"));
}

// Deep enough to overflow the XML reader's recursion, under the sanitizers too.
constexpr int crashingDepth = 100000;
} // namespace

TEST (SettingsFile, DeeplyNestedFileIsSetAsideAndDefaultsUsed)
{
    writeSettingsFile ("<VALUE name=\"audioDeviceState\">" + juce::String::repeatedString ("<a>", crashingDepth) +
                       juce::String::repeatedString ("</a>", crashingDepth) + "</VALUE>\n");

    loadSettingsIntoGlobals();

    EXPECT_FLOAT_EQ (fadeTimeSetting, 1.5f);
    EXPECT_TRUE (damagedFile().existsAsFile());

    // After the bad file is set aside, a value still saves on close and reads back, so the
    // settings keep working.
    userSettings().setValue ("fadeTime", 2.0);
    closeSettingsFiles();
    EXPECT_DOUBLE_EQ (userSettings().getDoubleValue ("fadeTime", 0), 2.0);
}

TEST (SettingsFile, DeeplyNestedValueTextIsSetAsideBeforeASaveWouldParseIt)
{
    // Escaped, the nesting is plain text to the reader; the framework parses it again on saving.
    writeSettingsFile ("<VALUE name=\"audioDeviceState\" val=\"" +
                       juce::String::repeatedString ("&lt;a&gt;", crashingDepth) + "\"/>\n");

    loadSettingsIntoGlobals();
    EXPECT_FLOAT_EQ (fadeTimeSetting, 1.5f);
    EXPECT_TRUE (damagedFile().existsAsFile());

    userSettings().setValue ("fadeTime", 2.0);
    closeSettingsFiles();
    EXPECT_DOUBLE_EQ (userSettings().getDoubleValue ("fadeTime", 0), 2.0);
    // The escaped value is not carried into the new file, so the next save will not parse it
    // again.
    EXPECT_FALSE (userSettings().containsKey ("audioDeviceState"));
}

TEST (SettingsFile, ShallowFileWithXmlValuesIsKept)
{
    writeSettingsFile ("<VALUE name=\"audioDeviceState\"><DEVICESETUP deviceType=\"JACK\"/></VALUE>\n");

    loadSettingsIntoGlobals();

    EXPECT_FLOAT_EQ (fadeTimeSetting, 3.0f);
    // Nothing by the damaged name exists, so the shallow file was neither moved nor copied aside.
    EXPECT_FALSE (damagedFile().exists());
    EXPECT_TRUE (userSettings().getValue ("audioDeviceState").contains ("DEVICESETUP"));
}
