#include "Settings.h"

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

RemoteControlAssignment remoteControlMap[numRemoteFunctions];

const char* const remoteControlKeyPrefixes[numRemoteFunctions] = { "start", "rewind", "next", "prev" };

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
    if (appProperties != nullptr)
        return;

    appProperties = new juce::ApplicationProperties();
    appProperties->setStorageParameters (makeSettingsOptions());
}

juce::PropertiesFile& userSettings()
{
    createAppProperties();
    auto* settings = appProperties->getUserSettings();

    if (! settings->isValidFile())
    {
        auto file = settings->getFile();
        file.moveFileTo (file.getSiblingFile (file.getFileName() + ".damaged"));
        settings->reload();
    }

    return *settings;
}

void closeSettingsFiles()
{
    if (appProperties != nullptr)
        appProperties->closeFiles();
}

void loadSettingsIntoGlobals()
{
    auto& settings = userSettings();

    setPlayImmediateSetting = settings.getIntValue ("setPlayImmediate", setPlayImmediateSetting);
    dcRequiredToStopSetting = settings.getIntValue ("dcRequiredToStop", dcRequiredToStopSetting);
    fadeTimeSetting = (float) settings.getDoubleValue ("fadeTime", fadeTimeSetting);
    smallFontSize = (float) settings.getDoubleValue ("smallFontSz", 16.0);
    defaultFontSize = (float) settings.getDoubleValue ("defFontSz", 16.0);
    largeFontSize = (float) settings.getDoubleValue ("largeFontSz", 20.0);
    memoFontSize = (float) settings.getDoubleValue ("memoFontSz", 28.0);
    clockFontSize = (float) settings.getDoubleValue ("clockFontSz", 28.0);
    showBankNamesSetting = settings.getIntValue ("showBankNames", 1) == 1;

    for (int i = 0; i < numRemoteFunctions; ++i)
    {
        juce::String prefix (remoteControlKeyPrefixes[i]);
        auto& entry = remoteControlMap[i];
        entry.ch = (juce::int8) settings.getIntValue (prefix + "Ch", entry.ch.load());
        entry.cc = (juce::int8) settings.getIntValue (prefix + "Cc", entry.cc.load());
        entry.note = (juce::int8) settings.getIntValue (prefix + "Note", entry.note.load());
        entry.key = settings.getIntValue (prefix + "Key", -1);
    }
}

void reloadRemoteControlMap()
{
    auto& settings = userSettings();

    for (int i = 0; i < numRemoteFunctions; ++i)
    {
        juce::String prefix (remoteControlKeyPrefixes[i]);
        auto& entry = remoteControlMap[i];
        entry.ch = (juce::int8) settings.getIntValue (prefix + "Ch", -1);
        entry.cc = (juce::int8) settings.getIntValue (prefix + "Cc", -1);
        entry.note = (juce::int8) settings.getIntValue (prefix + "Note", -1);
        entry.key = settings.getIntValue (prefix + "Key", -1);
    }
}
