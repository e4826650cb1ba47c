/*
 * Shows one show's songs as boxes, either in a time column with a ruler and a navigator strip or
 * in a grid, and serves as the Host of the SetSequence it owns. The sequence holds the song list,
 * the selection and the play logic. Its Host calls come back here and reach the main and click
 * file players, the song editor's Timeline, SetSongStore and the dialogs. Whenever the sequence's
 * songs change, syncElements copies them into LightshowObj boxes and layoutElements places them. A
 * 50 ms timer eases the view toward an auto-zoom target. The players' song switches and ends reach
 * the sequence through takePlayersEnds, which compares the counters saved by armFollower and by
 * itself.
 */
#include "workspace/setplayer/SetTimeline.h"

#include "datastore/AudioFileModel.h"
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "engine/FilePlayerProcessor.h"
#include "look/Palette.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"
#include "workspace/WorkspaceHost.h"
#include "workspace/library/LibraryPanel.h" // songs dropped from the Track Library are the tracks selected there
#include "workspace/remote/RemoteControl.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetSongStore.h"
#include "workspace/setplayer/SongDrop.h"
#include "workspace/songeditor/Timeline.h" // the selected song is shown on the waveform

#include <map>

namespace geometry = SetTimelineGeometry;

//==============================================================================
void SetTimeRuler::paint (juce::Graphics& g)
{
    g.fillAll (guiShadeDarker);

    const int w = getWidth(), h = getHeight();
    // The visible span in seconds. When the span or the height is zero or less, the background
    // stays empty.
    const auto range = (float)(rulerEnd - rulerStart);
    if (h <= 0 || range <= 0.0f)
        return;

    // rulerSteps picks the minor and major step lengths, in seconds, that suit this span and
    // height.
    const auto steps = geometry::rulerSteps (range, h);
    g.setColour (textColour.withAlpha ((juce::uint8)191));

    const auto minor = (double)steps.minor, major = (double)steps.major;
    // Distance from rulerStart to the next multiple of the step. For example, start 95 and step 10
    // give fmod 5 and an offset of 5, so the first tick is at 100. At an exact multiple, fmod is 0
    // and the offset is a whole step, so no tick is drawn at the start itself.
    const double minorOffset = minor - std::fmod (rulerStart, minor);
    // Pixels per step. For example, h 400, a 200 s span and a 10 s step give 20 px.
    const double minorPixels = h / (range / minor);
    for (int j = 0; j < range / minor; ++j)
    {
        // For example, an offset of 5 s in a 200 s span at h 400 puts the first tick at 10 px, and
        // the next ones at 30 and 50 px.
        const int y = (int)(minorOffset / range * h + j * minorPixels);
        // Minor ticks are 8 px lines against the right edge.
        g.drawHorizontalLine (y, (float)(w - 8), (float)w);
    }

    g.setFont (arialFont (smallFontSize));
    const double majorOffset = major - std::fmod (rulerStart, major);
    const double majorPixels = h / (range / major);
    for (int j = 0; j < range / major; ++j)
    {
        const int y = (int)(majorOffset / range * h + j * majorPixels);
        const double t = rulerStart + majorOffset + j * major;
        // A time past the show's end has no place on the ruler; a label at either end of it
        // stays whole inside it, beside its tick.
        if (t > rulerEnd)
            break;
        // jmax keeps the upper limit at 0 or above when the ruler is under 20 px high, so jlimit
        // always gets a valid range.
        g.drawText (formatSetTime (t, true), 2, juce::jlimit (0, juce::jmax (0, h - 20), y - 10), w - 8, 20,
                    juce::Justification::centredLeft, false);
    }
}

//==============================================================================
SetTimeline::SetTimeline (juce::Button* gridButton) : ColouredBox (guiShadeDarker), gridModeButton (gridButton)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // Registers itself as a KeyListener, so the keys this component receives go through
    // keyPressed.
    addKeyListener (this);
    // Hears the main player's change broadcasts in changeListenerCallback. The destructor removes
    // this listener again.
    if (mainFilePlayer != nullptr)
        mainFilePlayer->addChangeListener (this);

    // Auto-zoom comes from the user settings and is off by default. toggleAutoZoom writes it back.
    sequence.autoZoom = userSettings().getBoolValue ("autoZoom", false);
    addAndMakeVisible (ruler);
    // The ruler is as wide as the widest time label, plus 6 px.
    rulerWidth = arialFont (smallFontSize).getStringWidth ("88:88:88") + 6;
    layoutElements (false);
    // Every tick drives the auto-zoom easing in timerCallback.
    startTimer (50);
}

SetTimeline::~SetTimeline()
{
    // Stopped first, so no tick runs while the members are being taken down.
    stopTimer();
    if (mainFilePlayer != nullptr)
        mainFilePlayer->removeChangeListener (this);
    removeKeyListener (this);
    // The animator is told to drop every box, so it keeps no pointer to boxes that are destroyed
    // with elements.
    for (auto& element : elements)
        juce::Desktop::getInstance().getAnimator().cancelAnimation (element.get(), false);
}

