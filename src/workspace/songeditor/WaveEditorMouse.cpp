// Editing a light show on the waveform with the mouse: the trims, the play head and the
// overview window, selecting, moving, copying and resizing objects, the memo dialog, and
// presets dropped from the song editor.
#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/ShowMemoModel.h"
#include "engine/FilePlayerProcessor.h"
#include "workspace/show/TimelineCue.h"
#include "workspace/show/TimelineMemo.h"
#include "workspace/songeditor/MemoDialog.h"
#include "workspace/songeditor/SongEditor.h"
#include "workspace/songeditor/TimelineDrag.h"
#include "workspace/songeditor/WaveEditor.h"

namespace
{
// The band is open at both ends. With position 100 and distance 6, x counts as near from 95 to
// 105, which is 11 pixels.
bool within (int x, int position, int distance)
{
    return position - distance < x && x < position + distance;
}

// Only drags whose description string equals the presets list's own are handled; every other drag
// is ignored by all four drop handlers.
bool isPresetDrag (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString() == PresetsList::dragDescription;
}
} // namespace

// Converts a pixel distance to seconds at the current zoom, using the component width and the
// window's view length. The overview strip shows the whole file, so the window-move drag uses its
// own scaling instead.
double WaveEditor::pixelsToSeconds (int dx) const
{
    return TimelineDrag::pixelsToSeconds (dx, getWidth(), window.viewLength);
}

void WaveEditor::timesChanged()
{
    // The engine fires what is on the screen, also before the drag is saved.
    engine.objectsChanged();
    // The layout is redone so that the pixel positions used by the hit tests and by paint follow
    // the new times.
    layoutObjects();
}

// Clears both each object's flag and the selection array. The drags iterate over the array, while
// paint and applyPresetToSelection read the flags.
void WaveEditor::deselectAll()
{
    for (auto* object : objects)
        object->setSelected (false);
    selection.clear();
}

// The tests run in the same order as in mouseDown: the overview strip, the trims, the play head,
// then the objects. That way the cursor shows what a press at that point would start. When nothing
// matches, the cursor falls back to the normal one.
void WaveEditor::mouseMove (const juce::MouseEvent& event)
{
    using Cursor = juce::MouseCursor;
    auto cursor = Cursor::NormalCursor;
    const int x = event.x;
    const int y = event.y;

    // Returns true at the first object for which the given test holds.
    const auto anyObject = [this] (auto&& test)
    {
        for (auto* object : objects)
            if (test (*object))
                return true;
        return false;
    };

    // Below waveHeight is the overview strip. Its 10-pixel edge bands are tested before its
    // interior, so a press near an edge resizes the window rather than moving it.
    if (y > waveHeight)
    {
        if (within (x, overviewX, 10))
            cursor = Cursor::LeftEdgeResizeCursor;
        else if (within (x, overviewX + overviewWidth, 10))
            cursor = Cursor::RightEdgeResizeCursor;
        else if (overviewX < x && x < overviewX + overviewWidth)
            cursor = Cursor::DraggingHandCursor;
    }
    else if (!readOnly && (within (x, trimStartX, 6) || within (x, trimEndX, 6)))
        cursor = Cursor::LeftRightResizeCursor;
    else if (within (x, playHeadX, 6))
        cursor = Cursor::DraggingHandCursor;
    else if (!readOnly)
    {
        // Fade lines and span edges both give the resize cursor. They are tested before the
        // bodies, so an edge lying inside a box wins over the box.
        if (anyObject ([=] (TimelineObj& o) { return o.hitTestStartLine (x, y) || o.hitTestEndLine (x, y); }) ||
            anyObject ([=] (TimelineObj& o) { return o.hitTestSpanStart (x, y) || o.hitTestSpanEnd (x, y); }))
            cursor = Cursor::LeftRightResizeCursor;
        else if (anyObject ([=] (TimelineObj& o) { return o.hitTestBody (x, y); }))
            cursor = Cursor::DraggingHandCursor;
    }
    setMouseCursor (cursor);
}

