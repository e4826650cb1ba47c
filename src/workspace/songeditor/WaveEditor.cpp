/*
 * Draws and keeps the timeline of one light show over its track: the waveform, the shaded trims,
 * the show's objects, an overview strip of the whole track and the play head. refreshFromDb
 * rebuilds the object list through the engine, keeps the selection by id, then restarts the engine
 * or hands it a followed show. A 20 ms timer ticks the engine whenever its own clock is stopped or
 * the play head is being scrubbed. paint recomputes the play position from the main player, places
 * the objects and draws in layers. The waveform and the strip are cached in images keyed by a hash
 * of what they depend on, and are redrawn only when that key changes. The window holds the view,
 * trims and file length that painting and mouse handling share.
 */
#include "workspace/songeditor/WaveEditor.h"

#include "engine/FilePlayerProcessor.h"
#include "look/Palette.h"
#include "settings/Settings.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineLayout.h"
#include "workspace/songeditor/StopConfirm.h"

#include <algorithm>
#include <cstring>

namespace
{
const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);
const juce::Colour yellow (0xffffff00);
const juce::Colour red (0xffff0000);
const juce::Colour lightBlue (0xffadd8e6);
// Dash pattern for the play head and the drop marker: 9 pixels drawn, 1 skipped.
const float playHeadDashes[] = {9.0f, 1.0f};
} // namespace

WaveEditor::WaveEditor()
{
    // Thumbnail changes reach changeListenerCallback, so the waveform updates as the file is read.
    overview.getThumbnail().addChangeListener (this);
    // The destructor unregisters from this player only if it is still the main one.
    listenedPlayer = mainFilePlayer;
    if (listenedPlayer != nullptr)
        listenedPlayer->addChangeListener (this);
    // With lightShowId at -1, refreshFromDb only empties the list and tells the engine; the 20 ms
    // timer then starts ticking.
    refreshFromDb (false);
    startTimer (20);
}

WaveEditor::~WaveEditor()
{
    // The timer and clock stop first, so no tick runs while the objects below are cleared.
    stopTimer();
    engine.stopClock();
    overview.getThumbnail().removeChangeListener (this);
    if (listenedPlayer != nullptr && listenedPlayer == mainFilePlayer)
        listenedPlayer->removeChangeListener (this);
    selection.clear();
    objects.clear();
}

void WaveEditor::setAudioFile (const juce::String& path)
{
    const double length = overview.setAudioFile (path);
    // An empty path clears the thumbnail but leaves the window alone; paint then shows the
    // no-track text because the thumbnail has no length.
    if (path.isEmpty())
        return;

    window.openFile (length);
}

void WaveEditor::layoutObjects()
{
    if (window.setPlayerMode)
        return;

    placeObjects (objects, window, getWidth());
    assignCueRows (objects, window, getWidth());
}

void WaveEditor::clampToTrims()
{
    window.clampToTrims();
}

void WaveEditor::setStopConfirm (bool show, const juce::String& message)
{
    if (!show)
    {
        // The box is removed as a child before it is destroyed; hiding when none is shown does
        // nothing.
        if (stopConfirm != nullptr)
            removeChildComponent (stopConfirm.get());
        stopConfirm.reset();
        return;
    }

    // Only one box at a time: a second request keeps the first box and its message.
    if (stopConfirm != nullptr)
        return;

    stopConfirm = std::make_unique<StopConfirm> (message);
    addAndMakeVisible (*stopConfirm);
    stopConfirm->toFront (false);
    // resized places the new box at the centre of the wave area.
    resized();
}

