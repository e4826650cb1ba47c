/*
 * Routes operations from the rest of the program to the one WaveEditor inside the live Timeline.
 * Each static operation reaches that editor through timelineInstance, which is set last in the
 * constructor and cleared in the destructor. Without either, an operation does nothing or answers
 * a fixed value. The Timeline itself keeps the editor inset 4 pixels and holds the id of the light
 * show on screen. loadLightShow compares against that id to skip repeat loads. Tempo, volume and
 * trims are read from, or written to, the light show's record as the editor changes.
 */
#include "workspace/songeditor/Timeline.h"

#include "datastore/AudioFileModel.h"
#include "datastore/LightShowModel.h"
#include "engine/FilePlayerProcessor.h"
#include "engine/LightingHost.h"
#include "look/Palette.h"
#include "workspace/show/TimelineObj.h"
#include "workspace/songeditor/WaveEditor.h"

Timeline* timelineInstance = nullptr;

namespace
{
// Null when no Timeline exists or it has no editor, so callers test the result before using it.
WaveEditor* editor()
{
    return timelineInstance != nullptr ? timelineInstance->waveEditor : nullptr;
}

// Builds one record from the id of each object of the given type whose selected flag is set, in
// the editor's list order; empty without an editor.
template <typename Record> std::vector<Record> selectedRecords (int objectType)
{
    std::vector<Record> records;
    if (auto* e = editor())
        for (auto* object : e->objects)
            if (object->getObjectType() == objectType && object->selected)
                records.emplace_back (object->id);
    return records;
}
} // namespace

Timeline::Timeline() : ColouredBox (guiShadeDark), waveEditor (new WaveEditor())
{
    setName ("Timeline");
    setWantsKeyboardFocus (true);
    addAndMakeVisible (waveEditor);
    // Sizes the editor from the current bounds at once.
    resized();
    // Set only after waveEditor is a child, so editor() never reaches a panel without one.
    timelineInstance = this;
}

Timeline::~Timeline()
{
    // Cleared only if it still points here, so a pointer set by a newer Timeline survives.
    if (timelineInstance == this)
        timelineInstance = nullptr;
}

void Timeline::resized()
{
    waveEditor->setBounds (4, 4, getWidth() - 8, getHeight() - 8);
}

void Timeline::loadAudioFile (int audioFileId)
{
    if (timelineInstance == nullptr)
        return;
    if (auto* e = editor())
        e->setAudioFile (AudioFileModel (audioFileId).getFullPath());
    // Forgets the shown light show, so the next loadLightShow of any id other than -1 loads again
    // instead of being skipped.
    timelineInstance->currentLightShowId = -1;
}

void Timeline::clearAudioFile()
{
    if (auto* e = editor())
        e->setAudioFile ({});
}

void Timeline::loadLightShow (int lightShowId, bool force)
{
    if (timelineInstance == nullptr)
        return;
    // Example: loading show 7 twice does nothing the second time unless force is true.
    if (lightShowId == timelineInstance->currentLightShowId && !force)
        return;

    timelineInstance->currentLightShowId = lightShowId;
    auto* e = editor();
    // Tempo and volume are applied before setLightShow reloads and restarts the editor.
    takeTempoAndVolume (lightShowId);
    if (e != nullptr)
        e->setLightShow (lightShowId);
}

void Timeline::takeTempoAndVolume (int lightShowId)
{
    // Does nothing while lightingControlTable is null; otherwise the show's stored tempo goes to
    // the editor and its dB volume to the file players.
    if (lightingControlTable == nullptr)
        return;
    const LightShowModel lightShow (lightShowId);
    if (auto* e = editor())
        e->setTempo (lightShow.getTempo());
    FilePlayerProcessor::setVolumeDb (lightShow.getVolumeDb());
}

void Timeline::showFollowedSong (int audioFileId, int lightShowId)
{
    if (timelineInstance == nullptr)
        return;
    loadAudioFile (audioFileId);
    // Sets the id directly and calls showFollowedLightShow, which reloads without the seek of both
    // players to 0 that setLightShow does.
    timelineInstance->currentLightShowId = lightShowId;
    takeTempoAndVolume (lightShowId);
    if (auto* e = editor())
        e->showFollowedLightShow (lightShowId);
}

void Timeline::prepareFollower (int lightShowId, double fileLength)
{
    if (auto* e = editor())
        e->engine.prepareFollower (lightShowId, fileLength, LightShowModel (lightShowId).getTempo());
}

void Timeline::dropFollower()
{
    if (auto* e = editor())
        e->engine.dropFollower();
}

void Timeline::unloadLightShow()
{
    // With force false, unloading when the id is already -1 does nothing.
    loadLightShow (-1, false);
}