// Tries fade-in lines, then span edges (selected objects first), then bodies, then the parts of
// fade-out lines outside any box. Whatever matches sets mouseMode, dragObject, dragRefTime and
// dragStartX. False means nothing was hit, and mouseDown then starts a lasso.
bool WaveEditor::pressOnObjects (const juce::MouseEvent& event)
{
    const int x = event.x;
    const int y = event.y;

    // dragRefTime is the absolute time of the grabbed handle. A cue at 10 s with a fade-in of 2 s
    // gives 12 s.
    const auto grabFade = [&] (TimelineObj* object, bool fadeOut)
    {
        mouseMode = fadeOut ? fadeOutMode : fadeInMode;
        dragObject = object;
        dragRefTime = object->time + (fadeOut ? object->fadeOutTime : object->fadeInTime);
        dragStartX = x;
        return true;
    };

    // Where a short cue's two handles overlap, the fade-out wins.
    for (auto* object : objects)
        if (object->hitTestStartLine (x, y))
            return grabFade (object, object->hitTestEndLine (x, y));

    // One pass for one edge kind, optionally restricted to selected objects.
    const auto grabEdge = [&] (int mode, bool selectedOnly)
    {
        for (auto* object : objects)
        {
            if (selectedOnly && !object->selected)
                continue;
            const bool hit = mode == startEdgeMode ? object->hitTestSpanStart (x, y) : object->hitTestSpanEnd (x, y);
            if (!hit)
                continue;
            mouseMode = mode;
            dragObject = object;
            dragStartX = x;
            // A start-edge drag changes both time and length, so both are recorded and the
            // selection becomes this object alone. An end-edge drag records only the absolute end:
            // time 5 s with length 3 s gives 8 s.
            if (mode == startEdgeMode)
            {
                selection.clear();
                selection.add (object);
                dragRefTime = object->time;
                dragRefLength = object->length;
            }
            else
            {
                dragRefTime = object->time + object->length;
            }
            return true;
        }
        return false;
    };
    // This call order makes a selected object's start edge beat an unselected one's, and any start
    // edge beat any end edge.
    if (grabEdge (startEdgeMode, true) || grabEdge (startEdgeMode, false) || grabEdge (endEdgeMode, true) ||
        grabEdge (endEdgeMode, false))
        return true;

    for (auto* object : objects)
        if (object->hitTestBody (x, y))
        {
            // Pressing an unselected object without Shift drops the old selection. Pressing an
            // already selected one keeps the whole group, so the group drags together.
            if (!object->selected && !event.mods.isShiftDown())
                deselectAll();
            if (event.mods.isCtrlDown())
            {
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
                mouseMode = copyMode;
            }
            else
            {
                mouseMode = moveMode;
            }
            // Opening the undoable action, and making any copies, waits for the first real drag
            // step in mouseDrag. A click without movement therefore leaves neither behind.
            firstDragStep = true;
            if (!object->selected)
            {
                selection.add (object);
                object->setSelected (true);
            }
            // The dragged ones move relative to where they were when the drag began.
            for (auto* selected : selection)
                selected->dragOriginTime = selected->time;
            // dragRefTime also centres the right-button zoom in mouseDown.
            dragObject = object;
            dragRefTime = object->time;
            dragRefLength = object->length;
            dragStartX = x;
            return true;
        }

    // A fade-out handle reaches out of its cue's box, over its neighbours: what is pressed
    // inside a box belongs to that box, and the rest of the handle to its fade.
    for (auto* object : objects)
        if (object->hitTestEndLine (x, y))
            return grabFade (object, true);

    return false;
}

