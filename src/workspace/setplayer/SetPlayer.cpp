/*
 * Builds the set player view from three components: a SetTimelineHolder with the set timeline over
 * its toolbar, a SetVertPanel with the memo panel over the borrowed shared Timeline, and the
 * SetPlayer that places them on either side of a resizer bar. The static operations find the view
 * through setPlayerInstance and do nothing while it is null. Showing the player moves the shared
 * Timeline into the right column, sets set-player mode, puts back a song a library edit took out
 * of the players and registers memoForward with the waveform engine. Hiding it only rearms the
 * timeline. Memos from the show engine go through memoForward and showMemoText to the memo panel.
 */
#include "workspace/setplayer/SetPlayer.h"

#include "engine/FilePlayerProcessor.h"
#include "look/Palette.h"
#include "settings/Settings.h"
#include "workspace/setplayer/SetMemoPanel.h"
#include "workspace/setplayer/SetSongStore.h"
#include "workspace/setplayer/SetTimeline.h"
#include "workspace/show/ShowEngine.h"
#include "workspace/songeditor/Timeline.h"   // the waveform panel moves into the set player while it is shown
#include "workspace/songeditor/WaveEditor.h" // the set player's memo panel listens to the waveform's engine

// Every static operation checks this before using it.
SetPlayer* setPlayerInstance = nullptr;

namespace
{
// The show engine's memos and count-ins reach whichever set player exists when they fire.
struct SetPlayerMemoForward final : ShowEngine::MemoPanel
{
    void showMemoText (const juce::String& text) override { SetPlayer::showMemoText (text); }
};

// A single object at namespace scope, so the pointer removed from the engine is always the one
// that was added.
SetPlayerMemoForward memoForward;
} // namespace

//==============================================================================
SetTimelineHolder::SetTimelineHolder() : toolbar (guiShadeDarker)
{
    toolbar.stretchButtons = true;
    playButton = toolbar.addButton ("Play", this, {}, false);
    previousButton = toolbar.addButton ("Previous", this, {}, false);
    nextButton = toolbar.addButton ("Next", this, {}, false);
    gridModeButton = toolbar.addButton ("Grid Mode", this, {}, true);
    gridModeButton->setClickingTogglesState (true);
    changeColourButton = toolbar.addButton ("Change Colour", this, {}, true);
    // A button clicked keeps no keyboard: the timeline's keys stay with the timeline, and
    // Return from a pedal is not taken as a click of the button clicked last.
    for (auto* button : {playButton, previousButton, nextButton, gridModeButton, changeColourButton})
        button->setWantsKeyboardFocus (false);
    addAndMakeVisible (toolbar);

    // The timeline receives the Grid Mode button as it is created.
    timeline = std::make_unique<SetTimeline> (gridModeButton);
    addAndMakeVisible (*timeline);

    // Only the main player that exists now is listened to; the destructor removes the listener
    // under the same check.
    if (mainFilePlayer != nullptr)
        mainFilePlayer->addChangeListener (this);
}

SetTimelineHolder::~SetTimelineHolder()
{
    if (mainFilePlayer != nullptr)
        mainFilePlayer->removeChangeListener (this);
}

void SetTimelineHolder::resized()
{
    // The toolbar takes up to 70 px at the bottom, e.g. a holder 50 px high gives 50 to the
    // toolbar and none to the timeline.
    const int t = std::min (getHeight(), 70);
    toolbar.setBounds (0, getHeight() - t, getWidth(), t);
    timeline->setBounds (0, 0, getWidth(), getHeight() - t);
}

void SetTimelineHolder::buttonClicked (juce::Button* button)
{
    // Play, Previous and Next do nothing on an empty show; Grid Mode and Change Colour still act.
    const bool hasSongs = timeline->getNumElements() > 0;
    if (button == playButton)
    {
        if (!hasSongs)
            return;
        // Pause or play what plays now: an end the players reached a moment ago comes first.
        timeline->takeInPlayersEnds();
        if (mainFilePlayer != nullptr && mainFilePlayer->isPlaying())
        {
            FilePlayerProcessor::stopBoth (fadeTimeSetting);
            playButton->setButtonText ("Play");
        }
        else
        {
            FilePlayerProcessor::startBoth (fadeTimeSetting);
            // With nothing in the players (a show of missing songs) nothing starts, and the
            // button must not say otherwise.
            playButton->setButtonText (mainFilePlayer != nullptr && mainFilePlayer->isPlaying() ? "Pause" : "Play");
        }
    }
    else if (button == previousButton || button == nextButton)
    {
        if (!hasSongs)
            return;
        // A non-zero setting starts the cued song once it is loaded.
        const bool playImmediately = setPlayImmediateSetting != 0;
        if (button == previousButton)
            timeline->selectPreviousSong (true, playImmediately);
        else
            timeline->selectNextSong (true, playImmediately);
    }
    else if (button == gridModeButton)
        timeline->setGridMode (gridModeButton->getToggleState());
    else if (button == changeColourButton)
        timeline->cycleSelectedColour();
}

