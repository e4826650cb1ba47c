/*
 * Looks up field values in a filled alert request and chooses which Dialogs implementation serves
 * the program.
 */
#include "Dialogs.h"
#include "JuceDialogs.h"

#include <atomic>

namespace
{
std::atomic<Dialogs*> installed { nullptr };
} // namespace

juce::String Dialogs::AlertRequest::getTextValue (const juce::String& fieldName) const
{
    for (auto& field : textFields)
        if (field.name == fieldName)
            return field.text;

    // An unknown name gives an empty string, and duplicate names give the first match.
    return {};
}

int Dialogs::AlertRequest::getComboIndex (const juce::String& fieldName) const
{
    for (auto& field : comboFields)
        if (field.name == fieldName)
            return field.selectedIndex;

    return -1;
}

Dialogs& dialogs()
{
    static JuceDialogs production;

    // The replacement is checked on every call, so setDialogs takes effect at once.
    if (auto* replacement = installed.load())
        return *replacement;

    return production;
}

void setDialogs (Dialogs* replacement)
{
    installed = replacement;
}