void WaveEditor::mouseDown (const juce::MouseEvent& event)
{
    // Both values are reset on every press; mouseUp relies on them to decide what to save.
    mouseMode = noMouseMode;
    dragged = false;
    const int x = event.x;

    if (event.y > waveHeight)
    {
        if (within (x, overviewX, 10))
            mouseMode = windowLeftEdgeMode;
        else if (within (x, overviewX + overviewWidth, 10))
            mouseMode = windowRightEdgeMode;
        else if (overviewX < x && x < overviewX + overviewWidth)
        {
            mouseMode = windowMoveMode;
            dragRefTime = window.viewStart;
            dragStartX = x;
        }
        // Overview presses return before the clamp and repaint below; nothing is drawn differently
        // until the drag moves.
        return;
    }

    if (!readOnly && within (x, trimStartX, 6))
    {
        mouseMode = trimStartMode;
        dragRefTime = window.trimStart;
        // Deltas are measured from the trim line itself rather than from the press point, so the
        // line jumps under the pointer on the first drag step.
        dragStartX = trimStartX;
        return;
    }
    if (!readOnly && within (x, trimEndX, 6))
    {
        mouseMode = trimEndMode;
        // trimEnd is held as a distance from the file end, so here it is turned into an absolute
        // time. With a 200 s file and trimEnd 10 s, the result is 190 s.
        dragRefTime = window.fileLength - window.trimEnd;
        dragStartX = trimEndX;
        return;
    }
    // The play head can be scrubbed in read-only mode too. playPosition counts seconds from the
    // trim start.
    if (within (x, playHeadX, 6))
    {
        mouseMode = scrubMode;
        dragRefTime = playPosition;
        dragStartX = playHeadX;
        return;
    }
    if (readOnly)
        return;

    if (pressOnObjects (event))
    {
        // A right-button press narrows the view to 2 s around the grabbed time: dragRefTime 30 s
        // gives a view of 29–31 s. This allows fine adjustment, and mouseUp restores the saved
        // view.
        if (event.mods.isRightButtonDown())
        {
            savedViewStart = window.viewStart;
            savedViewEnd = window.viewEnd;
            savedViewLength = window.viewLength;
            window.viewStart = dragRefTime - 1.0;
            window.viewEnd = dragRefTime + 1.0;
            window.viewLength = 2.0;
            rightZoomActive = true;
        }
    }
    else
    {
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
        mouseMode = lassoMode;
        lassoX = x;
        lassoY = event.y;
        lassoWidth = lassoHeight = 0;
        // With Shift held, the lasso adds to the existing selection.
        if (!event.mods.isShiftDown())
            deselectAll();
    }

    // clampToTrims has an effect only in set-player mode.
    clampToTrims();
    repaint();
}