void SetTimelineHolder::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Other broadcasters are ignored.
    if (mainFilePlayer == nullptr || source != mainFilePlayer)
        return;

    const bool playing = mainFilePlayer->isPlaying();
    // The text is changed only when the state differs from the toggle; the toggle is set without
    // notification, so no click is faked.
    if (playing != playButton->getToggleState())
        playButton->setButtonText (playing ? "Pause" : "Play");
    playButton->setToggleState (playing, juce::dontSendNotification);
}

//==============================================================================
SetVertPanel::SetVertPanel (SetTimeline& setTimeline) : ColouredBox (guiShadeLight)
{
    memoPanel = new SetMemoPanel (setTimeline);
    addAndMakeVisible (memoPanel);

    resizerBar = new MemoPanelDivider (layout);
    addAndMakeVisible (resizerBar);

    // The three items are set up before any layout call.
    MemoPanelDivider::layOutColumn (layout);
}

SetVertPanel::~SetVertPanel()
{
    // The shared Timeline is handed back to its last home hidden, since addChildComponent leaves
    // it invisible, before the children of this panel are deleted.
    if (timelineInstance != nullptr && timelineInstance->getParentComponent() == this)
    {
        removeChildComponent (timelineInstance);
        if (timelineHome != nullptr)
            timelineHome->addChildComponent (timelineInstance);
    }
}

void SetVertPanel::takeTimeline()
{
    if (timelineInstance == nullptr)
        return;
    // Only a parent other than this panel is recorded, so taking the Timeline twice keeps its real
    // home.
    if (auto* parent = timelineInstance->getParentComponent(); parent != this)
        timelineHome = parent;
    // It may have been hidden in its home.
    timelineInstance->setVisible (true);
    addAndMakeVisible (timelineInstance);
}

void SetVertPanel::resized()
{
    // While the song editor or the light-show list has the Timeline back, nothing moves here.
    if (timelineInstance == nullptr || timelineInstance->getParentComponent() != this)
        return;

    // The order matches layout items 0, 1 and 2, stacked vertically.
    juce::Component* items[] = {memoPanel, resizerBar, timelineInstance};
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

void SetVertPanel::lookAndFeelChanged()
{
    colour = guiShadeLight;
    repaint();
}

//==============================================================================
SetPlayer::SetPlayer() : ColouredBox (guiShadeLight)
{
    // The holder comes first: the right column needs its timeline.
    holder = new SetTimelineHolder();
    addAndMakeVisible (holder);
    timeline = holder->timeline.get();

    vertPanel = new SetVertPanel (*timeline);
    addAndMakeVisible (vertPanel);

    resizerBar = new juce::StretchableLayoutResizerBar (&layout, 1, true);
    addAndMakeVisible (resizerBar);

    // A 40/60 split that, unlike the memo divider, is not read from the settings.
    layout.setItemLayout (0, -0.1, -0.8, -0.4);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, -0.1, -0.8, -0.6);

    // Set last, once every child exists for the static operations to reach.
    setPlayerInstance = this;
}

SetPlayer::~SetPlayer()
{
    if (setPlayerInstance == this)
        setPlayerInstance = nullptr;
    // The engine is left without the forwarder registered while this view was shown.
    if (timelineInstance != nullptr)
        timelineInstance->waveEditor->engine.removeMemoPanel (&memoForward);
}

void SetPlayer::loadSet (int setId)
{
    auto* player = setPlayerInstance;
    // A show already loaded is not read again; reloadElements does that.
    if (player == nullptr || setId == player->currentSetId)
        return;

    player->currentSetId = setId;
    if (setId == -1)
        player->timeline->clearElements();
    else
        player->timeline->setCurrentSet (setId, false);
    // The summary follows the show, with -1 showing the no-show text.
    player->vertPanel->memoPanel->setCurrentSet (setId);
}