//==============================================================================
// Loading

void SetTimeline::setCurrentSet (int newSetId, bool keepView)
{
    sequence.setCurrentSet (newSetId, keepView);
    // The sequence may have moved the visible range, so the ruler takes the new range.
    updateRuler();
}

void SetTimeline::reloadElements (bool resetZoom)
{
    sequence.reloadElements (resetZoom);
    // An undo or redo may have taken the loaded song's row: stopped, it gives way now.
    if (SetPlayer::isShown())
        sequence.putSongBack();
}

void SetTimeline::reloadAfterLibraryEdit (bool shown, bool songKept)
{
    sequence.reloadAfterLibraryEdit (shown, songKept);
    updateRuler();
}

void SetTimeline::putSongBack()
{
    sequence.putSongBack();
}

void SetTimeline::clearElements()
{
    sequence.clearElements();
    // viewChanged drops the boxes of the cleared songs and redraws the empty view.
    viewChanged();
}

void SetTimeline::loadElement (int index, bool force, bool start, bool loop)
{
    sequence.loadElement (index, force, start, loop);
}

void SetTimeline::cueSelectedSong (bool playImmediately)
{
    sequence.cueSelectedSong (playImmediately);
    // Cueing can select or zoom to a song, so the boxes and the ruler are brought up to date.
    viewChanged();
}

void SetTimeline::selectNextSong (bool cue, bool playImmediately)
{
    sequence.selectNextSong (cue, playImmediately);
}

void SetTimeline::selectPreviousSong (bool cue, bool playImmediately)
{
    sequence.selectPreviousSong (cue, playImmediately);
}

std::vector<SetElementModel> SetTimeline::getSelectedElements() const
{
    // Selected songs come out in play order, each as a model of its setElementId.
    std::vector<SetElementModel> selected;
    for (const auto& song : sequence.getSongs())
        if (song.selected)
            selected.emplace_back (song.setElementId);
    return selected;
}

void SetTimeline::moveElement (int from, int to)
{
    sequence.moveElement (from, to);
    // Only the boxes' order and contents follow here. The layout is left to the caller.
    syncElements();
}

void SetTimeline::saveOrderAndColours()
{
    sequence.saveOrderAndColours();
}

void SetTimeline::deleteSelectedSongs()
{
    sequence.deleteSelectedSongs();
}

void SetTimeline::cycleSelectedColour()
{
    sequence.cycleSelectedColour();
}

void SetTimeline::setGridMode (bool on)
{
    sequence.gridMode = on;
    // dontSendNotification updates the button without firing its own handler again.
    if (gridModeButton != nullptr)
        gridModeButton->setToggleState (on, juce::dontSendNotification);
    layoutElements (false);
    repaint();
    // Grid mode is stored per show, so it is saved only when a show is loaded.
    if (sequence.setId != -1)
        SetSongStore::setGridMode (sequence.setId, on);
}

void SetTimeline::toggleAutoZoom()
{
    sequence.autoZoom = !sequence.autoZoom;
    // Persisted at once, so the next SetTimeline starts with the same setting.
    userSettings().setValue ("autoZoom", sequence.autoZoom);
}

//==============================================================================
// SetSequence::Host

std::vector<SetSong> SetTimeline::readSongs (int id)
{
    return SetSongStore::readSongs (id);
}

SetSong SetTimeline::readSong (int setElementId, int lightShowId)
{
    return SetSongStore::read (setElementId, lightShowId);
}

bool SetTimeline::readGridMode (int id)
{
    // The stored mode is also shown on the button, without firing the button's handler.
    const bool on = SetSongStore::readGridMode (id);
    if (gridModeButton != nullptr)
        gridModeButton->setToggleState (on, juce::dontSendNotification);
    return on;
}

void SetTimeline::preload (const std::vector<SetSong>& songs)
{
    // At once, even while a song plays: the players leave the song that plays and the one armed
    // to follow it as they are, and open what is new off this thread, so that the song change
    // has nothing left to open.
    juce::StringArray audioPaths, clickPaths;
    // Four parallel arrays, one entry per song at the same index, in play order.
    juce::Array<double> trimStarts, trimEnds;
    for (const auto& song : songs)
    {
        audioPaths.add (song.audioPath);
        clickPaths.add (song.clickPath);
        trimStarts.add (song.trimStart);
        trimEnds.add (song.trimEnd);
    }
    if (mainFilePlayer != nullptr)
        mainFilePlayer->preloadFiles (audioPaths, trimStarts, trimEnds);
    if (clickFilePlayer != nullptr)
        clickFilePlayer->preloadFiles (clickPaths, trimStarts, trimEnds);
}

