/*
 * Each show call records a Shown entry under the lock, then takes the next scripted answer of its
 * kind from a queue. An empty queue leaves the default already in the answer variable.
 * Construction passes this object to setDialogs, and destruction passes nullptr.
 */
#include "ScriptedDialogs.h"

namespace
{
// Moves the front into value and returns true; on an empty queue, value keeps what the caller put
// there.
template <typename T>
bool takeFront (std::deque<T>& queue, T& value)
{
    if (queue.empty())
        return false;
    value = std::move (queue.front());
    queue.pop_front();
    return true;
}
} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    setDialogs (this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogs (nullptr);
}

// One title per recorded box, in the order shown, empty for popup menus.
juce::StringArray ScriptedDialogs::titles() const
{
    juce::StringArray result;
    for (auto& entry : history)
        result.add (entry.title);
    return result;
}

void ScriptedDialogs::showMessageBox (Icon icon, const juce::String& title, const juce::String& message,
                                      const juce::String& buttonText, juce::Component*)
{
    const juce::ScopedLock sl (lock);
    history.push_back ({ Kind::message, icon, title, message, { buttonText } });
}

bool ScriptedDialogs::showOkCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                                       const juce::String& button1, const juce::String& button2, juce::Component*)
{
    const juce::ScopedLock sl (lock);
    history.push_back ({ Kind::okCancel, icon, title, message, { button1, button2 } });
    bool answer = true;
    takeFront (okCancelAnswers, answer);
    return answer;
}

int ScriptedDialogs::showYesNoCancelBox (Icon icon, const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::Component*)
{
    const juce::ScopedLock sl (lock);
    history.push_back ({ Kind::yesNoCancel, icon, title, message, { button1, button2, button3 } });
    int answer = 1;
    takeFront (yesNoCancelAnswers, answer);
    return answer;
}

int ScriptedDialogs::runAlertWindow (AlertRequest& request)
{
    const juce::ScopedLock sl (lock);
    juce::StringArray buttons;
    for (auto& b : request.buttons)
        buttons.add (b.text);
    history.push_back ({ Kind::alertWindow, request.icon, request.title, request.message, buttons });

    // A scripted answer sees the request and may fill its fields, and its return becomes
    // request.result. Without one, the result is the first button's own result value, not its
    // index, or 0 when there are no buttons.
    std::function<int (AlertRequest&)> answer;
    if (takeFront (alertAnswers, answer))
        request.result = answer (request);
    else
        request.result = request.buttons.empty() ? 0 : request.buttons.front().result;

    return request.result;
}

juce::Array<juce::File> ScriptedDialogs::chooseFiles (const ChooserRequest& request)
{
    const juce::ScopedLock sl (lock);
    // A chooser is recorded with its initial location as the message, and warnsAboutOverwriting is
    // set only for a save chooser that asks.
    history.push_back ({ Kind::fileChooser, Icon::none, request.title, request.initialLocation.getFullPathName(), {},
                         request.mode == ChooserMode::saveFile && request.warnAboutOverwriting });
    juce::Array<juce::File> answer;
    takeFront (chooserAnswers, answer);
    return answer;
}

int ScriptedDialogs::showPopupMenu (const juce::PopupMenu&)
{
    const juce::ScopedLock sl (lock);
    history.push_back ({ Kind::popupMenu, Icon::none, {}, {}, {} });
    int answer = 0;
    takeFront (popupAnswers, answer);
    return answer;
}

void ScriptedDialogs::showWaitBox (const juce::String& title, const std::function<void()>& work)
{
    {
        // The lock is held only for the record and is released before work runs, so other threads
        // can show boxes meanwhile.
        const juce::ScopedLock sl (lock);
        history.push_back ({ Kind::waitBox, Icon::none, title, {}, {} });
    }
    work();
}