void WaveEditor::mouseDrag (const juce::MouseEvent& event)
{
    // A step with no horizontal distance from the press point is skipped. For a plain click,
    // dragged therefore stays false and mouseUp saves nothing.
    if (event.getDistanceFromDragStartX() == 0)
        return;

    dragged = true;
    const int x = event.x;
    const int width = getWidth();
    // The pointer's travel since dragStartX, in seconds at the current zoom. The scrub, trim,
    // object and fade modes use it.
    const double delta = pixelsToSeconds (x - dragStartX);
    const double fileLength = window.fileLength;

    switch (mouseMode)
    {
        case lassoMode:
        {
            // Without Shift, the selection is rebuilt on every step, so objects the rectangle
            // leaves again are dropped. Building the rectangle from two corners lets it be dragged
            // left or up.
            if (!event.mods.isShiftDown())
                deselectAll();
            lassoWidth = x - lassoX;
            lassoHeight = event.y - lassoY;
            const auto rect = juce::Rectangle<int> (juce::Point<int> (lassoX, lassoY),
                                                    juce::Point<int> (lassoX + lassoWidth, lassoY + lassoHeight));
            for (auto* object : objects)
                if (object->overlapsRect (rect.getX(), rect.getY(), rect.getWidth(), rect.getHeight()))
                {
                    object->setSelected (true);
                    if (!selection.contains (object))
                        selection.add (object);
                    object->dragOriginTime = object->time;
                }
            break;
        }

        case scrubMode:
        {
            // scrubTime keeps the unclamped value, while the position sent to the players is held
            // within 0 to fileLength. In an editable editor the players are started so that the
            // audio follows the drag; mouseUp stops them.
            const double t = dragRefTime + delta;
            scrubTime = t;
            playPosition = juce::jlimit (0.0, fileLength, t);
            FilePlayerProcessor::setPositionOfBoth (playPosition);
            if (!readOnly)
                FilePlayerProcessor::startBoth (0.0);
            break;
        }

        case trimStartMode:
            scrubTime = dragRefTime + delta;
            window.trimStart = juce::jlimit (0.0, fileLength, scrubTime);
            break;

        // The trim end is kept as a distance from the file end. With a 200 s file and the pointer
        // at 185 s, trimEnd becomes 15 s.
        case trimEndMode:
            scrubTime = dragRefTime + delta;
            window.trimEnd = juce::jlimit (0.0, fileLength, fileLength - scrubTime);
            break;

        case windowLeftEdgeMode:
        case windowRightEdgeMode:
        {
            // The pointer's fraction of the width maps onto the whole file, or onto the trimmed
            // range in set-player mode. With width 1000, x 250 and a 200 s file, t is 50 s. With
            // trims of 20 s at each end, t is 20 + 0.25 × 160 = 60 s. The two edges stay at least
            // 1 s apart and inside the file.
            const double f = width > 0 ? (double)x / width : 0.0;
            const double t = window.setPlayerMode
                                 ? window.trimStart + f * (fileLength - window.trimStart - window.trimEnd)
                                 : f * fileLength;
            if (mouseMode == windowLeftEdgeMode)
                window.viewStart = t < 0.0 ? 0.0 : juce::jmin (t, window.viewEnd - 1.0);
            else
                window.viewEnd = t > fileLength ? fileLength : juce::jmax (t, window.viewStart + 1.0);
            window.viewLength = window.viewEnd - window.viewStart;
            layoutObjects();
            break;
        }

        case windowMoveMode:
        {
            // The whole file spans the strip's width. With width 1000 and a 200 s file, 50 px
            // moves the window by 10 s. The start is then clamped so that the window keeps its
            // length inside the file.
            double s = dragRefTime + (width > 0 ? (double)(x - dragStartX) / width * fileLength : 0.0);
            if (s < 0.0)
                s = 0.0;
            else if (s + window.viewLength > fileLength)
                s = fileLength - window.viewLength;
            window.viewStart = s;
            window.viewEnd = s + window.viewLength;
            break;
        }

        case moveMode:
            if (firstDragStep)
            {
                KeDatabase::getInstance()->beginUndoableAction ("Cue Move");
                firstDragStep = false;
            }
            // Each object is placed from its dragOriginTime rather than from its current time, so
            // successive steps do not add up.
            for (auto* object : selection)
                object->time = TimelineDrag::moveTime (object->dragOriginTime, delta, window.trimStart, fileLength);
            timesChanged();
            break;

        case copyMode:
            if (firstDragStep)
            {
                KeDatabase::getInstance()->beginUndoableAction ("Object Copy");
                copies.clear();
                firstDragStep = false;
                // Only cues and memos are copied. Each copy gets id 0 and isNewCopy, so it is
                // saved as a new row. The originals are deselected while the copies, held in both
                // `objects` and `copies`, take the flag.
                for (auto* object : selection)
                {
                    std::unique_ptr<TimelineObj> copy;
                    if (auto* cue = dynamic_cast<TimelineCue*> (object))
                    {
                        auto c =
                            std::make_unique<TimelineCue> (cue->lightShowId, 0, cue->bankName, cue->presetName,
                                                           cue->time, cue->length, cue->fadeInTime, cue->fadeOutTime);
                        c->copyFrom (*cue);
                        c->fadeInWidth = cue->fadeInWidth;
                        c->fadeOutWidth = cue->fadeOutWidth;
                        c->row = cue->row;
                        copy = std::move (c);
                    }
                    else if (auto* memo = dynamic_cast<TimelineMemo*> (object))
                    {
                        auto m = std::make_unique<TimelineMemo> (memo->lightShowId, 0, memo->shortName, memo->memoText,
                                                                 memo->countIn, memo->startChunkId, memo->endChunkId,
                                                                 memo->time, memo->length);
                        m->copyFrom (*memo);
                        m->boxY = memo->boxY;
                        copy = std::move (m);
                    }
                    if (copy == nullptr)
                        continue;
                    copy->id = 0;
                    copy->isNewCopy = true;
                    copy->selected = true;
                    object->setSelected (false);
                    copies.add (copy.get());
                    objects.add (copy.release());
                }
            }
            // Only the copies move; the originals stay where they were.
            for (auto* copy : copies)
                copy->time = TimelineDrag::copyTime (copy->dragOriginTime, delta, fileLength);
            timesChanged();
            break;

        case startEdgeMode:
            if (dragObject != nullptr)
            {
                // The new time and length come from the values recorded at the press, not from the
                // current ones.
                const auto span = TimelineDrag::dragStartEdge (dragRefTime, dragRefLength, delta);
                dragObject->time = span.time;
                dragObject->length = span.length;
                timesChanged();
            }
            break;

        case endEdgeMode:
            if (dragObject != nullptr)
            {
                // dragRefTime here is the absolute end time recorded at the press.
                dragObject->length = TimelineDrag::dragEndEdge (dragObject->time, dragRefTime, delta, fileLength);
                timesChanged();
            }
            break;

        // A fade drag changes only a fade time, so timesChanged is not called for it.
        case fadeInMode:
            if (dragObject != nullptr)
                dragObject->fadeInTime = TimelineDrag::dragFade (dragRefTime, dragObject->time, delta);
            break;

        case fadeOutMode:
            if (dragObject != nullptr)
                dragObject->fadeOutTime = TimelineDrag::dragFade (dragRefTime, dragObject->time, delta);
            break;

        default:
            break;
    }

    clampToTrims();
    repaint();
}

