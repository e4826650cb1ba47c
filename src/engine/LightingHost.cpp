/*
 * Keeps the controller's table pointer, the callback record handed to it and the two request
 * flags, and copies the controller's bank and preset lists into owned strings, one call per index.
 */
#include "LightingHost.h"

LightingControlTable* lightingControlTable = nullptr;
LightingHostCallbacks lightingHostCallbacks = {nullptr, nullptr};
juce::String lightingProductName = "Kestrune Active";

std::atomic<bool> startStopRequested{false};
std::atomic<bool> rewindRequested{false};

void onLightingStartStopRequest()
{
    startStopRequested = true;
}

void onLightingRewindRequest()
{
    rewindRequested = true;
}

juce::String copyLightingText (const char* text)
{
    // A null text becomes an empty string, so each list keeps one entry per index and a bank's
    // number stays its position.
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}

juce::StringArray getLightingBankNames (const LightingControlTable& table)
{
    juce::StringArray names;
    const int count = table.getNumBanks();

    for (int i = 0; i < count; ++i)
        names.add (copyLightingText (table.getBankName (i)));

    return names;
}

juce::StringArray getLightingPresetNames (const LightingControlTable& table, const juce::String& bank)
{
    juce::StringArray names;
    const int count = table.getNumPresets (bank.toRawUTF8());

    for (int i = 0; i < count; ++i)
        names.add (copyLightingText (table.getPresetName (bank.toRawUTF8(), i)));

    return names;
}