void SetTimeline::selectInPlayers (const SetSong& song, bool loop)
{
    // A file that was missing when the show was read, located or put back since, has no source
    // yet: it gets one now, or the song would be loaded silent.
    const std::pair<FilePlayerProcessor*, juce::String> players[] = {{mainFilePlayer, song.audioPath},
                                                                     {clickFilePlayer, song.clickPath}};
    // The same steps run for the main player and the click player, and a player that does not
    // exist is skipped.
    for (const auto& [player, path] : players)
    {
        if (player == nullptr)
            continue;
        // An empty path adds no source, but it is still selected, so the player leaves its
        // previous file.
        if (path.isNotEmpty())
            player->addSources (juce::StringArray (path), {song.trimStart}, {song.trimEnd});
        player->selectFile (path, loop, song.trimStart, song.trimEnd);
    }

    // Checked after addSources: if the main player still has no source for this path and these
    // trims, the file could not be read.
    if (mainFilePlayer != nullptr && song.audioPath.isNotEmpty() &&
        !mainFilePlayer->hasSource (song.audioPath, song.trimStart, song.trimEnd))
        dialogs().showMessageBox (Dialogs::Icon::warning, "Audio file not loaded",
                                  "'" + juce::File (song.audioPath).getFileName() +
                                      "' could not be read: the song cannot be played.",
                                  "OK", nullptr);
}

void SetTimeline::emptyPlayers()
{
    // Clears the editor's waveform, light show and memo, then unloads both players.
    Timeline::clearAudioFile();
    Timeline::unloadLightShow();
    SetPlayer::showMemoText ({});
    FilePlayerProcessor::unloadBoth();
}

bool SetTimeline::playersHold (const SetSong& song)
{
    // Compares only the path of the main player's current transport; the trims are not compared.
    return mainFilePlayer != nullptr && mainFilePlayer->hasCurrentTransport() &&
           mainFilePlayer->getPath() == song.audioPath;
}

void SetTimeline::startPlayers()
{
    FilePlayerProcessor::startBoth (0.0);
}

void SetTimeline::stopPlayersWithFade()
{
    for (auto* player : {mainFilePlayer, clickFilePlayer})
        if (player != nullptr)
            player->stopWithFade (fadeTimeSetting);
}

bool SetTimeline::playerHasTrack()
{
    return mainFilePlayer != nullptr && mainFilePlayer->hasCurrentTransport();
}

bool SetTimeline::isPlaying()
{
    return mainFilePlayer != nullptr && mainFilePlayer->isPlaying();
}

double SetTimeline::playedSeconds()
{
    // Output latency is taken off, so the position is the one being heard. With no player it is 0.
    return mainFilePlayer != nullptr ? mainFilePlayer->getPosition() - mainFilePlayer->getOutputLatency() : 0.0;
}

bool SetTimeline::locateMissingFile (int audioFileId)
{
    return AudioFileModel (audioFileId).locateMissingFile();
}

void SetTimeline::refreshAll()
{
    if (workspaceHost != nullptr)
        workspaceHost->refreshAll (true);
}

void SetTimeline::holdNotifications (bool hold)
{
    if (auto* db = KeDatabase::getInstance())
        hold ? db->suspendNotifications() : db->resumeNotifications();
}

void SetTimeline::showSong (const SetSong& song)
{
    // The light show is set to -1 before the audio file loads, and to the song's own show after
    // it.
    Timeline::loadLightShow (-1, false);
    // The memo shows the folder on one line and the song's display name on the next.
    SetPlayer::showMemoText (song.folder + "\n" + song.displayName);
    Timeline::loadAudioFile (song.audioFileId);
    Timeline::loadLightShow (song.lightShowId, false);
}

void SetTimeline::showFollowedSong (const SetSong& song)
{
    SetPlayer::showMemoText (song.folder + "\n" + song.displayName);
    Timeline::showFollowedSong (song.audioFileId, song.lightShowId);

    // A follower without a click track leaves the click player on the song that ended; one
    // whose click could not be armed starts it here, where the main player stands.
    if (clickFilePlayer != nullptr)
        clickFilePlayer->adoptFollower();
    // Only a click player still on another path is switched to the follower's click file.
    if (clickFilePlayer != nullptr && clickFilePlayer->getPath() != song.clickPath)
    {
        clickFilePlayer->selectFile (song.clickPath, song.loop, song.trimStart, song.trimEnd);
        // The click is started at the main player's position, so both players run in step from the
        // switch.
        if (song.clickPath.isNotEmpty() && mainFilePlayer != nullptr)
        {
            clickFilePlayer->setPosition (mainFilePlayer->getPosition());
            clickFilePlayer->startWithFade (0.0);
        }
    }
}

std::vector<SetSequence::Host::PlayersEnd> SetTimeline::takePlayersEnds()
{
    // Gives at most two entries per call. The first is the armed song, with its id and false, once
    // the players have adopted it. The second is an end, with id -1 and whether that end came in a
    // fade-out. Several ends reached since the last call still give a single entry.
    std::vector<PlayersEnd> ends;
    if (mainFilePlayer == nullptr)
        return ends;

    // What the audio thread did is taken in now, not at the player's next tick.
    mainFilePlayer->takeInAudioThreadNotes();
    // A switch shows as the main player's adopted count moving away from the value armFollower
    // recorded.
    if (armedId != -1 && mainFilePlayer->getFollowersAdopted() != followersAdoptedBefore)
    {
        ends.push_back ({armedId, false});
        armedId = -1;
    }
    if (const int reached = mainFilePlayer->getEndsReached(); reached != endsTold)
    {
        endsTold = reached;
        ends.push_back ({-1, mainFilePlayer->didLastEndComeInAFadeOut()});
    }
    return ends;
}

