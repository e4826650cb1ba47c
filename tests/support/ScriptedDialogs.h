#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <functional>

// Dialogs for tests: records every box that was shown and answers from a script.
// Installed for its lifetime.
class ScriptedDialogs final : public Dialogs
{
public:
    enum class Kind
    {
        message,
        okCancel,
        yesNoCancel,
        alertWindow,
        fileChooser,
        popupMenu,
        waitBox
    };

    struct Shown
    {
        Kind kind;
        Icon icon = Icon::none;
        juce::String title;
        juce::String message;
        juce::StringArray buttons;
        bool warnsAboutOverwriting = false; // a save chooser that asks before replacing a file
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers are taken in order; a box with no answer left gets its first button
    // (true, 1, the first alert button), a chooser nothing, a menu 0.
    void answerOkCancel (bool answer) { okCancelAnswers.push_back (answer); }
    void answerYesNoCancel (int answer) { yesNoCancelAnswers.push_back (answer); }
    void answerChooser (juce::Array<juce::File> files) { chooserAnswers.push_back (std::move (files)); }
    void answerPopupMenu (int itemId) { popupAnswers.push_back (itemId); }

    // Fills the fields of the next alert windows and returns the chosen button's result.
    void answerAlert (std::function<int (AlertRequest&)> answer) { alertAnswers.push_back (std::move (answer)); }

    const std::vector<Shown>& shown() const { return history; }
    juce::StringArray titles() const;
    void clear() { history.clear(); }

    // Dialogs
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

private:
    juce::CriticalSection lock;
    std::vector<Shown> history;
    std::deque<bool> okCancelAnswers;
    std::deque<int> yesNoCancelAnswers;
    std::deque<juce::Array<juce::File>> chooserAnswers;
    std::deque<int> popupAnswers;
    std::deque<std::function<int (AlertRequest&)>> alertAnswers;
};
