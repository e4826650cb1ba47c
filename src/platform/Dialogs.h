#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce
{
class Component;
class PopupMenu;
} // namespace juce

// Every box, input window, file chooser and popup menu of the program goes through this
// interface, so that tests can answer them and see what was shown. All calls are modal and
// come from the message thread.
class Dialogs
{
public:
    enum class Icon
    {
        none,
        info,
        warning,
        question
    };

    struct TextField
    {
        juce::String name;
        juce::String text;
        juce::String label;
        int focusOrder = 0; // an explicit keyboard focus order (1 comes first); 0 keeps the window's
    };

    struct ComboField
    {
        juce::String name;
        juce::StringArray items;
        int selectedIndex = 0;
        juce::String label;
    };

    struct Button
    {
        juce::String text;
        int result = 0;
        int keyCode = 0; // a key that triggers the button, 0 for none
    };

    // A modal alert window with a message, named fields and buttons. The fields carry the
    // user's entries back; `result` is the chosen button's result.
    struct AlertRequest
    {
        juce::String title;
        juce::String message;
        Icon icon = Icon::none;
        std::vector<TextField> textFields;
        std::vector<ComboField> comboFields;
        std::vector<juce::Component*> customComponents; // not owned
        std::vector<Button> buttons;
        juce::Component* parent = nullptr;

        int result = 0;

        juce::String getTextValue (const juce::String& fieldName) const;
        int getComboIndex (const juce::String& fieldName) const;
    };

    enum class ChooserMode
    {
        openFile,
        openFiles,
        saveFile,
        chooseDirectory
    };

    struct ChooserRequest
    {
        ChooserMode mode = ChooserMode::openFile;
        juce::String title;
        juce::File initialLocation;
        juce::String patterns; // e.g. "*.wav;*.aiff"
        bool warnAboutOverwriting = true;
    };

    virtual ~Dialogs() = default;

    virtual void showMessageBox (Icon, const juce::String& title, const juce::String& message,
                                 const juce::String& buttonText = "OK", juce::Component* parent = nullptr) = 0;

    // True for the first button.
    virtual bool showOkCancelBox (Icon, const juce::String& title, const juce::String& message,
                                  const juce::String& button1 = "OK", const juce::String& button2 = "Cancel",
                                  juce::Component* parent = nullptr) = 0;

    // 1 for the first button, 2 for the second, 0 for the third (JUCE's convention).
    virtual int showYesNoCancelBox (Icon, const juce::String& title, const juce::String& message,
                                    const juce::String& button1, const juce::String& button2,
                                    const juce::String& button3, juce::Component* parent = nullptr) = 0;

    // Runs the window and fills request.result and the fields; returns request.result.
    virtual int runAlertWindow (AlertRequest& request) = 0;

    // The chosen files, or none when the user cancelled.
    virtual juce::Array<juce::File> chooseFiles (const ChooserRequest&) = 0;

    // Opens the menu at the mouse pointer; the chosen item's id, 0 when dismissed.
    virtual int showPopupMenu (const juce::PopupMenu&) = 0;

    // A box with a title and no buttons, modal while `work` runs (a blocking call that keeps
    // the message loop from running, so the box may never be painted), then removed.
    virtual void showWaitBox (const juce::String& title, const std::function<void()>& work) { work(); }
};

// The program's dialogs. Until something else is installed this is the JUCE implementation;
// tests install a scripted one. A box asked for off the message thread is run on it.
Dialogs& dialogs();

// Installs `replacement` (not owned) in place of the JUCE implementation; nullptr restores it.
void setDialogs (Dialogs* replacement);