void WaveEditor::refreshFromDb (bool resetView, bool followed)
{
    // The ticks fire from the engine's own copy of the list, so it may change at any time.
    juce::Array<int> selectedCueIds;
    // Cue ids and other ids are kept apart, so an id restores the selection only on an object of
    // the same kind.
    juce::Array<int> selectedOtherIds;
    for (auto* object : objects)
        if (object->selected)
            (dynamic_cast<TimelineCue*> (object) != nullptr ? selectedCueIds : selectedOtherIds).add (object->id);

    selection.clear();
    // dragObject points into objects, so it is cleared along with the list.
    dragObject = nullptr;
    objects.clear();

    // Without a show, this returns before the view reset, repaint and engine restart.
    if (lightShowId == -1)
    {
        engine.objectsChanged();
        return;
    }

    // loadFromDb refills objects and is told whether the panel is visible. Its report is shown
    // only at the end.
    const auto report = engine.loadFromDb (lightShowId, isVisible());

    // Restores the selection by matching the saved ids against the new objects.
    for (auto* object : objects)
    {
        const bool isCue = dynamic_cast<TimelineCue*> (object) != nullptr;
        if ((isCue ? selectedCueIds : selectedOtherIds).contains (object->id))
        {
            object->selected = true;
            selection.add (object);
        }
    }

    // Example: a 180 s track with trims of 5 and 10 shows 4 s to 171 s, one second beyond each
    // trim; trims of 1 s or less show the whole file.
    if (resetView)
    {
        window.viewStart = 0.0;
        window.viewEnd = window.fileLength;
        if (!window.setPlayerMode)
        {
            if (window.trimStart > 1.0)
                window.viewStart = window.trimStart - 1.0;
            if (window.trimEnd > 1.0)
                window.viewEnd = window.fileLength - window.trimEnd + 1.0;
        }
        window.viewLength = window.viewEnd - window.viewStart;
        window.clampToTrims();
    }

    repaint();
    layoutObjects();
    // A followed show goes to followedLoaded instead of restarting the engine.
    if (followed)
        engine.followedLoaded (lightShowId);
    else
        engine.restart();

    // Last: the boxes run modal loops, whose ticks must find the list complete.
    ShowEngine::showLoadReport (report);
}

bool WaveEditor::switchLightingShow (const juce::String& name)
{
    return ShowEngine::switchLightingShow (name);
}

void WaveEditor::setLightShow (int id)
{
    // Both players go to 0 before the load, so the new show starts at its trim start.
    FilePlayerProcessor::setPositionOfBoth (0.0);
    lightShowId = id;
    refreshFromDb (true);
}

void WaveEditor::showFollowedLightShow (int id)
{
    lightShowId = id;
    refreshFromDb (true, true);
}

void WaveEditor::retrimPlayers (double previousTrimStart)
{
    // The position is read before reloading the players; moved is how far the trim start shifted.
    const double moved = window.trimStart - previousTrimStart;
    const double position = mainFilePlayer != nullptr ? mainFilePlayer->getPosition() : 0.0;

    FilePlayerProcessor::reloadBoth (window.trimStart, window.trimEnd);
    // Runs only with a moved start and a loaded transport. The position shifts back, but never
    // below 0. Example: a start moved from 5 to 7 at position 30 gives 28.
    if (moved != 0.0 && mainFilePlayer != nullptr && mainFilePlayer->hasCurrentTransport())
        FilePlayerProcessor::setPositionOfBoth (std::max (0.0, position - moved));
    // The painted position shifts the same way, even without a transport.
    playPosition = std::max (0.0, playPosition - moved);
    engine.objectsChanged();
}

void WaveEditor::setTempo (float bpm)
{
    engine.setTempo (bpm);
}

void WaveEditor::timerCallback()
{
    // The engine learns on every 20 ms tick whether the play head is being scrubbed.
    const bool scrubbing = mouseMode == scrubMode;
    engine.setScrubbing (scrubbing);

    // With the show's clock running, the firing is its own; dragging the play head stays here.
    if (!engine.isClockRunning() || scrubbing)
        engine.tick (scrubbing, scrubTime);
}

void WaveEditor::resized()
{
    layOutHeights();
}

void WaveEditor::layOutHeights()
{
    // The strip gets 20% of the height, at most 60 px, and the wave gets the rest. Example: 400 px
    // gives 60 and 340; 200 px gives 40 and 160.
    stripHeight = juce::jmin (getHeight() * 20 / 100, 60);
    waveHeight = getHeight() - stripHeight;
    if (stopConfirm != nullptr)
    {
        // The box is half the pane's width and half the wave's height, capped at 400 by 100, and
        // centred over the wave.
        const int w = juce::jmin (getWidth() / 2, 400);
        const int h = juce::jmin (waveHeight / 2, 100);
        stopConfirm->setBounds (getWidth() / 2 - w / 2, waveHeight / 2 - h / 2, w, h);
    }
}

void WaveEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The wheel does nothing until the thumbnail knows a length.
    if (overview.getThumbnail().getTotalLength() <= 0.0)
        return;

    // The horizontal and vertical deltas are added, so either wheel axis works.
    const double delta = (double)wheel.deltaX + (double)wheel.deltaY;
    // The pointer's height picks zoom or scroll. Zoom uses the pointer's x and places the objects
    // again.
    if (TimelineWindow::wheelZooms (event.y, getHeight()))
    {
        window.zoom (event.x, getWidth(), delta);
        layoutObjects();
    }
    else
    {
        window.scroll (delta, overview.getThumbnail().getTotalLength());
    }
    // Both paths end clamped to the trims before the repaint.
    window.clampToTrims();
    repaint();
}

void WaveEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &overview.getThumbnail())
        overview.thumbnailChanged();

    // Whatever the source, the pane repaints when the main player reports an end, a set position,
    // a second tick or a restart by looping.
    const int state = FilePlayerProcessor::getMainState();
    if (state == FilePlayerProcessor::stateEndReached || state == FilePlayerProcessor::statePositionSet ||
        state == FilePlayerProcessor::stateSecondTick || state == FilePlayerProcessor::stateRestartedByLooping)
        repaint();
}

bool WaveEditor::isRightZoomDrag (const TimelineObj* object) const
{
    return rightZoomActive && object == dragObject;
}

void WaveEditor::paint (juce::Graphics& g)
{
    const int width = getWidth();
    g.fillAll (guiShadeDark);

    auto& thumbnail = overview.getThumbnail();
    // Without a thumbnail length or a file length, only the placeholder text is drawn.
    if (thumbnail.getTotalLength() <= 0.0 || window.fileLength <= 0.0)
    {
        g.setColour (textColour);
        g.setFont (arialFont (defaultFontSize));
        g.drawFittedText ("- no track loaded -", 0, 0, width, getHeight(), juce::Justification::centred, 2, 0.0f);
        return;
    }

    // Unless scrubbing, the position is the main player's minus its output latency, so the head
    // lines up with the sound being output.
    if (mouseMode != scrubMode)
    {
        playPosition = ShowEngine::getMainPlayerPosition() - (double)FilePlayerProcessor::getMainOutputLatency();
    }
    // Clamped to 0, because subtracting the latency can go below it at the start.
    playPosition = juce::jmax (0.0, playPosition);

    // The window follows the play head only while the main player plays and following is on.
    if (mainFilePlayer != nullptr && mainFilePlayer->isPlaying() && followPlayback)
        window.follow (playPosition);

    paintWave (g);

    if (!window.setPlayerMode)
        paintTrims (g);

    // playPosition counts from the trim start, so the head's x is taken at trimStart plus it.
    playHeadX = window.timeToX (window.trimStart + playPosition, width);

    // Objects are placed and sized to the current window on every frame, before they are drawn.
    placeObjects (objects, window, width);
    applyRowHeights (objects, waveHeight);
    paintObjects (g);
    paintOverviewStrip (g);
    paintPlayHead (g);

    if (dropMarkerVisible)
    {
        g.setColour (yellow);
        // A dashed line over the wave only, thicker than the play head.
        g.drawDashedLine ({(float)dropMarkerX, 0.0f, (float)dropMarkerX, (float)waveHeight}, playHeadDashes, 2, 4.0f);
    }

    if (mouseMode == lassoMode)
    {
        g.setColour (textColour);
        // The corners in either order: a lasso dragged up or left has a negative size.
        g.drawRect (juce::Rectangle<int> (juce::Point<int> (lassoX, lassoY),
                                          juce::Point<int> (lassoX + lassoWidth, lassoY + lassoHeight)),
                    1);
    }
}

void WaveEditor::paintWave (juce::Graphics& g)
{
    const int width = getWidth();
    auto& thumbnail = overview.getThumbnail();

    // The waveform moves only with the window, the pane and the thumbnail's data, not with
    // the objects drawn over it, so frames of an edit or of a resting play head copy it.
    // Scaled contexts draw it directly: a copied image would be resampled.
    if (width <= 0 || waveHeight <= 0 || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        g.setColour (complementColour);
        thumbnail.drawChannels (g, {0, 0, width, waveHeight}, window.viewStart, window.viewEnd, 1.0f);
        return;
    }

    // The key mixes the bytes of each input by xor and then multiply, so any change in size, view,
    // thumbnail data or colours gives a new key.
    juce::uint64 key = 14695981039346656037ull;
    const auto mix = [&key] (auto value)
    {
        juce::uint64 bits = 0;
        // Only as many bytes as the value has are copied, so an int fills four of the eight bytes
        // and a double all of them.
        std::memcpy (&bits, &value, juce::jmin (sizeof (bits), sizeof (value)));
        key = (key ^ bits) * 1099511628211ull;
    };
    mix (width);
    mix (waveHeight);
    mix (window.viewStart);
    mix (window.viewEnd);
    mix (thumbnail.getHashCode());
    mix (thumbnail.getNumSamplesFinished());
    mix (thumbnail.getTotalLength());
    mix (guiShadeDark.getARGB());
    mix (complementColour.getARGB());
    const auto signature = (juce::int64)key;

    // A null image or a changed key redraws the wave into a new RGB image at the pane's size.
    if (waveImage.isNull() || signature != waveImageSignature)
    {
        waveImage = juce::Image (juce::Image::RGB, width, waveHeight, false);
        juce::Graphics wave (waveImage);
        wave.fillAll (guiShadeDark);
        wave.setColour (complementColour);
        thumbnail.drawChannels (wave, {0, 0, width, waveHeight}, window.viewStart, window.viewEnd, 1.0f);
        waveImageSignature = signature;
    }
    g.setColour (black);
    g.drawImageAt (waveImage, 0, 0);
}

