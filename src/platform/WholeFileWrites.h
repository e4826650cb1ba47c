#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

// Writes that something relies on finding whole on the disk later: each either puts every byte
// it was given on the disk and waits for it there, or reports failure. JUCE's own file copy and
// text writing report success after a short write on a full drive, leaving a truncated file
// that looks like a good one. Any thread.

// Writes all of the bytes to the open file, however the kernel splits the write; false when a
// write fails (a full drive) before the last byte.
bool writeWhole (int fd, const void* bytes, std::size_t count);

// Waits until the file's bytes, or a folder's entries, are on the disk. Only this file is
// waited for, not whatever else the machine has still to write.
bool putOnDisk (const juce::File& fileOrFolder);

// Asked between the blocks of a copy, on the copying thread: false stops the copy there.
using KeepCopying = std::function<bool()>;

// Makes `target` (a new file in place of whatever file or link was there) a copy of every byte
// of `source`, on the disk. False, with no target left behind, when a read, a write or the wait
// fails, when the source does not give exactly the bytes it held when it was opened, or when
// keepGoing stopped it.
bool copyFileWhole (const juce::File& source, const juce::File& target, const KeepCopying& keepGoing = {});

// Makes `target` (a new file in place of whatever file or link was there) hold exactly the
// bytes, on the disk. False, with no target left behind, on any failure.
bool writeFileWhole (const juce::File& target, const void* bytes, std::size_t count);

// Moves `from` over `to` in one step (both on one volume), so that `to` is always either the
// old file or the whole new one. JUCE's move deletes the target first.
bool renameReplacing (const juce::File& from, const juce::File& to);

// The hidden file beside `target` in which its replacement is written.
juce::File partialFileFor (const juce::File& target);

// Puts a complete file, written beside `target` on its volume, in place of `target`: the file
// on the disk first, then renamed over the target, then the folder's new entry on the disk. A
// power cut at any moment leaves the old file or the whole new one. False when a step fails;
// `written` is then deleted unless it already took the target's place.
bool putInPlace (const juce::File& written, const juce::File& target);

// copyFileWhole and writeFileWhole for a target that must never be found cut short or gone:
// the new file is written beside it and put in place (putInPlace). On failure the target is
// left as it was.
bool replaceWithCopyWhole (const juce::File& source, const juce::File& target, const KeepCopying& keepGoing = {});
bool replaceWithBytesWhole (const juce::File& target, const void* bytes, std::size_t count);