bool SetTimeline::isShown()
{
    // Shown only when the set player exists and is visible.
    return setPlayerInstance != nullptr && setPlayerInstance->isVisible();
}

void SetTimeline::keepSwitchToTell()
{
    // Taking a follower back adopts it when the players have just switched to it: the sequence
    // hears of that switch at its next look, so the armed song is remembered until then.
    if (mainFilePlayer == nullptr || mainFilePlayer->getFollowersAdopted() == followersAdoptedBefore)
        armedId = -1;
}

void SetTimeline::disarmFollower()
{
    // Both players and the editor drop their follower. keepSwitchToTell then decides whether
    // armedId survives.
    for (auto* player : {mainFilePlayer, clickFilePlayer})
        if (player != nullptr)
            player->disarmFollower();
    Timeline::dropFollower();
    keepSwitchToTell();
}

bool SetTimeline::followerArmed()
{
    return mainFilePlayer != nullptr && mainFilePlayer->hasFollower();
}

bool SetTimeline::armFollower (const SetSong& song)
{
    if (mainFilePlayer == nullptr)
        return false;
    // Any follower already armed is dropped before a new one is armed.
    disarmFollower();
    if (armedId != -1)
        return false; // a switch to tell first

    // Armed once the show's files are open: arming a file still being opened would wait for it.
    // Until then, and when it cannot be armed, the end of the song loads it on this thread.
    if (mainFilePlayer->isOpening() || (clickFilePlayer != nullptr && clickFilePlayer->isOpening()))
        return false;
    // The song's gain comes from its light show's volume in decibels.
    const float gain = FilePlayerProcessor::gainOfVolumeDb (LightShowModel (song.lightShowId).getVolumeDb());
    // When the main player refuses, false is returned. The click player was already disarmed
    // above.
    if (!mainFilePlayer->armFollower (song.audioPath, song.loop, song.trimStart, song.trimEnd, gain))
        return false;
    if (clickFilePlayer != nullptr)
    {
        // The click player takes the main player as its leader.
        clickFilePlayer->setLeader (mainFilePlayer);
        // A song without a click file, or whose click cannot be armed, leaves the click player
        // without a follower. The main player stays armed and true is still returned.
        if (song.clickPath.isEmpty() ||
            !clickFilePlayer->armFollower (song.clickPath, song.loop, song.trimStart, song.trimEnd))
            clickFilePlayer->disarmFollower();
    }
    // Records the armed song and the adopted count, so that takePlayersEnds can see the switch to
    // it.
    armedId = song.setElementId;
    followersAdoptedBefore = mainFilePlayer->getFollowersAdopted();
    // The editor gets the song's length plus both trims. For example, 180 s with trims of 2 and 3
    // gives 185.
    Timeline::prepareFollower (song.lightShowId, song.length + song.trimStart + song.trimEnd);
    return true;
}

bool SetTimeline::confirmDelete()
{
    // True only when the user answers Yes.
    return dialogs().showOkCancelBox (Dialogs::Icon::none, "Delete...",
                                      "Do you want to delete the selected songs from this show?", "Yes", "No", nullptr);
}

void SetTimeline::saveOrderAndColours (const std::vector<SetSong>& songs)
{
    SetSongStore::saveOrderAndColours (songs);
}

void SetTimeline::deleteSongs (const std::vector<int>& setElementIds, const std::vector<SetSong>& remaining)
{
    SetSongStore::deleteSongs (setElementIds, remaining);
}

void SetTimeline::writeOrderAndColour (const SetSong& song)
{
    SetSongStore::writeOrderAndColour (song);
}

void SetTimeline::viewChanged()
{
    // Boxes are synced before layout, so the layout places the current list. animateNextLayout is
    // true only during an Alt+arrow move.
    syncElements();
    updateRuler();
    layoutElements (animateNextLayout);
    repaint();
}

int SetTimeline::secondsOfDay()
{
    // A timeOfDay function, when one is set, replaces the clock.
    if (timeOfDay)
        return timeOfDay();
    const auto now = juce::Time::getCurrentTime();
    // Seconds since midnight. For example, 14:30:05 gives 52205.
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
}

void SetTimeline::zoomToElement (int index)
{
    // Auto-zoom off or an index out of range leaves the view as it is.
    if (!sequence.autoZoom || index < 0 || index >= sequence.getNumElements())
        return;

    geometry::View target;
    // autoZoomTarget can decline a target, and then no zoom starts.
    if (!geometry::autoZoomTarget (sequence.getStartTime (index), sequence.getSongs()[(size_t)index].length,
                                   sequence.totalLength, target))
        return;
    zoomTargetStart = target.start;
    zoomTargetEnd = target.end;
    // The target is only recorded here. timerCallback moves the view toward it.
    zoomAnimating = true;
}