void WaveEditor::paintTrims (juce::Graphics& g)
{
    const int width = getWidth();
    // The start line is kept at 0 or to its right; the end line may fall outside the pane and is
    // clipped below.
    trimStartX = juce::jmax (0, window.timeToX (window.trimStart, width));
    trimEndX = window.timeToX (window.fileLength - window.trimEnd, width);
    // The end shade runs from the end trim line, as wide as the trim in pixels.
    const int endShadeWidth = window.lengthToPixels (window.trimEnd, width);

    if (waveHeight > 0)
    {
        g.setColour (black.withAlpha (0.5f));
        if (trimStartX > 0)
            g.fillRect (0, 0, trimStartX, waveHeight);
        if (endShadeWidth > 0)
            g.fillRect (trimEndX, 0, endShadeWidth, waveHeight);
    }

    juce::Graphics::ScopedSaveState clip (g);
    // Clipped to the wave, so lines and markers at the wave's edges do not spill into the strip.
    g.reduceClipRegion (0, 0, width, waveHeight);
    for (const int x : {trimStartX, trimEndX})
    {
        const auto fx = (float)x;
        g.setColour (white);
        g.drawLine (fx, 0.0f, fx, (float)waveHeight, 1.0f);
        drawCueMarker (g, fx, 0.0f, 5.0f, 0.0f, white, white);
        drawCueMarker (g, fx, (float)waveHeight, 5.0f, 0.0f, white, white);
    }
}

void WaveEditor::paintObjects (juce::Graphics& g)
{
    // Drawn from the last object to the first, so earlier objects in the list end on top.
    for (int i = objects.size(); --i >= 0;)
    {
        auto* object = objects.getUnchecked (i);
        // During a right-button zoom drag, only the dragged object is drawn.
        if (!rightZoomActive || isRightZoomDrag (object))
            object->draw (g, window.viewStart, window.viewEnd, waveHeight, readOnly, window.setPlayerMode);
    }

    // Start and end lines of selected objects are drawn only when editing is allowed and
    // set-player mode is off.
    if (readOnly || window.setPlayerMode)
        return;

    for (auto* object : objects)
        if (object->selected && (!rightZoomActive || isRightZoomDrag (object)))
        {
            object->drawStartLine (g, waveHeight);
            object->drawEndLine (g, waveHeight);
        }
}

juce::int64 WaveEditor::stripSignature (float scale) const
{
    // The same key scheme as paintWave, over everything the strip depends on, including the pixel
    // scale.
    juce::uint64 key = 14695981039346656037ull;
    const auto mix = [&key] (auto value)
    {
        juce::uint64 bits = 0;
        std::memcpy (&bits, &value, juce::jmin (sizeof (bits), sizeof (value)));
        key = (key ^ bits) * 1099511628211ull;
    };

    auto& thumbnail = overview.getThumbnail();
    mix (getWidth());
    mix (stripHeight);
    mix (scale);
    mix (thumbnail.getHashCode());
    mix (thumbnail.getNumSamplesFinished());
    mix (thumbnail.getTotalLength());
    mix (window.fileLength);
    mix (window.overviewStart());
    mix (window.overviewEnd());
    mix (window.setPlayerMode);
    mix (guiShadeDark.getARGB());
    mix (complementColour.getARGB());
    // While objects are dragged their marks stay where the drag began: drawing thousands of
    // marks again at every mouse step would slow the drag itself. The release redraws them.
    const bool dragging = mouseMode == moveMode || mouseMode == copyMode;
    mix (dragging);
    // Object marks join the key only outside set-player mode, where the strip draws none, and
    // outside drags.
    if (!window.setPlayerMode && !dragging)
        for (auto* object : objects)
        {
            mix (object->getObjectType());
            mix (object->time);
            mix (object->length);
            mix (object->enabled);
        }
    return (juce::int64)key;
}