void WaveEditor::mouseUp (const juce::MouseEvent&)
{
    // Each mode saves its own result once the button is released.
    switch (mouseMode)
    {
        case scrubMode:
            FilePlayerProcessor::setPositionOfBoth (playPosition);
            FilePlayerProcessor::stopBoth (0.0);
            break;

        case trimStartMode:
        case trimEndMode:
            // The trim value is stored as a float in the light show's record. For a trim-end drag,
            // the current trim start is passed to retrimPlayers, so the players' count does not
            // move.
            LightShowModel (lightShowId)
                .setFloat (mouseMode == trimStartMode ? "TrimStart" : "TrimEnd",
                           (float)(mouseMode == trimStartMode ? window.trimStart : window.trimEnd));
            // The trim start was dragged from dragRefTime.
            retrimPlayers (mouseMode == trimStartMode ? dragRefTime : window.trimStart);
            break;

        case moveMode:
            // The undoable action was only opened by a real drag step, so it is closed only when
            // one happened. refreshFromDb then rebuilds the objects from the database.
            if (dragged)
            {
                for (auto* object : selection)
                    object->saveToDatabase();
                KeDatabase::getInstance()->endUndoableAction();
                refreshFromDb (false);
            }
            break;

        case copyMode:
            if (dragged)
            {
                for (auto* copy : copies)
                    copy->saveToDatabase();
                KeDatabase::getInstance()->endUndoableAction();
                // The rebuild selects the new rows by their ids.
                selection = copies;
                for (auto* object : objects)
                    object->selected = copies.contains (object);
                copies.clear();
                refreshFromDb (false);
            }
            break;

        case startEdgeMode:
        case endEdgeMode:
        case fadeInMode:
        case fadeOutMode:
            // Edge and fade drags save only the one object, and do so outside any undoable action.
            if (dragged && dragObject != nullptr)
            {
                dragObject->saveToDatabase();
                refreshFromDb (false);
            }
            break;

        default:
            break;
    }

    // The right-button zoom is undone whatever mode the drag used.
    if (rightZoomActive)
    {
        window.viewStart = savedViewStart;
        window.viewEnd = savedViewEnd;
        window.viewLength = savedViewLength;
        rightZoomActive = false;
        layoutObjects();
    }
    mouseMode = noMouseMode;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    clampToTrims();
    repaint();
}

void WaveEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    TimelineMemo* target = nullptr;
    // The first hit object that is a memo is taken; hits on cues are passed over.
    for (auto* object : objects)
        if (object->hitTestBody (event.x, event.y))
            if ((target = dynamic_cast<TimelineMemo*> (object)) != nullptr)
                break;

    if (target == nullptr)
    {
        // A double-click on empty space moves both players, even in read-only mode. With width
        // 1000, x 500, a view of 40–60 s and trimStart 5 s, the result is 0.5 × 20 + 40 − 5 = 45
        // s.
        const double t = (getWidth() > 0 ? (double)event.x / getWidth() : 0.0) * window.viewLength + window.viewStart -
                         window.trimStart;
        playPosition = juce::jlimit (0.0, window.fileLength, t);
        FilePlayerProcessor::setPositionOfBoth (playPosition);
        repaint();
        return;
    }
    if (!readOnly)
        openMemoDialog (*target);
}