int Timeline::getCurrentLightShowId()
{
    return timelineInstance != nullptr ? timelineInstance->currentLightShowId : -1;
}

void Timeline::refresh()
{
    auto* e = editor();
    if (e == nullptr)
        return;

    // Trims are saved before the reload so that a change made by the reload can be detected.
    const double trimStart = e->window.trimStart, trimEnd = e->window.trimEnd;
    e->refreshFromDb (false);
    // An undo or a redo may have changed the light show's trims: the players, which play it,
    // follow them.
    if (e->window.trimStart != trimStart || e->window.trimEnd != trimEnd)
        e->retrimPlayers (trimStart);
}

void Timeline::setTempo (float bpm)
{
    if (auto* e = editor())
        e->setTempo (bpm);
}

std::vector<ShowMemoModel> Timeline::getSelectedMemos()
{
    return selectedRecords<ShowMemoModel> (TimelineObj::memoType);
}

std::vector<LuxanCueModel> Timeline::getSelectedCues()
{
    return selectedRecords<LuxanCueModel> (TimelineObj::cueType);
}

void Timeline::selectAll()
{
    auto* e = editor();
    if (e == nullptr)
        return;

    // The selection is rebuilt from empty, so no object is added to it twice.
    e->selection.clear();
    for (auto* object : e->objects)
    {
        object->selected = true;
        e->selection.add (object);
    }
    // Repaints the whole panel, which includes the editor.
    timelineInstance->repaint();
}

void Timeline::setReadOnly (bool readOnly)
{
    if (auto* e = editor())
    {
        e->readOnly = readOnly;
        e->repaint();
    }
}

bool Timeline::isReadOnly()
{
    auto* e = editor();
    // Without an editor the timeline answers true, counting as read-only.
    return e == nullptr || e->readOnly;
}

bool Timeline::toggleFollowPlayback()
{
    auto* e = editor();
    if (e == nullptr)
        return false;
    // Flips the editor's flag and returns the new state; false without an editor.
    e->followPlayback = !e->followPlayback;
    return e->followPlayback;
}

bool Timeline::isFollowPlayback()
{
    auto* e = editor();
    return e != nullptr && e->followPlayback;
}

void Timeline::setSetPlayerMode (bool on)
{
    if (auto* e = editor())
        e->setSetPlayerMode (on);
}

float Timeline::getTrimStart()
{
    auto* e = editor();
    return e != nullptr ? (float)e->window.trimStart : 0.0f;
}

void Timeline::setTrimStart (float seconds)
{
    auto* e = editor();
    if (e == nullptr)
        return;
    // The old start goes to retrimPlayers, which moves the position back by the difference so the
    // same moment of the track stays under the play head.
    const double previous = e->window.trimStart;
    e->window.trimStart = seconds;
    LightShowModel (e->lightShowId).setFloat ("TrimStart", seconds);
    e->retrimPlayers (previous);
    e->repaint();
}

void Timeline::setTrimEnd (float endTime)
{
    auto* e = editor();
    if (e == nullptr)
        return;
    // endTime is a time in the track; the stored trim is what lies after it. Example: a 180 s file
    // with endTime 170 stores TrimEnd 10.
    e->window.trimEnd = e->window.fileLength - endTime;
    LightShowModel (e->lightShowId).setFloat ("TrimEnd", (float)e->window.trimEnd);
    FilePlayerProcessor::reloadBoth (e->window.trimStart, e->window.trimEnd);
    e->repaint();
}

float Timeline::getTrimmedLength()
{
    auto* e = editor();
    // Example: a 180 s file with trims of 5 and 10 gives 165.
    return e != nullptr ? (float)(e->window.fileLength - e->window.trimStart - e->window.trimEnd) : 0.0f;
}

double Timeline::getFileLength()
{
    auto* e = editor();
    return e != nullptr ? e->window.fileLength : 0.0;
}

float Timeline::getPlayPosition()
{
    auto* e = editor();
    // In seconds after the trim start, as the editor keeps it.
    return e != nullptr ? (float)e->playPosition : 0.0f;
}

bool Timeline::isStopConfirmShown()
{
    auto* e = editor();
    // Whether the box exists is the whole state; no separate flag is kept.
    return e != nullptr && e->stopConfirm != nullptr;
}

void Timeline::showStopConfirm (const juce::String& message)
{
    // While a box is already shown, this keeps that box and its first message.
    if (auto* e = editor())
        e->setStopConfirm (true, message);
}

void Timeline::hideStopConfirm()
{
    if (auto* e = editor())
        e->setStopConfirm (false, {});
}
