#include "workspace/remote/RemoteControl.h"

#include "engine/LightingHost.h"
#include "settings/AppState.h"
#include "settings/Settings.h"

#include <algorithm>
#include <iterator>

std::atomic<bool> nextSongRequested{false};
std::atomic<bool> prevSongRequested{false};
std::atomic<int> stopConfirmMsLeft{0};
std::atomic<int> lastRemoteCc{0};
std::atomic<int> lastRemoteCcValue{0};

RemoteControl* RemoteControl::current = nullptr;

namespace
{
// In the map's order: start/stop, rewind, next, previous.
std::atomic<bool>& requestFlag (int function)
{
    switch (function)
    {
        case remoteStart:
            return startStopRequested;
        case remoteRewind:
            return rewindRequested;
        case remoteNext:
            return nextSongRequested;
        default:
            return prevSongRequested;
    }
}

// The first action, in map order, that the test picks, raises its request; false when none did.
template <typename Matches> bool raiseFirstMatch (Matches matches)
{
    for (int function = 0; function < numRemoteFunctions; ++function)
    {
        if (matches (remoteControlMap[function]))
        {
            requestFlag (function) = true;
            // A box shown from inside a timer callback (a song's loading under the tick) may
            // be answered before the next tick comes round, which would then act on a press
            // made under the box. The box's own loop dispatches this, and drops it there.
            juce::MessageManager::callAsync (RemoteControl::dropRequestsUnderABoxOfCurrent);
            return true;
        }
    }
    return false;
}

// The display reports a letter in upper case while Caps Lock is on, Shift or not: the letter
// is the key, whichever case it came in.
int caseless (int keyCode)
{
    return keyCode >= 'A' && keyCode <= 'Z' ? keyCode - 'A' + 'a' : keyCode;
}

// A learned key matches only a press with the modifiers it was learned with: a pedal taught
// plain "z" must leave Ctrl+Z to Undo. -1 is no key.
auto learnedKeyIs (const juce::KeyPress& key)
{
    return [code = caseless (key.getKeyCode()),
            modifiers = RemoteControl::learnedModifiersOf (key)] (const RemoteControlAssignment& a)
    { return a.key != -1 && caseless (a.key) == code && a.keyModifiers == modifiers; };
}

bool isLetterKey (const juce::KeyPress& key, char upperCase)
{
    return caseless (key.getKeyCode()) == caseless (upperCase);
}
} // namespace

RemoteControl::RemoteControl (Host& h) : host (h)
{
    current = this;
}

RemoteControl::~RemoteControl()
{
    if (current == this)
        current = nullptr;
}

void RemoteControl::dropRequestsUnderABoxOfCurrent()
{
    if (current != nullptr)
        current->dropRequestsUnderABox();
}

void RemoteControl::dropRequestsUnderABox()
{
    if (host.isBoxUp())
        for (auto* request : {&startStopRequested, &rewindRequested, &nextSongRequested, &prevSongRequested})
            *request = false;
}

int RemoteControl::learnedModifiersOf (const juce::KeyPress& key)
{
    return key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
}

bool RemoteControl::isLearnedKey (const juce::KeyPress& key)
{
    return std::any_of (std::begin (remoteControlMap), std::end (remoteControlMap), learnedKeyIs (key));
}

double RemoteControl::fadeTime()
{
    return host.isSongEditorVisible() ? 0.0 : (double)fadeTimeSetting;
}

bool RemoteControl::confirmStop (const juce::String& message)
{
    if (host.isStopConfirmShown())
    {
        host.hideStopConfirm();
        return true;
    }

    stopConfirmMsLeft = stopConfirmMs;
    host.showStopConfirm (message);
    return false;
}

void RemoteControl::tick()
{
    if (appQuitting)
        return;

    if (host.isStopConfirmShown() && (stopConfirmMsLeft -= tickMs) <= 0)
        host.hideStopConfirm();

    // The box's own loop runs this tick, possibly under a song's loading that showed it: a
    // "next" acted on now loads again and stacks a second box, and one kept for later moves
    // the show when the performer answers. A press while a box is up does nothing.
    if (host.isBoxUp())
    {
        dropRequestsUnderABox();
        return;
    }

    // A request that shows the overlay ends the tick: the ones after it wait for the next.
    if (startStopRequested.exchange (false))
    {
        if (!host.isMainPlayerPlaying())
            host.startBoth (fadeTime());
        else if (host.isMainPlaying() && host.isSetPlayerVisible())
            host.toggleLoopOfBoth();
        else
        {
            if (dcRequiredToStopSetting == 1 && !confirmStop ("Press the footswitch again to stop playback!"))
                return;
            host.stopBoth (fadeTime());
        }
    }

    if (rewindRequested.exchange (false))
    {
        if (dcRequiredToStopSetting == 1 && host.isMainPlayerPlaying() &&
            !confirmStop ("Press the footswitch again to stop playback and rewind!"))
            return;
        host.stopBoth (0.0);
        host.setPositionOfBoth (0.0);
    }

    if (nextSongRequested.exchange (false))
        host.selectNextSong (true, setPlayImmediateSetting != 0);

    if (prevSongRequested.exchange (false))
        host.selectPreviousSong (true, setPlayImmediateSetting != 0);
}

bool RemoteControl::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto modifiers = key.getModifiers();

    if (raiseFirstMatch (learnedKeyIs (key)))
        return true;

    if (isLetterKey (key, 'T') && modifiers.isCtrlDown())
    {
        if (host.isSongEditorVisible())
            host.tapTempo();
        return false;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        if (!host.isMainPlayerPlaying())
            host.startBoth (fadeTime());
        else if (host.isMainPlaying() && host.isSetPlayerVisible())
            host.toggleLoopOfBoth();
        else if (dcRequiredToStopSetting != 1 || host.isSongEditorVisible() ||
                 confirmStop ("Press SPACE again to stop playback!"))
            host.stopBoth (fadeTime());
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        if (dcRequiredToStopSetting == 1 && host.isMainPlayerPlaying() && !host.isSongEditorVisible() &&
            !confirmStop ("Press ESC again to stop and rewind!"))
            return true;
        host.stopBoth (0.0);
        host.setPositionOfBoth (0.0);
        return true;
    }

    if (isLetterKey (key, 'O'))
    {
        if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
            return false;
        host.toggleLoopOfBoth();
        return true;
    }

    return false;
}

void RemoteControl::handleMidiMessage (const juce::MidiMessage& message, bool beingTaught)
{
    const auto* data = message.getRawData();
    if (message.getRawDataSize() < 1)
        return;

    const int status = data[0];
    const int channel = status >= 0xf0 ? 0 : (status & 0x0f) + 1;
    const int type = status & 0xf0;
    const int number = message.getRawDataSize() > 1 ? data[1] : 0;
    const int value = message.getRawDataSize() > 2 ? data[2] : 0;

    if (type == 0x90)
    {
        if (value > 0 && !beingTaught)
            raiseFirstMatch ([channel, number] (const RemoteControlAssignment& a)
                             { return a.ch.load() == channel && a.note.load() == number; });
        return;
    }

    if (type == 0xb0)
    {
        // 64 counts as pressed and as released alike, so 64, 64 is two presses.
        if (value > 63 && (number != lastRemoteCc || lastRemoteCcValue <= 64) && !beingTaught)
            raiseFirstMatch ([channel, number] (const RemoteControlAssignment& a)
                             { return a.ch.load() == channel && a.cc.load() == number; });
        lastRemoteCcValue = value;
        lastRemoteCc = number;
    }
}