void WaveEditor::openMemoDialog (TimelineMemo& target)
{
    // The fields and the id are copied out before the dialog runs. Afterwards only memoId and
    // these copies are used, because `target` may have been rebuilt meanwhile.
    MemoFields memo{target.shortName, target.memoText, target.countIn, target.startChunkId, target.endChunkId};
    const int memoId = target.id;
    // The dialog's loop goes on ticking and repainting; the memo itself may be rebuilt.
    if (!runMemoDialog ("Edit the memo:", memo, true))
        return;

    auto* db = KeDatabase::getInstance();
    // All field writes form one undoable action. A chunk id of -1 is written as NULL.
    db->beginUndoableAction ("Edit Memo");
    ShowMemoModel record (memoId);
    record.setString ("ShortName", memo.shortName);
    record.setString ("Memo", memo.memoText);
    record.setInt ("CountIn", memo.countIn);
    for (auto [field, chunkId] : {std::pair<const char*, int> ("StartMidiEventID", memo.startChunkId),
                                  std::pair<const char*, int> ("EndMidiEventID", memo.endChunkId)})
    {
        if (chunkId == -1)
            record.setNull (field);
        else
            record.setInt (field, chunkId);
    }
    db->endUndoableAction();
    refreshFromDb (false);
}

bool WaveEditor::isInterestedInDragSource (const SourceDetails& details)
{
    if (!isPresetDrag (details))
        return false;
    // The drop marker is shown as soon as a preset drag is offered; itemDragMove then places or
    // hides it.
    dropMarkerVisible = true;
    repaint();
    return true;
}

void WaveEditor::itemDragMove (const SourceDetails& details)
{
    if (!isPresetDrag (details))
        return;
    const auto p = details.localPosition;
    bool hit = false;
    for (auto* object : objects)
    {
        // The flags become exactly the objects under the pointer. applyPresetToSelection reads
        // these flags, not the selection array, so a drop goes to what the pointer is over.
        object->selected = object->hitTestBody (p.x, p.y);
        hit = hit || object->selected;
    }
    dropMarkerVisible = !hit;
    if (!hit)
        dropMarkerX = p.x;
    repaint();
}

void WaveEditor::itemDragExit (const SourceDetails& details)
{
    if (!isPresetDrag (details))
        return;
    dropMarkerVisible = false;
    repaint();
}

void WaveEditor::itemDropped (const SourceDetails& details)
{
    if (!isPresetDrag (details))
        return;
    dropMarkerVisible = false;
    repaint();

    const auto p = details.localPosition;
    for (auto* object : objects)
        if (object->hitTestBody (p.x, p.y))
        {
            juce::String bank, preset;
            bool hasOff = false;
            // The preset comes from the song editor's current selection, not from the drag
            // description. Without a bank and a preset, the drop does nothing.
            SongEditor::getSelectedBankAndPreset (bank, preset, hasOff);
            if (bank.isNotEmpty() && preset.isNotEmpty())
                applyPresetToSelection (bank, preset, hasOff);
            return;
        }
    addCueAt (p.x);
}

void WaveEditor::addCueAt (int x)
{
    dropMarkerX = x;
    // Unlike the double-click, this time keeps the trim start in. With width 800, x 200 and a view
    // of 10–50 s, t is 0.25 × 40 + 10 = 20 s.
    const double t = (getWidth() > 0 ? (double)x / getWidth() : 0.0) * window.viewLength + window.viewStart;
    juce::String bank, preset;
    bool hasOff = false;
    SongEditor::getSelectedBankAndPreset (bank, preset, hasOff);
    if (bank.isEmpty() || preset.isEmpty())
        return;
    // A preset with an off state gets a 4 s cue; any other gets a cue of length 0.
    LightShowModel (lightShowId).addCue (bank, preset, (float)t, hasOff ? 4.0f : 0.0f, 0.0f, 0.0f);
    refreshFromDb (false);
}

void WaveEditor::applyPresetToSelection (const juce::String& bank, const juce::String& preset, bool hasOff)
{
    for (auto* object : objects)
    {
        if (!object->selected)
            continue;
        // Every flagged object is re-enabled, but only cues take the preset. A zero-length cue
        // gets 4 s when the preset has an off state.
        object->enabled = true;
        if (auto* cue = dynamic_cast<TimelineCue*> (object))
        {
            if (hasOff && cue->length <= 0.0)
                cue->length = 4.0;
            cue->setBankAndPreset (bank, preset);
        }
    }
    // A cue that got a length now has an end to switch it off.
    engine.objectsChanged();
    repaint();
}
