/*
 * Builds the temporary library each backup test works in and the helpers that inspect what a
 * backup or restore leaves. The constructor lays out the folders, points PlatformPaths at the
 * program folder, writes a fresh database and opens the program's database instance; the
 * destructor closes it, clears the overrides and deletes the tree. Tracks are inserted through a
 * separate sqlite connection, and archives are read back by running a Python script as a child
 * process and parsing its JSON. Snapshots map relative paths to bytes so a library can be compared
 * before and after, and commands() wires BackupCommands to tasks that run in place on the
 * fixture's fields.
 */
#include "BackupFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LibraryDatabaseCheck.h"
#include "datastore/MediaFolder.h"
#include "platform/PlatformPaths.h"
#include "settings/Settings.h"
#include "shell/backup/BackupArchive.h"
#include "shell/backup/RestoreStaging.h"

#include <cstring>
#include <fstream>
#include <sqlite3.h>

namespace
{
// Lists every entry with its local header's extra fields, since the writer marks ZIP64 there.
const char* const listingScript = R"PY(
import json, struct, sys, zipfile
with open(sys.argv[1], "rb") as raw, zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    entries = []
    for info in archive.infolist():
        raw.seek(info.header_offset)
        header = raw.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        raw.seek(info.header_offset + 30 + name_length)
        extra = raw.read(extra_length)
        zip64, position = False, 0
        while position + 4 <= len(extra):
            tag, size = struct.unpack("<HH", extra[position:position + 4])
            zip64 = zip64 or tag == 1
            position += 4 + size
        entries.append({"name": info.orig_filename, "method": info.compress_type, "size": info.file_size,
                        "zip64": zip64, "utf8": bool(info.flag_bits & 0x800),
                        "date": "%04d-%02d-%02d %02d:%02d:%02d" % info.date_time})
    print(json.dumps({"bad": bad, "entries": entries}))
)PY";

// Recursive, with keys relative to base; a folder is recorded as "<folder>", so an added or
// removed empty folder also changes the snapshot.
void collectFiles (const juce::File& base, const juce::File& folder, Snapshot& into)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        const auto relative = file.getRelativePathFrom (base).toStdString();
        into[relative] = file.isDirectory() ? std::string ("<folder>") : readBytes (file);
    }
}
} // namespace

// Reads the whole file into memory and copies it into a string, embedded zero bytes included.
std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// Paths that differ or are missing from b get a leading space, paths only in b get " +"; for
// example a={x:1,y:2} and b={x:1,y:3,z:4} give " y +z".
std::string differences (const Snapshot& a, const Snapshot& b)
{
    std::string paths;
    for (auto& [path, bytes] : a)
        if (b.count (path) == 0 || b.at (path) != bytes)
            paths += " " + path;
    for (auto& [path, bytes] : b)
        if (a.count (path) == 0)
            paths += " +" + path;
    return paths;
}

std::vector<ListedEntry> listWithPython (const juce::File& archive)
{
    juce::ChildProcess python;
    std::vector<ListedEntry> listed;
    // The script and the archive path are passed as arguments, so the path needs no quoting.
    if (!python.start (juce::StringArray{"python3", "-c", listingScript, archive.getFullPathName()}))
    {
        ADD_FAILURE() << "python3 did not start";
        return listed;
    }

    const auto output = python.readAllProcessOutput();
    const auto parsed = juce::JSON::parse (output);
    if (!parsed.isObject())
    {
        ADD_FAILURE() << "python3 could not list the archive:\n" << output;
        return listed;
    }

    // zipfile's testzip returns None when every CRC matches, which json.dumps writes as null and
    // JSON::parse reads as a void var.
    EXPECT_TRUE (parsed["bad"].isVoid()) << "bad CRC in " << parsed["bad"].toString();

    if (auto* entries = parsed["entries"].getArray())
    {
        for (auto& entry : *entries)
        {
            ListedEntry e;
            e.name = entry["name"].toString().toStdString();
            e.method = (int)entry["method"];
            // Read through int64 so sizes above the range of int survive.
            e.size = (long long)(juce::int64)entry["size"];
            e.zip64 = (bool)entry["zip64"];
            e.utf8 = (bool)entry["utf8"];
            e.dateTime = entry["date"].toString().toStdString();
            listed.push_back (e);
        }
    }

    return listed;
}

BackupFixture::BackupFixture()
{
    root = makeTemporaryFolder ("kestrune-backup");
    programFolder = root.getChildFile ("Program");
    dataFolder = root.getChildFile ("Data");
    media = dataFolder.getChildFile ("Media Files");
    backups = root.getChildFile ("Backups");
    for (auto& folder : {programFolder, media, backups})
        folder.createDirectory();

    // With both overrides on the program folder, libraryPath() resolves to a database inside it.
    PlatformPaths::overrideExecutableFolder (programFolder);
    PlatformPaths::overrideLibraryFolder (programFolder);
    // Kept with a trailing slash.
    mediaFolderPath = media.getFullPathName() + "/";
    dbFile = juce::File (LibraryDatabaseCheck::libraryPath());

    writeFreshLibrary (dbFile);
    EXPECT_TRUE (KeDatabase::getInstance()->open (dbFile.getFullPathName()));
}

