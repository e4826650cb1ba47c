// The Edit menu: copy and paste of cues and memos, select all and the trims, on the light
// show that the song editor has open in the timeline; undo and redo of the library.
#include "MainHostWindow.h"

#include "datastore/KeDatabase.h"
#include "platform/Dialogs.h"
#include "workspace/library/LibraryPanel.h"
#include "workspace/library/LibraryTabs.h"
#include "workspace/library/LightShowList.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/show/TimelineObj.h"
#include "workspace/songeditor/Timeline.h"
#include "workspace/songeditor/WaveEditor.h"

namespace
{
void showInfo (const juce::String& title, const juce::String& message)
{
    dialogs().showMessageBox (Dialogs::Icon::info, title, message, "OK", mainWindowInstance);
}

// A copied row may have been deleted (or undone) since it was copied.
bool rowExists (const DbModel& record)
{
    return KeDatabase::getInstance()
        ->execQuery ("SELECT 1 FROM " + record.getTableName() + " WHERE " + record.getIdColumn() + "=?",
                     {SqlValue::integer (record.getId())})
        .hasRow();
}

template <typename Record> std::vector<Record> existingRows (const std::vector<Record>& records)
{
    std::vector<Record> existing;
    for (auto& record : records)
        if (rowExists (record))
            existing.push_back (record);
    return existing;
}

WaveEditor* timelineEditor()
{
    return timelineInstance != nullptr ? timelineInstance->waveEditor : nullptr;
}

// The play head's time in the track, as the show engine and the drawn play head take it.
float playHeadTrackTime (const WaveEditor& editor)
{
    return (float)editor.window.trimStart + (float)editor.playPosition;
}
} // namespace

bool MainHostWindow::isEditingLightShow() const
{
    auto* editor = timelineEditor();
    return editor != nullptr && !editor->readOnly;
}

void MainHostWindow::copyTimelineObjects()
{
    if (!isEditingLightShow())
    {
        showInfo ("Error", "Copy only works when editing a lightshow.");
        return;
    }

    auto cues = Timeline::getSelectedCues();
    auto memos = Timeline::getSelectedMemos();
    if (cues.empty() && memos.empty())
    {
        showInfo ("Copy failed", "No cues/memos are selected");
        return;
    }

    copiedCues = std::move (cues);
    copiedMemos = std::move (memos);
}

void MainHostWindow::pasteTimelineObjects()
{
    if (!isEditingLightShow())
    {
        showInfo ("Error", "Paste only works when editing a lightshow.");
        return;
    }

    if (copiedCues.empty() && copiedMemos.empty())
    {
        showInfo ("Clipboard error", "Nothing to paste!");
        return;
    }

    // A deleted row would read as time 0 and drag every copy late, and would be pasted as a
    // blank object: only the rows still there are pasted.
    const auto cues = existingRows (copiedCues);
    const auto memos = existingRows (copiedMemos);
    if (cues.empty() && memos.empty())
    {
        showInfo ("Clipboard error", "The copied cues and memos have been deleted since they were copied.");
        return;
    }

    // Measured from where the editor shows each copied object: a damaged row's time (below 0,
    // infinite) would otherwise carry every copy out of the track. The copies keep their rows'
    // own times, damaged ones included.
    const double trackLength = timelineEditor()->window.fileLength;
    float earliest = 1.0e10f;
    for (auto& cue : cues)
        earliest = juce::jmin (earliest, (float)startWithinTrack (cue.getFloat ("CueTime"), trackLength));
    for (auto& memo : memos)
        earliest = juce::jmin (earliest, (float)startWithinTrack (memo.getFloat ("MemoTime"), trackLength));

    const float offset = playHeadTrackTime (*timelineEditor()) - earliest;
    const int target = Timeline::getCurrentLightShowId();

    auto* database = KeDatabase::getInstance();
    database->beginUndoableAction ("Clipboard Paste");
    for (auto cue : cues)
        cue.duplicate (target, offset);
    for (auto memo : memos)
        memo.duplicate (target, offset);
    database->endUndoableAction();

    Timeline::refresh();
}

void MainHostWindow::selectAllTimelineObjects()
{
    if (!isEditingLightShow())
    {
        showInfo ("Error", "'Select All' only works when editing a lightshow.");
        return;
    }

    Timeline::selectAll();
}

// The trims are taken at the play head's time in the track. A start at or after the end (or
// an end at or before the start) would leave nothing to play and the players unsettled, so it
// is refused.
void MainHostWindow::setStartTimeFromPlayhead()
{
    if (!isEditingLightShow())
    {
        showInfo ("Error", "Trim commands only work when editing a lightshow.");
        return;
    }

    auto& editor = *timelineEditor();
    const float point = playHeadTrackTime (editor);
    if (point >= (float)(editor.window.fileLength - editor.window.trimEnd))
    {
        showInfo ("Error", "The start time must lie before the end time.");
        return;
    }

    Timeline::setTrimStart (point);
}

void MainHostWindow::setEndTimeFromPlayhead()
{
    if (!isEditingLightShow())
    {
        showInfo ("Error", "Trim commands only work when editing a lightshow.");
        return;
    }

    auto& editor = *timelineEditor();
    const float point = playHeadTrackTime (editor);
    if (point <= (float)editor.window.trimStart)
    {
        showInfo ("Error", "The end time must lie after the start time.");
        return;
    }

    Timeline::setTrimEnd (point);
}

void MainHostWindow::undo()
{
    if (!KeDatabase::getInstance()->undo())
    {
        showInfo ("Nothing to undo!", {});
        return;
    }
    reloadDatabaseViews();
}

void MainHostWindow::redo()
{
    if (!KeDatabase::getInstance()->redo())
    {
        showInfo ("Nothing to redo!", {});
        return;
    }
    reloadDatabaseViews();
}

void MainHostWindow::reloadDatabaseViews()
{
    if (libraryPanelInstance != nullptr)
        libraryPanelInstance->tabs->refreshTrees();
    Timeline::refresh();
    SetPlayer::reloadElements();
    if (lightShowListInstance != nullptr)
        lightShowListInstance->reloadLightShows ({});
}
