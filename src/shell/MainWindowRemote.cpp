/*
 * Connects the remote control's host calls to the running program and feeds it keys and MIDI. The
 * player, set, tempo and stop-confirm calls forward to the static functions of
 * FilePlayerProcessor, SetPlayer, its timeline, SongEditor and Timeline. Whether a view is shown
 * is read through the window's right panel. The object follows keyboard focus, so that it is the
 * key listener of whichever component of the window, or of an import's progress window, has the
 * keyboard. Separately, it keeps the MIDI inputs that were enabled when openMidiInputs ran opened
 * or closed as the device manager enables or disables them.
 */
#include "MainWindowRemote.h"

#include "HorPanel.h"
#include "MainHostWindow.h"
#include "MidiLearnPanel.h"
#include "RightPanel.h"
#include "VertPanel.h"
#include "engine/FilePlayerProcessor.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetTimeline.h"
#include "workspace/songeditor/SongEditor.h"
#include "workspace/songeditor/Timeline.h"

// Runs the focus handler once with the current focus, so a component that already had the keyboard
// before construction is listened to at once rather than after the next focus change.
MainWindowRemote::MainWindowRemote (MainHostWindow& w) : window (w)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
}

// The SafePointer is null if the holder has been deleted, so only a live component has the
// listener removed; closing the inputs stops each one before it is released.
MainWindowRemote::~MainWindowRemote()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (keyboardHolder != nullptr)
        keyboardHolder->removeKeyListener (this);
    closeMidiInputs();
}

// The old holder is let go first, so the listener sits on at most one component at a time.
void MainWindowRemote::globalFocusChanged (juce::Component* focused)
{
    if (keyboardHolder != nullptr)
        keyboardHolder->removeKeyListener (this);
    keyboardHolder = nullptr;

    // The window itself asks the remote control first anyway. An import's progress window has
    // the keyboard while the show goes on under it.
    if (focused != nullptr &&
        (window.isParentOf (focused) || MainHostWindow::isImportProgress (focused->getTopLevelComponent())))
    {
        focused->addKeyListener (this);
        keyboardHolder = focused;
    }
}

// Keys that were never learned return false, so the focused component still handles them in its
// usual way (Return clicks a button, arrows move in a tree).
bool MainWindowRemote::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return RemoteControl::isLearnedKey (key) && control.keyPressed (key);
}

void MainWindowRemote::openMidiInputs (juce::AudioDeviceManager& manager, juce::MidiInputCallback& callback)
{
    // Closing first makes a second call start clean: the old listener registration and the old
    // inputs are dropped, and the startup list is rebuilt.
    closeMidiInputs();

    deviceManager = &manager;
    inputCallback = &callback;

    auto& ports = midiPorts();
    // Takes a snapshot, in port order, of the inputs enabled at this moment; only these names are
    // ever opened or closed afterwards.
    for (auto& name : ports.getInputNames())
        if (ports.isInputEnabled (name, manager))
            startupInputs.add (name);

    followEnabledInputs();
    // The listener is added after the first pass, so later device-manager changes re-run
    // followEnabledInputs on this same snapshot.
    manager.addChangeListener (this);
}

void MainWindowRemote::closeMidiInputs()
{
    if (deviceManager != nullptr)
        deviceManager->removeChangeListener (this);
    deviceManager = nullptr;
    inputCallback = nullptr;
    startupInputs.clear();

    for (auto& input : midiInputs)
        input->stop();
    midiInputs.clear();
}

void MainWindowRemote::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followEnabledInputs();
}

void MainWindowRemote::followEnabledInputs()
{
    if (deviceManager == nullptr)
        return;

    auto& ports = midiPorts();
    // An input enabled only after openMidiInputs is not in startupInputs and stays closed. One
    // disabled and later re-enabled is opened again.
    for (auto& name : startupInputs)
    {
        const bool enabled = ports.isInputEnabled (name, *deviceManager);
        auto open = std::find_if (midiInputs.begin(), midiInputs.end(),
                                  [&name] (const auto& input) { return input->getName() == name; });

        if (enabled && open == midiInputs.end())
        {
            // When openInput yields nothing, the input stays closed and is tried again at the next
            // device-manager change.
            if (auto input = ports.openInput (name, inputCallback))
            {
                input->start();
                midiInputs.push_back (std::move (input));
            }
        }
        else if (!enabled && open != midiInputs.end())
        {
            // Stopped first: no message of it arrives once it is gone.
            (*open)->stop();
            midiInputs.erase (open);
        }
    }
}

// The view is named by a pointer to a member of RightPanel, for example &RightPanel::setPlayer;
// the result is false when there is no content panel or the slot is empty.
bool MainWindowRemote::isShown (juce::Component* RightPanel::*view) const
{
    auto* content = window.getContentPanel();
    if (content == nullptr)
        return false;

    auto* component = content->getHorPanel()->getRightPanel()->*view;
    return component != nullptr && component->isVisible();
}

bool MainWindowRemote::isMainPlayerPlaying()
{
    // Start or stop is decided on what plays now: an end the players reached a moment ago, a
    // switch to the next song included, is taken in by the running order first.
    SetPlayer::takeInPlayersEnds();
    // Returns false when there is no main file player.
    return mainFilePlayer != nullptr && mainFilePlayer->isPlaying();
}

bool MainWindowRemote::isMainPlaying()
{
    return FilePlayerProcessor::isMainPlaying();
}

void MainWindowRemote::startBoth (double fadeSeconds)
{
    FilePlayerProcessor::startBoth (fadeSeconds);
}

void MainWindowRemote::stopBoth (double fadeSeconds)
{
    FilePlayerProcessor::stopBoth (fadeSeconds);
}

void MainWindowRemote::setPositionOfBoth (double seconds)
{
    FilePlayerProcessor::setPositionOfBoth (seconds);
}

void MainWindowRemote::toggleLoopOfBoth()
{
    FilePlayerProcessor::toggleLoopOfBoth();
}

bool MainWindowRemote::isSongEditorVisible()
{
    return isShown (&RightPanel::songEditor);
}

bool MainWindowRemote::isSetPlayerVisible()
{
    return isShown (&RightPanel::setPlayer);
}

void MainWindowRemote::tapTempo()
{
    SongEditor::tapTempo();
}

void MainWindowRemote::selectNextSong (bool cue, bool playImmediately)
{
    // Does nothing when the set player has no timeline.
    if (auto* timeline = SetPlayer::getTimeline())
        timeline->selectNextSong (cue, playImmediately);
}

void MainWindowRemote::selectPreviousSong (bool cue, bool playImmediately)
{
    if (auto* timeline = SetPlayer::getTimeline())
        timeline->selectPreviousSong (cue, playImmediately);
}

bool MainWindowRemote::isStopConfirmShown()
{
    return Timeline::isStopConfirmShown();
}

void MainWindowRemote::showStopConfirm (const juce::String& message)
{
    Timeline::showStopConfirm (message);
}

void MainWindowRemote::hideStopConfirm()
{
    Timeline::hideStopConfirm();
}

bool MainWindowRemote::isBoxUp()
{
    // Returns true as soon as any modal component is neither the Remote Control window (the one
    // containing the active learn panel) nor the import progress window. For example, with only
    // the import window up, the result is false; with the preferences window up, it is true.
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
    {
        auto* box = modal.getModalComponent (i);
        const bool teachingWindow = box != nullptr && midiLearnActive != nullptr && box->isParentOf (midiLearnActive);
        if (!teachingWindow && !MainHostWindow::isImportProgress (box))
            return true;
    }
    return false;
}
