#include "JuceDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace
{
juce::MessageBoxIconType toJuceIcon (Dialogs::Icon icon)
{
    switch (icon)
    {
        case Dialogs::Icon::info:     return juce::MessageBoxIconType::InfoIcon;
        case Dialogs::Icon::warning:  return juce::MessageBoxIconType::WarningIcon;
        case Dialogs::Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case Dialogs::Icon::none:     break;
    }

    return juce::MessageBoxIconType::NoIcon;
}

// Without a compositor, the window under a box that has closed is not always told to redraw
// what the box covered, and goes on showing the box.
void repaintDesktopWindows()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        desktop.getComponent (i)->repaint();
}

// JUCE centres a box on its parent. A main window that is not shown yet has no real place or
// size (JUCE gives it 128 x 128 in the screen's corner), and a box centred on it lands partly
// off the screen; until the parent is showing, its boxes are centred on the screen.
juce::Component* centreOn (juce::Component* parent)
{
    return parent != nullptr && parent->isShowing() ? parent : nullptr;
}

// A chooser opens where the request says when that exists. Linux has no documents folder until
// the user makes one, and a file remembered from an earlier choice may have gone since: the
// chooser then opens in the nearest folder above that exists, a file to save keeping its name.
juce::File startLocation (const Dialogs::ChooserRequest& request)
{
    const auto wanted = request.initialLocation;
    if (wanted == juce::File() || wanted.exists())
        return wanted;

    auto folder = wanted.getParentDirectory();
    while (!folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    if (!folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return request.mode == Dialogs::ChooserMode::saveFile ? folder.getChildFile (wanted.getFileName()) : folder;
}

// An input window whose fields come first: JUCE puts an alert window's buttons first in the
// keyboard order, so the window would open with "OK" holding the keyboard and the name the user
// types going nowhere. Whenever the window is given the keyboard (as it opens, and again when
// the display hands it the focus later) its first field takes it; Tab still goes round as JUCE
// orders it.
class InputWindow final : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        struct FieldsFirst final : juce::KeyboardFocusTraverser
        {
            explicit FieldsFirst (const std::vector<juce::Component*>& ownButtons) : buttons (ownButtons) {}

            juce::Component* getDefaultComponent (juce::Component* parent) override
            {
                for (auto* component : getAllComponents (parent))
                    if (std::find (buttons.begin(), buttons.end(), component) == buttons.end())
                        return component;
                return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
            }

            const std::vector<juce::Component*>& buttons;
        };

        return std::make_unique<FieldsFirst> (buttons);
    }

    void addOwnButton (const juce::String& text, int result, const juce::KeyPress& key)
    {
        addButton (text, result, key);
        for (auto* child : getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr && child->getName() == text &&
                std::find (buttons.begin(), buttons.end(), child) == buttons.end())
                buttons.push_back (child);
    }

private:
    std::vector<juce::Component*> buttons;
};

// Boxes are modal loops that must run on the message thread; a worker thread that asks
// for one waits here until it has been answered.
template <typename Fn>
auto onMessageThread (Fn&& fn) -> decltype (fn())
{
    auto modal = [&]
    {
        auto answer = fn();
        repaintDesktopWindows();
        return answer;
    };

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
        return modal();

    using Result = decltype (fn());
    Result result {};
    auto call = [&] { result = modal(); };
    mm->callFunctionOnMessageThread (
        [] (void* context) -> void*
        {
            (*static_cast<decltype (call)*> (context))();
            return nullptr;
        },
        &call);
    return result;
}
} // namespace

void JuceDialogs::showMessageBox (Icon icon, const juce::String& title, const juce::String& message,
                                  const juce::String& buttonText, juce::Component* parent)
{
    onMessageThread ([&] {
        juce::AlertWindow::showMessageBox (toJuceIcon (icon), title, message, buttonText, centreOn (parent));
        return 0;
    });
}

bool JuceDialogs::showOkCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                                   const juce::String& button1, const juce::String& button2,
                                   juce::Component* parent)
{
    return onMessageThread ([&] {
        return juce::AlertWindow::showOkCancelBox (toJuceIcon (icon), title, message, button1, button2,
                                                   centreOn (parent), nullptr);
    });
}

int JuceDialogs::showYesNoCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                                     const juce::String& button1, const juce::String& button2,
                                     const juce::String& button3, juce::Component* parent)
{
    return onMessageThread ([&] {
        return juce::AlertWindow::showYesNoCancelBox (toJuceIcon (icon), title, message, button1, button2,
                                                      button3, centreOn (parent), nullptr);
    });
}

int JuceDialogs::runAlertWindow (AlertRequest& request)
{
    return onMessageThread ([&] {
        InputWindow window (request.title, request.message, toJuceIcon (request.icon), centreOn (request.parent));

        for (auto& field : request.textFields)
        {
            window.addTextEditor (field.name, field.text, field.label);
            if (auto* editor = window.getTextEditor (field.name); editor != nullptr && field.focusOrder != 0)
                editor->setExplicitFocusOrder (field.focusOrder);
        }

        for (auto& field : request.comboFields)
        {
            window.addComboBox (field.name, field.items, field.label);
            if (auto* box = window.getComboBoxComponent (field.name))
                box->setSelectedItemIndex (field.selectedIndex, juce::dontSendNotification);
        }

        for (auto* component : request.customComponents)
            window.addCustomComponent (component);

        for (auto& button : request.buttons)
            window.addOwnButton (button.text, button.result,
                                 button.keyCode != 0 ? juce::KeyPress (button.keyCode) : juce::KeyPress());

        request.result = window.runModalLoop();

        for (auto& field : request.textFields)
            field.text = window.getTextEditorContents (field.name);

        for (auto& field : request.comboFields)
            if (auto* box = window.getComboBoxComponent (field.name))
                field.selectedIndex = box->getSelectedItemIndex();

        // The custom components belong to the caller and outlive this window.
        while (window.getNumCustomComponents() > 0)
            window.removeCustomComponent (0);

        return request.result;
    });
}

juce::Array<juce::File> JuceDialogs::chooseFiles (const ChooserRequest& request)
{
    return onMessageThread ([&] {
        juce::FileChooser chooser (request.title, startLocation (request), request.patterns, false);
        juce::Array<juce::File> chosen;

        switch (request.mode)
        {
            case ChooserMode::openFile:
                if (chooser.browseForFileToOpen())
                    chosen.add (chooser.getResult());
                break;
            case ChooserMode::openFiles:
                if (chooser.browseForMultipleFilesToOpen())
                    chosen = chooser.getResults();
                break;
            case ChooserMode::saveFile:
                if (chooser.browseForFileToSave (request.warnAboutOverwriting))
                    chosen.add (chooser.getResult());
                break;
            case ChooserMode::chooseDirectory:
                if (chooser.browseForDirectory())
                    chosen.add (chooser.getResult());
                break;
        }

        return chosen;
    });
}

int JuceDialogs::showPopupMenu (const juce::PopupMenu& menu)
{
    return onMessageThread ([&] {
        auto copy = menu;
        return copy.showMenu (juce::PopupMenu::Options().withMousePosition());
    });
}

void JuceDialogs::showWaitBox (const juce::String& title, const std::function<void()>& work)
{
    onMessageThread ([&] {
        std::unique_ptr<juce::AlertWindow> box (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
            title, {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, nullptr));
        box->enterModalState (true);
        work();
        return 0;
    });
}