//==============================================================================
// Boxes and view

void SetTimeline::syncElements()
{
    const auto& songs = sequence.getSongs();

    // When the ids already match position by position, the boxes stay where they are and only
    // their contents are copied below.
    bool sameOrder = elements.size() == songs.size();
    for (size_t i = 0; sameOrder && i < songs.size(); ++i)
        sameOrder = elements[i]->setElementId == songs[i].setElementId;

    if (!sameOrder)
    {
        // Otherwise the boxes are taken out by setElementId and reused for the songs still in the
        // list. New songs get new, visible boxes.
        std::map<int, std::unique_ptr<LightshowObj>> kept;
        for (auto& element : elements)
            kept[element->setElementId] = std::move (element);
        elements.clear();

        for (const auto& song : songs)
        {
            if (auto found = kept.find (song.setElementId); found != kept.end())
            {
                elements.push_back (std::move (found->second));
                kept.erase (found);
            }
            else
            {
                elements.push_back (std::make_unique<LightshowObj> (song));
                addAndMakeVisible (*elements.back());
            }
        }

        // Boxes left in kept have no song any more. Their animations are cancelled before they are
        // destroyed at the end of this block.
        for (auto& [id, element] : kept)
            juce::Desktop::getInstance().getAnimator().cancelAnimation (element.get(), false);

        // Missing songs' boxes are raised above their neighbours, without taking keyboard focus.
        for (const auto& element : elements)
            if (element->missing)
                element->toFront (false);
    }

    for (size_t i = 0; i < songs.size(); ++i)
    {
        auto& element = *elements[i];
        // Copies the song's data into the box's SetSong part. The box keeps its component state.
        static_cast<SetSong&> (element) = songs[i];
        element.repaint();
    }
    updateSelectionRange();
}

void SetTimeline::updateSelectionRange()
{
    // The range runs from the first selected box to the last and includes any unselected boxes
    // between them. For example, selections at 2 and 5 give 2 to 5, and none gives -1 and -1.
    firstSelected = lastSelected = -1;
    for (int i = 0; i < (int)elements.size(); ++i)
    {
        if (elements[(size_t)i]->selected)
        {
            if (firstSelected == -1)
                firstSelected = i;
            lastSelected = i;
        }
    }
}

void SetTimeline::setView (double start, double end)
{
    // Only stores the view. The callers update the ruler, the layout and the painting themselves.
    sequence.visibleStart = start;
    sequence.visibleEnd = end;
    sequence.visibleRange = end - start;
}

void SetTimeline::updateRuler()
{
    ruler.rulerStart = sequence.visibleStart;
    ruler.rulerEnd = sequence.visibleEnd;
    ruler.repaint();
}

void SetTimeline::layoutElements (bool animate)
{
    const int W = getWidth(), H = getHeight();
    const int N = navigatorWidth();
    const bool grid = sequence.gridMode;
    const int count = (int)elements.size();

    std::vector<juce::Rectangle<int>> bounds ((size_t)count);
    if (!grid)
    {
        ruler.setVisible (true);
        // The ruler sits 4 px in from the top left and is 16 px shorter than the view.
        ruler.setBounds (4, 4, rulerWidth, H - 16);
        // A missing song is one line of text (syncElements keeps it in front of its neighbours).
        std::vector<geometry::ColumnSong> songs;
        for (const auto& element : elements)
            songs.push_back ({element->length, element->missing});
        // The column starts 8 px past the ruler and is as wide as what the ruler and the navigator
        // strip leave, less 16 px. A missing song's line is the font height plus 6 px.
        bounds = geometry::timelineColumn (songs, view(), H, rulerWidth + 8, W - N - rulerWidth - 16,
                                           (int)arialFont (smallFontSize).getHeight() + 6);
    }
    else
    {
        ruler.setVisible (false);
        // Boxes fill the cells row by row. Each is inset 4 px on either side and is 8 px shorter
        // than its cell.
        const auto cells = geometry::gridCells (count, W, H);
        int x = 4, y = 8;
        for (int i = 0; i < count; ++i)
        {
            bounds[(size_t)i] = {x + 4, y, cells.cellWidth - 8, cells.cellHeight - 8};
            x += cells.cellWidth;
            // For example, with 3 columns and a cell width of 100, the boxes start at x 8, 108 and
            // 208, and the fourth box starts a new row at x 8.
            if ((i + 1) % cells.columns == 0)
            {
                x = 4;
                y += cells.cellHeight;
            }
        }
    }

    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (int i = 0; i < count; ++i)
    {
        auto& element = *elements[(size_t)i];
        if (element.gridMode != grid)
        {
            element.gridMode = grid;
            element.repaint();
        }
        // Alternate boxes are marked as even rows, from the first box on.
        element.evenRow = i % 2 == 0;

        // A view narrower or lower than its margins gives boxes of no size, never negative ones.
        auto b = bounds[(size_t)i];
        b.setSize (std::max (0, b.getWidth()), std::max (0, b.getHeight()));
        // A box on its way somewhere is sent on to its new place rather than stopped.
        if (animate || (animator.isAnimating (&element) && animator.getComponentDestination (&element) != b))
            animator.animateComponent (&element, b, 1.0f, 150, false, 0.0, 0.0);
        else if (!animator.isAnimating (&element))
            element.setBounds (b);
    }
}