void SetPlayer::unloadSet()
{
    if (auto* player = setPlayerInstance)
    {
        player->currentSetId = -1;
        player->timeline->clearElements();
        player->vertPanel->memoPanel->setCurrentSet (-1);
    }
}

int SetPlayer::getCurrentSetId()
{
    return setPlayerInstance != nullptr ? setPlayerInstance->currentSetId : -1;
}

void SetPlayer::showMemoText (const juce::String& text)
{
    if (setPlayerInstance != nullptr)
        setPlayerInstance->vertPanel->memoPanel->setMemoText (text);
}

void SetPlayer::nextSong (bool playImmediately)
{
    if (auto* t = getTimeline())
        t->selectNextSong (true, playImmediately);
}

void SetPlayer::previousSong (bool playImmediately)
{
    if (auto* t = getTimeline())
        t->selectPreviousSong (true, playImmediately);
}

void SetPlayer::reloadElements()
{
    if (auto* player = setPlayerInstance)
    {
        player->timeline->reloadElements (false);
        // After an undo the show's name is read again along with its rows.
        player->vertPanel->memoPanel->setCurrentSet (player->currentSetId);
    }
}

bool SetPlayer::keepsSongThroughLibraryEdit()
{
    // isShown has already checked that the instance exists.
    return isShown() && setPlayerInstance->timeline->loadedSongUnchanged();
}

void SetPlayer::reloadAfterLibraryEdit (bool songKept)
{
    if (auto* player = setPlayerInstance)
    {
        // Visibility decides whether an emptied player gets its song back now or on the next
        // showing.
        player->timeline->reloadAfterLibraryEdit (player->isVisible(), songKept);
        // A rename changes the summary's name.
        player->vertPanel->memoPanel->setCurrentSet (player->currentSetId);
    }
}

void SetPlayer::deleteSelectedSongs()
{
    if (auto* t = getTimeline())
        t->deleteSelectedSongs();
}

void SetPlayer::cycleSelectedColour()
{
    if (auto* t = getTimeline())
        t->cycleSelectedColour();
}

void SetPlayer::setGridMode (bool on)
{
    if (auto* t = getTimeline())
        t->setGridMode (on);
}

bool SetPlayer::getAutoZoom()
{
    auto* t = getTimeline();
    // False without a set player.
    return t != nullptr && t->getAutoZoom();
}

void SetPlayer::toggleAutoZoom()
{
    if (auto* t = getTimeline())
        t->toggleAutoZoom();
}

void SetPlayer::takeInPlayersEnds()
{
    if (auto* t = getTimeline())
        t->takeInPlayersEnds();
}

SetTimeline* SetPlayer::getTimeline()
{
    return setPlayerInstance != nullptr ? setPlayerInstance->timeline : nullptr;
}

bool SetPlayer::isShown()
{
    return setPlayerInstance != nullptr && setPlayerInstance->isVisible();
}

void SetPlayer::visibilityChanged()
{
    // Hidden, the set player lets the players switch to no song by themselves: an end then
    // stops the show where it is.
    if (!isVisible())
    {
        if (timeline != nullptr)
            timeline->rearm();
        return;
    }
    // Without the shared Timeline there is nothing to move in or to register with.
    if (timelineInstance == nullptr)
        return;

    vertPanel->takeTimeline();
    // The mode is switched on here and not switched off on hiding.
    Timeline::setSetPlayerMode (true);
    // A library edit made in another view left the song out of the players.
    timeline->putSongBack();

    auto& engine = timelineInstance->waveEditor->engine;
    // Removed before it is added, so repeated showings leave one registration.
    engine.removeMemoPanel (&memoForward);
    engine.addMemoPanel (&memoForward);

    // The panel skipped its layout while the Timeline was elsewhere, so it is laid out now.
    vertPanel->resized();
}

void SetPlayer::lookAndFeelChanged()
{
    colour = guiShadeLight;
    repaint();
}

void SetPlayer::resized()
{
    juce::Component* items[] = {holder, resizerBar, vertPanel};
    // Laid out horizontally: the holder on the left, the right column beyond the bar.
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), false, true);
}
