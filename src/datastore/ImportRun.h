#pragma once

#include "MediaFolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// One import of audio files under way: what its copies into the media folder share with the
// window that shows its progress, and with the next start should the import never end.
//
// A stop asked for (Cancel, the close button) ends the copy in progress between two of its
// blocks, and the partial file goes with it; a drive that fills ends the import too. Each file
// is committed to the library once it is in, so what was imported before a stop, a full drive
// or a kill stays whole.
//
// The media files that the import is copying and that no committed row names yet are listed in a
// journal in the media folder, on the disk before each copy starts. A kill or a power cut in
// between leaves files that the library never names: the next start removes them
// (removeCopiesOfAnUnfinishedImport).
//
// Message thread, except keepCopying and requestStop, which any thread may call.
class ImportRun
{
public:
    ImportRun();
    // The journal goes: every file it listed is named by a committed row by then, or was never
    // copied whole.
    ~ImportRun();

    // The run under way, or null.
    static ImportRun* current();

    void requestStop() { stopRequested = true; }
    bool isStopRequested() const { return stopRequested; }

    // Asked between the blocks of a copy, on the copying thread.
    bool keepCopying();

    // Lists a media file in the journal, on the disk, before it is copied; false when the
    // journal could not be written, and then the file must not be copied.
    bool aboutToCopy (const MediaPlace&);
    // The file was copied whole; its row is not committed yet.
    void copied (const juce::String& sourcePath);
    // The rows of every file copied so far are committed: the journal forgets them.
    void rowsCommitted();

    bool wasCopied (const juce::String& sourcePath) const;

    // The drive of the media folder had no room for the file: the import ends there.
    void noRoomFor (const juce::String& sourcePath);
    // The file that found no room, or empty.
    const juce::String& fileWithoutRoom() const { return withoutRoom; }

    // Whether the import ends before its next file: a stop was asked for or the drive is full.
    bool isOver() const { return isStopRequested() || withoutRoom.isNotEmpty(); }

    // Lets a test end the process in the middle of a copy (on the copying thread) and once a
    // file is copied, before its row is committed (on the message thread).
    std::function<void()> betweenBlocks;
    std::function<void()> afterEachCopy;

    // At start, with the library open: removes what the journal of an import that never ended
    // lists (each file no row names, and every partial copy), then the journal.
    static void removeCopiesOfAnUnfinishedImport();

private:
    static juce::File journalFile();

    std::atomic<bool> stopRequested{false};
    juce::StringArray listed; // media-relative paths, as the rows name them
    juce::StringArray copiedSources;
    juce::String withoutRoom;
    ImportRun* previous = nullptr;
};