void SetTimeline::setInsertMarker (int x, int y, int length)
{
    insertMarkerX = x;
    insertMarkerY = y;
    insertMarkerLength = length;
    repaint();
}

void SetTimeline::setDragOver (bool over)
{
    dragOver = over;
    repaint();
}

void SetTimeline::resized()
{
    layoutElements (false);
    repaint();
}

void SetTimeline::lookAndFeelChanged()
{
    // The background follows the new look's shade.
    colour = guiShadeDarker;
    layoutElements (false);
    repaint();
}

void SetTimeline::timerCallback()
{
    // In grid mode the easing pauses, but the target is kept.
    if (!zoomAnimating || sequence.gridMode)
        return;

    // Within 0.01 s of both ends, the view snaps to the target and the easing stops.
    if (std::abs (sequence.visibleStart - zoomTargetStart) < 0.01 &&
        std::abs (sequence.visibleEnd - zoomTargetEnd) < 0.01)
    {
        setView (zoomTargetStart, zoomTargetEnd);
        zoomAnimating = false;
    }
    else
        setView ((sequence.visibleStart + zoomTargetStart) / 2.0, (sequence.visibleEnd + zoomTargetEnd) / 2.0);

    updateRuler();
    layoutElements (false);
    repaint();
}

void SetTimeline::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int N = navigatorWidth();
    // X is the left edge of the navigator strip, 4 px in from the right.
    const int X = W - 4 - N;
    g.fillAll (guiShadeDarker);

    // Following playback moves the view here; the boxes catch up at the next tick.
    if (isPlaying() && !sequence.autoZoom && Timeline::isFollowPlayback())
    {
        const auto followed = geometry::followPlayback (view(), sequence.showPosition, sequence.totalLength);
        setView (followed.start, followed.end);
        // The ruler's range is set directly, without a separate repaint call.
        ruler.rulerStart = followed.start;
        ruler.rulerEnd = followed.end;
    }

    if (!sequence.gridMode && sequence.totalLength > 0.0 && H > 8)
    {
        // q is pixels of strip per second of show. For example, H 408 and 400 s give 1 px per
        // second.
        const double q = (H - 8) / sequence.totalLength;
        double start = 0.0;
        for (const auto& element : elements)
        {
            g.setColour (complementColour.withAlpha (element->selected ? 0.8f : 0.5f));
            // Each song is a bar at its start time, 2 px shorter than its length, but never under
            // 2 px high.
            g.fillRoundedRectangle ((float)(X + 2), (float)(4 + start * q), (float)(N - 4),
                                    (float)std::max (2.0, element->length * q - 2.0), 1.0f);
            start += element->length;
        }

        // Kept for mouseMove and mouseDown. For example, visible 100 to 200 of 400 s at H 408
        // gives a top of 104 and a height of 100.
        navBoxTop = (int)((H - 8) * sequence.visibleStart / sequence.totalLength) + 4;
        navBoxHeight = (int)((sequence.visibleEnd - sequence.visibleStart) * (H - 8) / sequence.totalLength);
        g.setColour (juce::Colour ((juce::uint8)0, 0, 0, (juce::uint8)64));
        // The parts of the strip above and below the visible range are shaded.
        if (navBoxTop > 0)
            g.fillRect (X, 4, N, navBoxTop);
        if (const int below = (H - 8) - navBoxHeight - navBoxTop; below > 0)
            g.fillRect (X, navBoxTop + navBoxHeight, N, below);
        g.setColour (textColour.withAlpha ((juce::uint8)191));
        g.drawRect (X, navBoxTop, N, navBoxHeight, 1);
    }

    // With no show loaded, that is said first; a loaded but empty show asks for tracks.
    const juce::String emptyText = sequence.setId == -1 ? "- no show loaded -"
                                   : elements.empty()   ? "- drag tracks here -"
                                                        : juce::String();
    if (emptyText.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (arialFont (defaultFontSize));
        g.drawFittedText (emptyText, rulerWidth + 4, 0, W - rulerWidth - N - 16, H - 8, juce::Justification::centred,
                          2);
    }

    if (!elements.empty() && dragOver)
    {
        const float dashes[] = {9.0f, 1.0f};
        g.setColour (juce::Colour (0xffffff00));
        // In grid mode the insert marker is a vertical line at the gap. In the column it is a
        // horizontal line across the song column.
        const auto line = sequence.gridMode
                              ? juce::Line<float> ((float)insertMarkerX, (float)insertMarkerY, (float)insertMarkerX,
                                                   (float)(insertMarkerY + insertMarkerLength))
                              : juce::Line<float> ((float)(rulerWidth + 8), (float)insertMarkerY, (float)(W - 8 - N),
                                                   (float)insertMarkerY);
        g.drawDashedLine (line, dashes, 2, 4.0f);
    }
}

