#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class AudioFileModel;
class ImportRun;

// How audio files become tracks of the library. Message thread only: the overwrite question
// is a modal box. The files are read and copied off the message thread, which goes on handling
// its messages meanwhile (see runOffMessageThread).

// The click track that belongs beside a source file: its name with " click" before the
// extension ("D:/Gig/Intro.wav" -> "D:/Gig/Intro click.wav", "D:/Gig/Intro" ->
// "D:/Gig/Intro click").
juce::String clickTrackPathOf (const juce::String& sourcePath);

// Asks "Overwrite existing audio track?" about the track; true for "Overwrite".
bool askToOverwriteTrack (const AudioFileModel& track);

// Imports one audio file that a registered format opens, given by its absolute path (either
// separator): asks before overwriting a track at the same place in the media folder, then
// attaches the click file that lies beside it. Runs inside the caller's undoable action.
void importAudioFile (const juce::String& path);

// Imports the files in order as the one undo step "Import Files", skipping files that no
// audio format opens. A file that is the click track of another readable file of the batch
// is left to that file's click-track step, so that it is neither imported twice nor asked
// about; when that file's track could not be imported, it is imported as a track of its own.
// progress hears of each file as it is taken on: how many were done before it, of how many.
//
// Each file is committed once it is in. The import ends early when the run is asked to stop
// (the file being copied is dropped) or when the media folder's drive fills; the files
// imported until then stay, one step for undo, and a full drive is told in one box: which file
// found no room, how many were imported and how many were not.
void importAudioFileBatch (const juce::StringArray& paths, ImportRun& run,
                           const std::function<void (int done, int total, const juce::String& path)>& progress = {});
// The same under a run of its own.
void importAudioFileBatch (const juce::StringArray& paths,
                           const std::function<void (int done, int total, const juce::String& path)>& progress = {});

// The paths of the batch that its click-track steps import (see above).
juce::StringArray clickFilesWithinBatch (const juce::StringArray& readablePaths);
