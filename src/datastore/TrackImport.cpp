/*
 * Turns audio files into library tracks and pairs each with the click file named by
 * clickTrackPathOf. importTrackWithClick handles one file: it overwrites after asking, or imports,
 * then imports the click file beside it when one exists. importAudioFileBatch filters the paths to
 * readable ones off the message thread, sets aside those that are click files of other readable
 * batch members, and imports the rest in order inside one undoable action, committing after each
 * file until the run is over. Click files whose track failed are imported on their own afterwards,
 * and a full drive is reported once.
 */
#include "TrackImport.h"

#include "AudioFileModel.h"
#include "ImportRun.h"
#include "KeDatabase.h"
#include "MediaFolder.h"
#include "platform/Dialogs.h"
#include "platform/OffMessageThread.h"

namespace
{
juce::String withSlashes (const juce::String& path)
{
    // Paths given with either separator compare equal afterwards.
    return path.replaceCharacter ('\\', '/');
}
} // namespace

juce::String clickTrackPathOf (const juce::String& sourcePath)
{
    const auto path = withSlashes (sourcePath);
    const int separator = path.lastIndexOfChar ('/');
    const int dot = path.lastIndexOfChar ('.');

    // The dot counts as an extension only after the last separator: "D:/My.Gig/Intro" gets "
    // click" appended rather than inserted into the folder name.
    if (dot > separator)
        return path.substring (0, dot) + " click" + path.substring (dot);

    return path + " click";
}

juce::StringArray clickFilesWithinBatch (const juce::StringArray& readablePaths)
{
    juce::StringArray normalised;
    // Normalised so that a click file listed with backslashes is still found for its track.
    for (auto& path : readablePaths)
        normalised.add (withSlashes (path));

    juce::StringArray clickFiles;
    for (auto& path : normalised)
    {
        const auto click = clickTrackPathOf (path);
        // Only click files that are themselves in the batch are collected, and one entry is kept
        // even when a path was listed twice.
        if (normalised.contains (click))
            clickFiles.addIfNotAlreadyThere (click);
    }

    return clickFiles;
}

bool askToOverwriteTrack (const AudioFileModel& track)
{
    return dialogs().showOkCancelBox (
        Dialogs::Icon::warning, "Overwrite existing audio track?",
        "'" + track.getString ("Path") +
            "' is already in your track library. Do you want to overwrite it?\n\n(You will need to edit the "
            "lightshows if the track's timing has changed)",
        "Overwrite", "Cancel", nullptr);
}

namespace
{
// importAudioFile, telling whether the file's track is in the library afterwards (imported,
// overwritten or kept), which is when its click-track step has run.
bool importTrackWithClick (const juce::String& path)
{
    AudioFileModel track;

    // An existing track is replaced only after confirmation; on Cancel it stays bound and still
    // counts as present.
    if (track.findByPath (path))
    {
        if (askToOverwriteTrack (track))
            track.overwriteFile (path);
    }
    else
    {
        track.importFile (path);
    }

    // A backing track that was not imported gets no click track (the click file would
    // otherwise become a track of its own).
    if (track.getId() <= 0)
        return false;

    const auto clickPath = clickTrackPathOf (path);
    // Resolved against the working directory like the batch's readability check; no file there
    // means no click track.
    if (juce::File::getCurrentWorkingDirectory().getChildFile (clickPath).existsAsFile())
        AudioFileModel().importClickTrack (track.getId(), clickPath);

    return true;
}
} // namespace

void importAudioFile (const juce::String& path)
{
    // The result is dropped: a single import has no second pass for its click file.
    importTrackWithClick (path);
}

void importAudioFileBatch (const juce::StringArray& paths,
                           const std::function<void (int done, int total, const juce::String& path)>& progress)
{
    ImportRun run;
    importAudioFileBatch (paths, run, progress);
}

void importAudioFileBatch (const juce::StringArray& paths, ImportRun& run,
                           const std::function<void (int done, int total, const juce::String& path)>& progress)
{
    juce::StringArray readable;
    // The readability checks run off the message thread; readable keeps the caller's order and
    // spelling of each path.
    runOffMessageThread (
        [&]
        {
            for (auto& path : paths)
                if (canReadAudioFile (juce::File::getCurrentWorkingDirectory().getChildFile (withSlashes (path))))
                    readable.add (path);
        });

    // Built from readable paths only, so a click file whose track cannot be read is imported as a
    // track of its own.
    const auto clickFiles = clickFilesWithinBatch (readable);
    auto* db = KeDatabase::getInstance();

    db->beginUndoableAction ("Import Files");

    // Each file is committed once it is in: a stop, a full drive or a kill keeps it.
    auto importEach = [&] (const juce::StringArray& files, auto&& importOne)
    {
        // run.isOver() is checked before each file, so a stop leaves later files untouched, in the
        // second list as well, since both use the same run.
        for (int i = 0; i < files.size() && !run.isOver(); ++i)
        {
            importOne (i, files[i]);
            db->commitUndoableActionSoFar();
            // The run counts each committed file before the next starts.
            run.rowsCommitted();
        }
    };

    // A click file whose backing track could not be imported is imported as a track of its
    // own, as it would be without that file in the batch.
    juce::StringArray clickFilesWithoutTrack;
    importEach (readable,
                [&] (int i, const juce::String& path)
                {
                    // done is the count before this file: three files give 0, 1, 2, each with
                    // total 3.
                    if (progress)
                        progress (i, readable.size(), path);
                    // Click files of the batch are skipped here; a track that could not be
                    // imported passes its click file, if the batch holds it, to the second list.
                    if (!clickFiles.contains (withSlashes (path)) && !importTrackWithClick (path))
                        if (const auto click = clickTrackPathOf (path); clickFiles.contains (click))
                            clickFilesWithoutTrack.add (click);
                });
    // Each such click file goes through importAudioFile, which also looks for a click file of its
    // own.
    importEach (clickFilesWithoutTrack, [] (int, const juce::String& click) { importAudioFile (click); });

    // One end for both lists, so a single undo removes everything the batch imported.
    db->endUndoableAction();

    // The box appears only when the run names a file that found no room.
    if (run.fileWithoutRoom().isNotEmpty())
    {
        int imported = 0;
        // Counts the readable files the run copied: 10 readable and 7 copied reports 7 of the 10
        // imported and 3 not.
        for (auto& path : readable)
            imported += run.wasCopied (path) ? 1 : 0;

        dialogs().showMessageBox (Dialogs::Icon::warning, "Drive full",
                                  "'" + run.fileWithoutRoom() +
                                      "' could not be copied into the Kestrune Setlist media folder: the drive is "
                                      "full.\n\n" +
                                      juce::String (imported) + " of the " + juce::String (readable.size()) +
                                      " files were imported; " + juce::String (readable.size() - imported) +
                                      " were not. Make room on the drive, then import those again.",
                                  "OK", nullptr);
    }
}