//==============================================================================
// Pointer

bool SetTimeline::inNavigatorStrip (int x) const noexcept
{
    // The right 20% of the width past the ruler, and only in column mode. For example, W 1000 and
    // a ruler of 60 give x past 812.
    return !sequence.gridMode && x > rulerWidth + (getWidth() - rulerWidth) * 80 / 100;
}

void SetTimeline::mouseMove (const juce::MouseEvent& e)
{
    auto cursor = juce::MouseCursor::NormalCursor;
    if (inNavigatorStrip (e.x))
    {
        // The cursor shows what mouseDown would do at this point: resize the top edge, resize the
        // bottom edge, or drag the whole box.
        if (geometry::nearEdge (e.y, navBoxTop))
            cursor = juce::MouseCursor::TopEdgeResizeCursor;
        else if (geometry::nearEdge (e.y, navBoxTop + navBoxHeight))
            cursor = juce::MouseCursor::BottomEdgeResizeCursor;
        else if (e.y > navBoxTop && e.y < navBoxTop + navBoxHeight)
            cursor = juce::MouseCursor::DraggingHandCursor;
    }
    setMouseCursor (cursor);
}

void SetTimeline::mouseDown (const juce::MouseEvent& e)
{
    // dragMode 1 and 2 drag the navigator's top and bottom edges, 3 drags the whole box, and 4
    // drags songs. 0 is none.
    dragMode = 0;
    elementsMoved = false;

    if (inNavigatorStrip (e.x))
    {
        if (geometry::nearEdge (e.y, navBoxTop))
            dragMode = 1;
        else if (geometry::nearEdge (e.y, navBoxTop + navBoxHeight))
            dragMode = 2;
        else if (e.y > navBoxTop && e.y < navBoxTop + navBoxHeight)
        {
            dragMode = 3;
            dragStartVisibleStart = sequence.visibleStart;
            dragStartY = e.y;
        }
        // A press in the strip never touches the selection.
        return;
    }

    const bool shift = e.mods.isShiftDown();
    auto& songs = sequence.getSongs();
    for (int i = 0; i < (int)songs.size(); ++i)
    {
        auto& song = songs[(size_t)i];
        // Without Shift, a click clears the selection. A click on no box therefore deselects
        // everything and starts no drag.
        if (!shift)
            song.selected = false;
        // Each click renumbers playOrder to the songs' list positions.
        song.playOrder = (float)i;
        if (elements[(size_t)i]->containsPoint (e.x, e.y))
        {
            // Shift+click selects every song from the anchor to the clicked one. Only a plain
            // click moves the anchor.
            if (shift && anchorIndex >= 0)
                for (int j = std::min (anchorIndex, i); j <= std::max (anchorIndex, i) && j < (int)songs.size(); ++j)
                    songs[(size_t)j].selected = true;
            zoomToElement (i);
            song.selected = true;
            dragMode = 4;
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            if (!shift)
                anchorIndex = i;
        }
    }

    syncElements();
    layoutElements (false);
    repaint();
}

void SetTimeline::mouseDrag (const juce::MouseEvent& e)
{
    // Set on any drag, but mouseUp saves only after a drag of songs.
    elementsMoved = true;
    const int H = getHeight();
    const double V = sequence.totalLength;

    if (dragMode >= 1 && dragMode <= 3)
    {
        geometry::View v = view();
        if (dragMode == 1)
            v = geometry::dragNavigatorTop (v, e.y, H, V);
        else if (dragMode == 2)
            v = geometry::dragNavigatorBottom (v, e.y, H, V);
        else
            v = geometry::dragNavigatorBox (v, e.y, dragStartY, dragStartVisibleStart, H, V);
        setView (v.start, v.end);
        updateRuler();
        layoutElements (false);
        repaint();
        return;
    }

    if (dragMode != 4)
        return;

    const auto& songs = sequence.getSongs();
    int target = -1;
    // The target is the first unselected box under the pointer. Pointing at a selected box moves
    // nothing.
    for (int i = 0; i < (int)elements.size() && target == -1; ++i)
        if (elements[(size_t)i]->containsPoint (e.x, e.y) && !songs[(size_t)i].selected)
            target = i;
    if (target == -1 || firstSelected == -1)
        return;

    const int first = firstSelected, last = lastSelected;
    // The selected range moves as one block. Moving up goes front to back and moving down goes
    // back to front, so no move displaces a song already placed. For example, range 2 to 3 with
    // target 0 moves 2 to 0, then 3 to 1.
    if (target < first)
        for (int j = first; j <= last; ++j)
            sequence.moveElement (j, target + j - first);
    else
        for (int j = last; j >= first; --j)
            sequence.moveElement (j, target + j - last);

    insertIndex = target;
    syncElements();
    layoutElements (true);
    // After the move the anchor becomes the block's new first song.
    anchorIndex = firstSelected;
}

