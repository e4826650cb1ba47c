#pragma once

#include "workspace/show/ShowEngine.h"
#include "workspace/show/TimelineObj.h"
#include "workspace/show/TimelineWindow.h"
#include "workspace/songeditor/WaveformOverview.h"

#include <juce_gui_basics/juce_gui_basics.h>

class StopConfirm;
class TimelineMemo;

// The waveform of the current track with its light show drawn over it (cues, memos, trims,
// the play head) and an overview strip of the whole track underneath. One editor serves the
// song editor (editable), the light-show list (read-only) and the set player (set-player
// mode). The window arithmetic lives in `window`, the placing of objects in TimelineLayout,
// the waveform and its cache file in `overview`, the firing of objects during playback in
// `engine`, which runs on its own clock (its 20-ms timer drives it while that does not run,
// and always while the play head is dragged); this class draws and reacts.
// Message thread only.
class WaveEditor final : public juce::Component,
                         public juce::ChangeListener,
                         public juce::Timer,
                         public juce::DragAndDropTarget
{
public:
    enum MouseMode
    {
        noMouseMode = 0,
        windowLeftEdgeMode = 1,
        windowRightEdgeMode = 2,
        windowMoveMode = 3,
        moveMode = 4,
        copyMode = 5,
        startEdgeMode = 6,
        endEdgeMode = 7,
        scrubMode = 8,
        fadeInMode = 9,
        fadeOutMode = 10,
        lassoMode = 11,
        trimStartMode = 12,
        trimEndMode = 13
    };

    WaveEditor();
    ~WaveEditor() override;

    // Loads a track (an empty path unloads the waveform); the objects are not touched.
    void setAudioFile (const juce::String& path);

    // Pixel positions of all objects, then cue rows; not in set-player mode, where paint
    // places them.
    void layoutObjects();

    // In set-player mode only: keeps the window inside the trimmed range.
    void clampToTrims();

    // Shows or removes the stop-confirmation overlay; a second show keeps the first text.
    void setStopConfirm (bool show, const juce::String& message);

    // The light show's objects from the database (cues, then each memo after its count-ins);
    // resetView also shows the whole file again. While the editor is visible the controller
    // is switched to the light show's lighting show, and what it lacks is reported once the
    // list is complete.
    void refreshFromDb (bool resetView, bool followed = false);

    // Makes the controller's current show the named one; false when it has none of that name.
    bool switchLightingShow (const juce::String& name);

    // Rewinds both players and shows the light show.
    void setLightShow (int id);
    // Shows the light show of the song the players went on with by themselves, leaving them
    // where they are; the engine goes on firing it from where it is.
    void showFollowedLightShow (int id);

    // Both players take the editor's trims, still playing the same place in the track: their
    // count, and the play position, move by as much as the trim start has from the one given.
    void retrimPlayers (double previousTrimStart);

    void setTempo (float bpm);

    void setSetPlayerMode (bool on) { window.setPlayerMode = on; }
    bool isSetPlayerMode() const noexcept { return window.setPlayerMode; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // One tick of the show engine.
    void timerCallback() override;

    // Editing with the mouse (WaveEditorMouse.cpp).
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // Presets dragged from the song editor: dropped on empty space they become a cue there,
    // dropped on objects they go to the selected ones.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void addCueAt (int x);
    void applyPresetToSelection (const juce::String& bank, const juce::String& preset, bool hasOff);

    WaveformOverview overview;
    TimelineWindow window;

    int stripHeight = 60;
    int waveHeight = 200;
    int overviewX = 0;
    int overviewWidth = 0;
    int playHeadX = 0;
    int trimStartX = 0;
    int trimEndX = 0;

    juce::OwnedArray<TimelineObj> objects;
    juce::Array<TimelineObj*> selection;
    ShowEngine engine{objects, window};

    bool readOnly = true;
    bool followPlayback = true;
    double playPosition = 0.0; // seconds from the trim start
    int lightShowId = -1;

    // Read by paint; set by the mouse editing.
    int mouseMode = noMouseMode;
    double scrubTime = 0.0; // the track position last set by dragging the play head
    TimelineObj* dragObject = nullptr;
    bool rightZoomActive = false;
    bool dropMarkerVisible = false;
    int dropMarkerX = 0;
    int lassoX = 0;
    int lassoY = 0;
    int lassoWidth = 0;
    int lassoHeight = 0;
    int dragStartX = 0;
    double dragRefTime = 0.0;
    double dragRefLength = 0.0;
    juce::Array<TimelineObj*> copies; // owned by `objects`
    bool dragged = false;
    bool firstDragStep = false;
    double savedViewStart = 0.0;
    double savedViewEnd = 0.0;
    double savedViewLength = 0.0;

    std::unique_ptr<StopConfirm> stopConfirm;

private:
    void layOutHeights();
    void paintWave (juce::Graphics&);
    void paintTrims (juce::Graphics&);
    void paintObjects (juce::Graphics&);
    void paintOverviewStrip (juce::Graphics&);
    void paintStripContent (juce::Graphics&);
    juce::int64 stripSignature (float scale) const;
    void paintPlayHead (juce::Graphics&);
    bool isRightZoomDrag (const TimelineObj*) const;
    bool pressOnObjects (const juce::MouseEvent&);
    void deselectAll();
    void timesChanged(); // objects were moved or resized in time
    double pixelsToSeconds (int dx) const;
    void openMemoDialog (TimelineMemo&);

    // The main player this editor listens to; it outlives the editor (the graph is built
    // before the views and deleted after them).
    juce::ChangeBroadcaster* listenedPlayer = nullptr;

    // The overview strip as last drawn, and what it was drawn from.
    juce::Image stripImage;
    juce::int64 stripImageSignature = 0;

    // The waveform of the window as last drawn, and what it was drawn from.
    juce::Image waveImage;
    juce::int64 waveImageSignature = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveEditor)
};
