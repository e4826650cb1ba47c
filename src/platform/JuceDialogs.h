#pragma once

#include "Dialogs.h"

// The production dialogs: JUCE's modal boxes, alert windows and choosers. A call made off
// the message thread blocks until the box has been answered on the message thread.
class JuceDialogs final : public Dialogs
{
public:
    void showMessageBox (Icon, const juce::String& title, const juce::String& message,
                         const juce::String& buttonText, juce::Component* parent) override;
    bool showOkCancelBox (Icon, const juce::String& title, const juce::String& message,
                          const juce::String& button1, const juce::String& button2,
                          juce::Component* parent) override;
    int showYesNoCancelBox (Icon, const juce::String& title, const juce::String& message,
                            const juce::String& button1, const juce::String& button2,
                            const juce::String& button3, juce::Component* parent) override;
    int runAlertWindow (AlertRequest&) override;
    juce::Array<juce::File> chooseFiles (const ChooserRequest&) override;
    int showPopupMenu (const juce::PopupMenu&) override;
    void showWaitBox (const juce::String& title, const std::function<void()>& work) override;
};