void SetTimeline::mouseUp (const juce::MouseEvent&)
{
    // The new order is written once per drag, at release.
    if (dragMode == 4 && elementsMoved)
        saveOrderAndColours();
    dragMode = 0;
    dragOver = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    layoutElements (false);
    repaint();
}

void SetTimeline::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The song switched to a moment ago is the loaded one before this double-click is read.
    sequence.takeInPlayersEnds();
    auto& songs = sequence.getSongs();
    int cued = -1;
    for (int i = 0; i < (int)songs.size(); ++i)
    {
        auto& element = *elements[(size_t)i];
        auto& song = songs[(size_t)i];
        // Option toggles in a box exist only in column mode. A toggle ends the scan and cancels
        // any cue, so the boxes after it keep their selection.
        if (!sequence.gridMode)
        {
            const auto local = e.getPosition() - element.getPosition();
            if (element.toggleOptionAt (local.x, local.y, element.getWidth(), element.getHeight()))
            {
                song.autoStart = element.autoStart;
                song.loop = element.loop;
                cued = -1;
                break;
            }
        }
        // Only the box under the pointer stays selected, and it is cued only when it is not
        // already loaded.
        song.selected = element.containsPoint (e.x, e.y);
        if (song.selected && !song.loaded)
            cued = i;
    }

    if (cued != -1)
    {
        zoomToElement (cued);
        // Through the sequence, which moves on at once when there is nothing to fade out.
        sequence.cueSelectedSong (false);
    }
    // Auto-start or loop switched: what follows the loaded song may have changed.
    sequence.rearm();
    syncElements();
    repaint();
}

void SetTimeline::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int W = getWidth(), H = getHeight();
    if (H <= 0)
        return;
    // Horizontal and vertical wheel movement count together. geometry::wheel is also told whether
    // the pointer is left of the rightmost tenth, and how far down it is as a fraction of the
    // height.
    const double d = wheel.deltaX + wheel.deltaY;
    const auto v = geometry::wheel (view(), d, e.x < W * 9 / 10, (double)e.y / H, sequence.totalLength);
    setView (v.start, v.end);
    updateRuler();
    layoutElements (false);
    repaint();
}

//==============================================================================
// Drops from the Track Library

bool SetTimeline::isInterestedInDragSource (const SourceDetails& details)
{
    // Only "Song" drags are accepted. Accepting one turns on the insert marker.
    if (details.description != "Song")
        return false;
    setDragOver (true);
    return true;
}

void SetTimeline::itemDragMove (const SourceDetails& details)
{
    if (details.description != "Song")
        return;

    std::vector<juce::Rectangle<int>> bounds;
    bounds.reserve (elements.size());
    for (const auto& element : elements)
        bounds.push_back (element->targetBounds());

    const auto drop = geometry::dropPosition (bounds, details.localPosition, sequence.gridMode);
    // Kept for songsDropped, which inserts at this index.
    insertIndex = drop.index;
    setInsertMarker (drop.markerX, drop.markerY, drop.markerLength);
}

void SetTimeline::itemDragExit (const SourceDetails&)
{
    setDragOver (false);
}

void SetTimeline::itemDropped (const SourceDetails& details)
{
    setDragOver (false);
    if (details.description != "Song")
        return;
    // The tracks come from the library's current selection, not from the drag description.
    songsDropped (getSelectedTrackIds());
}

void SetTimeline::songsDropped (const std::vector<int>& trackIds)
{
    if (sequence.setId == -1)
    {
        dialogs().showMessageBox (Dialogs::Icon::warning, "No show loaded",
                                  "Select a show in the 'Show Library' first.");
        return;
    }
    if (trackIds.empty())
        return;

    // After the tracks are added, the show is read again and the view is kept.
    addTracksToShow (sequence.setId, insertIndex, trackIds);
    setCurrentSet (sequence.setId, true);
}

//==============================================================================
// Keys and the player

bool SetTimeline::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A footswitch that sends arrow keys, taught as "next": it must cue and play the next song
    // as it does in every other view, not only select it here.
    if (RemoteControl::isLearnedKey (key))
        return false;

    const bool alt = key.getModifiers().isAltDown();
    const int code = key.getKeyCode();

    // Up and Down are always consumed. Alt moves the selected songs, with the layout animated only
    // during that move.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const bool up = code == juce::KeyPress::upKey;
        if (alt)
        {
            animateNextLayout = true;
            sequence.moveSelected (up ? -1 : 1);
            animateNextLayout = false;
        }
        else if (up)
            selectPreviousSong (false, false);
        else
            selectNextSong (false, false);
        return true;
    }

    // Return and Delete act but return false, so the key still goes on to other listeners.
    if (code == juce::KeyPress::returnKey)
        cueSelectedSong (false);
    else if (code == juce::KeyPress::deleteKey)
        deleteSelectedSongs();
    return false;
}

void SetTimeline::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the main player's broadcasts are handled.
    if (mainFilePlayer == nullptr || source != mainFilePlayer)
        return;

    // The sequence takes in the players' ends first, then the state, then arms anew.
    sequence.playerStateChanged (mainFilePlayer->getState(), isShown());
}
