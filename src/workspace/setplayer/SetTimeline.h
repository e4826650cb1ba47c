#pragma once

#include "datastore/SetElementModel.h"
#include "look/ColouredBox.h"
#include "workspace/setplayer/LightshowObj.h"
#include "workspace/setplayer/SetSequence.h"
#include "workspace/setplayer/SetTimelineGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The time ruler on the left of the set timeline's column.
class SetTimeRuler final : public juce::Component
{
public:
    void paint (juce::Graphics&) override;

    double rulerStart = 0.0, rulerEnd = 600.0;
};

// The running order of the loaded show on screen: one box per song, as a time column with a
// ruler and a navigator or as a grid of tiles, with selection, drags, the wheel, keys and
// songs dropped from the Track Library. The sequencing itself (what is loaded, what follows,
// cues, moves, colours, deletion) is `sequence`; this component gives it the players, the
// library and the screen, and keeps one box per song in its order.
// Message thread only: the players' broadcasts arrive as change messages.
class SetTimeline final : public ColouredBox,
                          public juce::DragAndDropTarget,
                          public juce::DragAndDropContainer,
                          public juce::KeyListener,
                          public juce::ChangeListener,
                          public juce::Timer,
                          private SetSequence::Host
{
public:
    explicit SetTimeline (juce::Button* gridModeButton);
    ~SetTimeline() override;

    // Loading
    void setCurrentSet (int setId, bool keepView);
    void reloadElements (bool resetZoom);
    // See SetSequence: whether a library edit left the loaded song alone, and the show read again.
    bool loadedSongUnchanged() { return sequence.loadedSongUnchanged(); }
    void reloadAfterLibraryEdit (bool shown, bool songKept);
    void putSongBack();
    // What follows the loaded song may have changed (the set player hidden, an option switched):
    // the players are armed anew, or taken back.
    void rearm() { sequence.rearm(); }
    void takeInPlayersEnds() { sequence.takeInPlayersEnds(); }
    void clearElements();
    void loadElement (int index, bool force, bool start, bool loop);

    // Selection, cueing and navigation
    void cueSelectedSong (bool playImmediately);
    void selectNextSong (bool cue, bool playImmediately);
    void selectPreviousSong (bool cue, bool playImmediately);
    std::vector<SetElementModel> getSelectedElements() const;
    int getNumElements() const noexcept { return (int)elements.size(); }

    // Editing
    void moveElement (int from, int to);
    void saveOrderAndColours();
    void deleteSelectedSongs();
    void cycleSelectedColour();
    void setGridMode (bool on);
    bool getAutoZoom() const noexcept { return sequence.autoZoom; }
    void toggleAutoZoom();

    juce::String getTotalTimeText() const { return sequence.getTotalTimeText(); }
    juce::String getFinishTimeText() const { return sequence.getFinishTimeText(); }

    // View
    void layoutElements (bool animate);
    void zoomToElement (int index) override;
    void setInsertMarker (int x, int y, int length);
    void setDragOver (bool);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    // What a drop of tracks from the Track Library does, at `insertIndex`.
    void songsDropped (const std::vector<int>& trackIds);

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    // The sequencing: read by the panels and the tests.
    const SetSequence& getSequence() const noexcept { return sequence; }
    LightshowObj* getElement (int index) const
    {
        return index >= 0 && index < (int)elements.size() ? elements[(size_t)index].get() : nullptr;
    }
    SetTimeRuler& getRuler() noexcept { return ruler; }

    int setId() const noexcept { return sequence.setId; }
    int loadedIndex() const noexcept { return sequence.loadedIndex(); }
    int queuedIndex() const noexcept { return sequence.queuedIndex(); }
    bool isGridMode() const noexcept { return sequence.gridMode; }
    double visibleStart() const noexcept { return sequence.visibleStart; }
    double visibleEnd() const noexcept { return sequence.visibleEnd; }
    double totalLength() const noexcept { return sequence.totalLength; }
    double showPosition() const noexcept { return sequence.showPosition; }

    // Seconds since local midnight, for the finish estimate; tests give a fixed clock.
    std::function<int()> timeOfDay;

    int rulerWidth = 0;
    int navBoxTop = 0, navBoxHeight = 0;
    int dragMode = 0;
    int anchorIndex = -1;
    int firstSelected = -1, lastSelected = -1;
    bool elementsMoved = false;
    double dragStartVisibleStart = 0.0;
    int dragStartY = 0;
    bool dragOver = false;
    int insertMarkerX = 0, insertMarkerY = 0, insertMarkerLength = 0;
    int insertIndex = 0;
    bool zoomAnimating = false;
    double zoomTargetStart = 0.0, zoomTargetEnd = 0.0;

private:
    // SetSequence::Host
    std::vector<SetSong> readSongs (int setId) override;
    SetSong readSong (int setElementId, int lightShowId) override;
    bool readGridMode (int setId) override;
    void preload (const std::vector<SetSong>&) override;
    void selectInPlayers (const SetSong&, bool loop) override;
    void emptyPlayers() override;
    bool playersHold (const SetSong&) override;
    void startPlayers() override;
    void stopPlayersWithFade() override;
    bool playerHasTrack() override;
    bool isPlaying() override;
    double playedSeconds() override;
    bool locateMissingFile (int audioFileId) override;
    void refreshAll() override;
    void holdNotifications (bool hold) override;
    void showSong (const SetSong&) override;
    void showFollowedSong (const SetSong&) override;
    std::vector<PlayersEnd> takePlayersEnds() override;
    bool isShown() override;
    bool armFollower (const SetSong&) override;
    void disarmFollower() override;
    bool followerArmed() override;
    bool confirmDelete() override;
    void saveOrderAndColours (const std::vector<SetSong>&) override;
    void deleteSongs (const std::vector<int>& setElementIds, const std::vector<SetSong>& remaining) override;
    void writeOrderAndColour (const SetSong&) override;
    void viewChanged() override;
    int secondsOfDay() override;

    // One box per song, in the sequence's order; boxes of songs still in the show are kept.
    void syncElements();
    // After arming or taking back: a switch the players made meanwhile is still to be told.
    void keepSwitchToTell();
    void setView (double start, double end);
    void updateRuler();
    void updateSelectionRange();
    int navigatorWidth() const noexcept { return (getWidth() - rulerWidth) / 15; }
    bool inNavigatorStrip (int x) const noexcept;
    SetTimelineGeometry::View view() const noexcept { return {sequence.visibleStart, sequence.visibleEnd}; }

    SetSequence sequence{*this};
    std::vector<std::unique_ptr<LightshowObj>> elements;
    SetTimeRuler ruler;
    juce::Button* gridModeButton;
    bool animateNextLayout = false;
    // The song (its row) the players were last armed with, -1 when none, and how many followers
    // the main player had adopted before then; how many ends the sequence has been told of.
    int armedId = -1;
    int followersAdoptedBefore = 0;
    int endsTold = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetTimeline)
};
