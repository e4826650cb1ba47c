#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

class TaskProgress;

// Writing a backup archive: a ZIP file whose entries are all stored (not compressed) with the
// ZIP64 extensions, named in UTF-8, dated with their source file's creation time in UTC.
// Called on the backup task's worker thread.

// The names of the entries a backup holds, and of the files a restore stages and keeps.
namespace BackupNames
{
extern const char* const databaseEntry;      // "KesBackup/Kestrune.db"
extern const char* const mediaEntryPrefix;   // "KesBackup/MediaFiles/"
extern const char* const archiveExtension;   // ".kxq"
extern const char* const oldBackupExtension; // ".qbk"

// The folders inside the media folder in which a restore stages the files it will place and
// sets aside the files it replaces. No media entry may lead into them.
extern const char* const mediaStagingFolder;  // ".kestrune-restore"
extern const char* const replacedMediaFolder; // ".kestrune-replaced"
} // namespace BackupNames

// Opens a source file of the backup for reading; nullptr when it cannot. Tests put streams in
// its place that fail, or whose file shrinks, part-way.
using BackupSourceOpener = std::function<std::unique_ptr<juce::InputStream> (const juce::File&)>;

// Writes the sources, in order, as entries of the given names (parallel lists; a missing name
// is empty) into a new archive at archivePath. The archive is written beside the target and
// takes its place only when complete, so a failure leaves whatever was at archivePath as it
// was. False when anything could not be read or written, and when a source did not give
// exactly the bytes it held when it was opened.
bool writeBackupArchive (const juce::String& archivePath, const juce::StringArray& sourcePaths,
                         const juce::StringArray& entryNames, TaskProgress& task,
                         const BackupSourceOpener& openSource = {});

// Every "\" becomes "/", then every "//" becomes "/" in one pass, so "///" becomes "//".
juce::String normaliseEntryName (const juce::String& name);

// Where a restore puts the media entry with this normalised name, relative to the media folder:
// the text after the exact media prefix, when each of its steps is a plain name and the first
// is none of the restore's own folders. Nothing for any other name.
std::optional<juce::String> mediaPathOfEntry (const juce::String& normalisedName);