void WaveEditor::paintStripContent (juce::Graphics& g)
{
    const int width = getWidth();
    g.setColour (guiShadeDark);
    g.fillRect (0, waveHeight, width, stripHeight);

    // Channel 0 only, at half alpha, across the range the window gives for the whole overview.
    g.setColour (complementColour.withAlpha ((juce::uint8)128));
    overview.getThumbnail().drawChannel (g, {0, waveHeight, width, stripHeight}, window.overviewStart(),
                                         window.overviewEnd(), 0, 1.0f);

    if (window.setPlayerMode)
        return;

    // Memos get a light blue marker at the middle of the strip. Other objects sit 10 px from the
    // top, or from the bottom if they have a length; they are yellow when enabled and red when
    // not.
    for (auto* object : objects)
    {
        const auto x = (float)window.overviewX (object->time, width);
        if (object->getObjectType() == TimelineObj::memoType)
        {
            drawCueMarker (g, x, (float)(waveHeight + stripHeight / 2), 5.0f, 0.0f, lightBlue, black);
            continue;
        }
        const bool hasLength = object->length > 0.0;
        const auto y = (float)(waveHeight + (hasLength ? stripHeight - 10 : 10));
        // A length far beyond the track (a count-in's beat at a tempo near 0) must not overflow
        // its conversion; the marker draws only what lies in the strip.
        const auto w = hasLength ? (float)(int)std::min (object->length * width / window.fileLength, 1.0e9) : 0.0f;
        drawCueMarker (g, x, y, 5.0f, w, object->enabled ? yellow : red, black);
    }
}

void WaveEditor::paintOverviewStrip (juce::Graphics& g)
{
    const int width = getWidth();

    // The strip shows the whole track whatever the window, so it is drawn again only when
    // the track, its objects or the pane change: with thousands of marks it would otherwise
    // cost most of every frame.
    if (width > 0 && stripHeight > 0)
    {
        // The image is made at the context's physical scale, so it holds one pixel per physical
        // pixel when drawn into the pane's rectangle.
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto signature = stripSignature (scale);
        if (stripImage.isNull() || signature != stripImageSignature)
        {
            stripImage = juce::Image (juce::Image::RGB, juce::roundToInt ((float)width * scale),
                                      juce::roundToInt ((float)stripHeight * scale), false);
            juce::Graphics strip (stripImage);
            // Shifting up by waveHeight lets paintStripContent draw in pane coordinates at the
            // image's top; scaling then fits the larger image.
            strip.addTransform (juce::AffineTransform::translation (0.0f, (float)-waveHeight).scaled (scale));
            paintStripContent (strip);
            stripImageSignature = signature;
        }
        g.drawImage (stripImage, juce::Rectangle<int> (0, waveHeight, width, stripHeight).toFloat());
    }

    // The view's extent on the strip; the parts of the strip to its left and right are darkened.
    overviewX = window.overviewX (window.viewStart, width);
    overviewWidth =
        (int)(window.overviewPosition (window.viewEnd, width) - window.overviewPosition (window.viewStart, width));

    g.setColour (black.withAlpha ((juce::uint8)64));
    if (overviewX > 0 && stripHeight > 0)
        g.fillRect (0, waveHeight, overviewX, stripHeight);
    // Example: width 800 with the view box at 200 and 100 wide leaves 500 px darkened on the
    // right.
    const int rightWidth = width - (overviewX + overviewWidth);
    if (rightWidth > 0 && stripHeight > 0)
        g.fillRect (overviewX + overviewWidth, waveHeight, rightWidth, stripHeight);

    if (overviewWidth > 0 && stripHeight > 0)
    {
        g.setColour (textColour.withAlpha ((juce::uint8)191));
        g.drawRect (overviewX, waveHeight, overviewWidth, stripHeight, 1);
    }
}

void WaveEditor::paintPlayHead (juce::Graphics& g)
{
    const int width = getWidth();
    // The head stands at trimStart plus playPosition in track time, and is drawn on both the wave
    // and the strip.
    const double playTime = window.trimStart + playPosition;
    g.setColour (yellow);

    const auto x = (float)window.timeToPosition (playTime, width);
    g.drawDashedLine ({x, 0.0f, x, (float)waveHeight}, playHeadDashes, 2, 3.0f);

    const auto stripX = (float)window.overviewPosition (playTime, width);
    g.drawDashedLine ({stripX, (float)waveHeight, stripX, (float)(waveHeight + stripHeight)}, playHeadDashes, 2, 2.0f);
}