BackupFixture::~BackupFixture()
{
    // The database is closed before its folder is deleted.
    KeDatabase::deleteInstance();
    PlatformPaths::clearOverrides();
    root.deleteRecursively();
}

// Written through a connection of the test's own: the program's connection has then written
// nothing, and closing it leaves the file byte for byte as it is.
int BackupFixture::addTrack (const std::string& name, const std::string& path, const char* bytes)
{
    // A connection of the test's own, opened and closed here; SQLITE_TRANSIENT makes sqlite copy
    // the two strings before the bind returns.
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    EXPECT_EQ (sqlite3_open (dbFile.getFullPathName().toRawUTF8(), &db), SQLITE_OK);
    EXPECT_EQ (sqlite3_prepare_v2 (db, "INSERT INTO AudioFiles(Name, Path) VALUES(?, ?)", -1, &insert, nullptr),
               SQLITE_OK);
    sqlite3_bind_text (insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text (insert, 2, path.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ (sqlite3_step (insert), SQLITE_DONE);
    // The new row id, used both as the returned id and to find the track's file path.
    const int id = (int)sqlite3_last_insert_rowid (db);
    sqlite3_finalize (insert);
    sqlite3_close (db);

    if (bytes != nullptr)
    {
        // The path is worked out by AudioFileModel, so the file lands where the program will look
        // for it.
        const juce::File file (AudioFileModel (id).getFullPath());
        // Written in place: JUCE's replaceWithText writes beside the file first, under a name
        // too long for a file whose own name takes the most a name may.
        file.getParentDirectory().createDirectory();
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
        EXPECT_TRUE (out.write (bytes, (std::streamsize)std::strlen (bytes)) && out.flush()) << file.getFullPathName();
    }
    return id;
}

juce::File BackupFixture::writeArchive (const juce::String& fileName,
                                        const std::vector<std::pair<juce::String, std::string>>& entries)
{
    const auto scratch = root.getChildFile ("Scratch");
    juce::StringArray sources, names;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Each entry's bytes go to a scratch file named by its index, for example Scratch/0,
        // Scratch/1.
        const auto source = scratch.getChildFile (juce::String ((int)i));
        scratch.createDirectory();
        source.replaceWithData (entries[i].second.data(), entries[i].second.size());
        source.create(); // replaceWithData makes no file for no bytes
        sources.add (source.getFullPathName());
        names.add (entries[i].first);
    }

    const auto archive = backups.getChildFile (fileName);
    RecordingProgress progress;
    // Calls the writer directly, bypassing the command and its dialogs; the scratch sources are
    // deleted only after it returns.
    EXPECT_TRUE (writeBackupArchive (archive.getFullPathName(), sources, names, progress));
    scratch.deleteRecursively();
    return archive;
}

Snapshot BackupFixture::snapshot() const
{
    Snapshot files;
    collectFiles (root, programFolder, files);
    collectFiles (root, dataFolder, files);
    files.erase (programFolder.getChildFile ("Kestrune.db2").getRelativePathFrom (root).toStdString());
    return files;
}

BackupCommands BackupFixture::commands()
{
    BackupCommands::Environment env;
    // Every callback captures this, so the commands object must not outlive the fixture.
    env.runBackupTask = [this] (const juce::String& destination) { return runBackup (destination, taskProgress); };
    env.runRestoreTask = [this] (const juce::File& archive, RestoreStaging& staging)
    { return staging.stageArchive (archive, taskProgress); };
    env.freeBytesOf = [this] (const juce::File& folder)
    {
        spaceAskedFor.add (folder);
        // Each folder asked about is recorded; the answer is freeBytes, at most the largest int64
        // by default, unless askTheVolumes is set.
        return askTheVolumes ? folder.getBytesFreeOnVolume() : freeBytes;
    };
    env.checkDatabaseVersion = [this] (const juce::String& path)
    { return checkDatabase ? checkDatabase (path) : LibraryDatabaseCheck::checkDatabaseVersion (path, nullptr); };
    env.refreshAll = [this] { ++refreshes; };
    env.beforeRestoreChange = [this]
    {
        if (beforeRestoreChange)
            beforeRestoreChange();
    };
    return BackupCommands (env);
}

// Only the confirmation is answered; replacing an existing file needs a second answer queued by
// the caller for the overwrite question.
juce::File BackupFixture::backUp (const juce::String& fileName)
{
    const auto archive = backups.getChildFile (fileName);
    dialogs.answerOkCancel (true);
    dialogs.answerChooser ({archive});
    commands().backupShows();
    EXPECT_EQ (lastTitle(), "Backup finished") << lastMessage();
    // The dialog log is cleared so later checks see only the dialogs of the next command.
    dialogs.clear();
    return archive;
}

void BackupFixture::restore (const juce::File& backup)
{
    // The yes is for the restore's warning and the chosen file answers its chooser.
    dialogs.answerOkCancel (true);
    dialogs.answerChooser ({backup});
    commands().restoreFromBackup();
}
