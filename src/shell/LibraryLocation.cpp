#include "LibraryLocation.h"

#include "backup/BackupCommands.h"
#include "datastore/MediaFolder.h"
#include "platform/Dialogs.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessExit.h"
#include "platform/WholeFileWrites.h"
#include "settings/Settings.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const databaseName = "Kestrune.db";

// The upgrade's copy of the file as it was, and the copy a restore keeps of the library it
// replaces: both belong with the library.
const char* const companionNames[] = {"Kestrune.db.backup", "Kestrune.db2"};

// The former library already told about, so that the box comes once.
const char* const formerLibraryNotedKey = "formerLibraryNoted";

void tell (const juce::String& title, const juce::String& message, juce::Component* parent)
{
    dialogs().showMessageBox (Dialogs::Icon::info, title, message, "OK", parent);
}

// Two names of one file or folder, through a link anywhere on the way to either.
bool isSamePlace (const juce::File& a, const juce::File& b)
{
    struct stat first, second;
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 &&
           ::stat (b.getFullPathName().toRawUTF8(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

uid_t ownerOf (const juce::File& file)
{
    struct stat status;
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? status.st_uid : geteuid();
}

juce::String userName (uid_t user)
{
    if (const auto* entry = ::getpwuid (user); entry != nullptr && entry->pw_name != nullptr)
        return "the user " + juce::String::fromUTF8 (entry->pw_name);
    return "the user with id " + juce::String ((juce::int64)user);
}

// The first column of each row; nothing when the statement fails.
std::optional<juce::StringArray> firstColumn (sqlite3* db, const juce::String& sql)
{
    juce::StringArray values;
    const auto collect = [] (void* into, int, char** row, char**)
    {
        static_cast<juce::StringArray*> (into)->add (juce::String::fromUTF8 (row[0] != nullptr ? row[0] : ""));
        return 0;
    };
    if (sqlite3_exec (db, sql.toRawUTF8(), collect, &values, nullptr) != SQLITE_OK)
        return std::nullopt;
    return values;
}

// Whether the library holds anything of the user's: a row in any table but the schema's
// version, the undo logs and SQLite's own. One that cannot be read is taken to: it is never
// given up for another.
bool holdsUsersWork (const juce::File& database)
{
    sqlite3* db = nullptr;
    bool holds = true;
    if (sqlite3_open_v2 (database.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        if (const auto tables = firstColumn (db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                                 "IN ('UndoStack', 'RedoStack') AND substr (name, 1, 7) <> 'sqlite_'"))
        {
            holds = false;
            for (auto& table : *tables)
            {
                const auto found =
                    firstColumn (db, "SELECT 1 FROM \"" + table.replace ("\"", "\"\"") + "\"" +
                                         (table == "Things" ? " WHERE Name <> 'SchemaVersion'" : "") + " LIMIT 1");
                holds = holds || !found || !found->isEmpty();
            }
        }
    }
    sqlite3_close (db);
    return holds;
}

// An earlier version killed in a transaction (the compaction at every quit included) leaves it
// in the journal beside the file, and the file alone is damaged. Reading the library through
// SQLite rolls the transaction back. False when it cannot be, and the journal must stay with
// its library.
bool rollBackInPlace (const juce::File& database)
{
    if (!database.getSiblingFile (database.getFileName() + "-journal").exists())
        return true;

    sqlite3* db = nullptr;
    const bool read =
        sqlite3_open_v2 (database.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        firstColumn (db, "SELECT count(*) FROM sqlite_master").has_value();
    sqlite3_close (db);
    return read;
}

// Why no library can be written into the folder, for the box that names it.
juce::String whyUnusable (const juce::File& folder, juce::int64 bytesNeeded)
{
    auto existing = folder;
    while (!existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    if (!existing.isDirectory())
        return existing.getFullPathName() + " is a file, not a folder";
    if (::access (existing.getFullPathName().toRawUTF8(), W_OK) != 0)
        return existing.getFullPathName() + " may not be written";
    if (existing.getBytesFreeOnVolume() < bytesNeeded)
        return "the drive is full";
    return "it could not be written there";
}
} // namespace

LibraryLocation::LibraryLocation (const juce::File& libraryFolderToUse, const juce::File& formerFolderToUse,
                                  const juce::File& supplied, const juce::File& media)
    : libraryFolder (libraryFolderToUse), formerFolder (formerFolderToUse), suppliedLibrary (supplied),
      mediaFolder (media), library (libraryFolder.getChildFile (databaseName)),
      former (formerFolder.getChildFile (databaseName))
{
}

void LibraryLocation::changing() const
{
    if (beforeEachChange)
        beforeEachChange();
}

juce::File LibraryLocation::settle (juce::Component* parent)
{
    // A link either way makes one place of the two: its library is the one in use, and is left
    // where it is.
    if (!isSamePlace (formerFolder, libraryFolder) && !isSamePlace (former, library))
        if (const auto folder = settleFormer (parent))
            return *folder;

    if (!library.existsAsFile())
        supply (parent);

    // A restore cut short by a kill or a power cut is finished or undone before the library it
    // was replacing is opened.
    mayOpen = recoverInterruptedRestoreOf (library, mediaFolder, parent).libraryMayOpen;
    return libraryFolder;
}

// The library beside the program, if there is one: moved into the library folder, used where it
// is, or named once. The folder to use this time when it is not the library folder.
std::optional<juce::File> LibraryLocation::settleFormer (juce::Component* parent)
{
    // Another user's library (a start as root in the user's build folder) is theirs to move:
    // nothing of it is moved, deleted or put back by a recovery here.
    if (former.existsAsFile() && ownerOf (former) != geteuid())
    {
        const auto owner = userName (ownerOf (former));
        if (library.existsAsFile() && (holdsUsersWork (library) || !holdsUsersWork (former)))
        {
            noteAnotherLibrary (" It belongs to " + owner + ".", parent);
            return std::nullopt;
        }

        tell ("Library of another user",
              "The library in " + formerFolder.getFullPathName() + " belongs to " + owner +
                  ". Kestrune Setlist uses it where it is, and does not move it to your library folder, " +
                  libraryFolder.getFullPathName() + ": only a start as its owner moves it.",
              parent);
        return formerFolder;
    }

    // A journal names the files of its restore beside the program: it is acted on there,
    // before anything moves. One that cannot be has said so, and keeps its library where it
    // is until it is dealt with.
    const auto restore = recoverInterruptedRestoreOf (former, mediaFolder, parent);

    if (!former.existsAsFile())
        return std::nullopt;

    if (library.existsAsFile())
    {
        if (former.hasIdenticalContentTo (library))
        {
            // What a move cut short after its copy stood left behind, before it was told.
            finishMove (parent);
            return std::nullopt;
        }

        // The empty library of a first start never takes the place of the user's own.
        if (holdsUsersWork (library) || !holdsUsersWork (former))
        {
            noteAnotherLibrary ({}, parent);
            return std::nullopt;
        }
    }

    if (!restore.dealtWith || !restore.libraryMayOpen)
    {
        mayOpen = restore.libraryMayOpen;
        return formerFolder;
    }

    if (!rollBackInPlace (former) || !move())
    {
        tell ("Library not moved",
              "Your library could not be moved from " + formerFolder.getFullPathName() + " to " +
                  libraryFolder.getFullPathName() +
                  ". It is used where it is this time, and nothing of it was changed.\n\nIs there "
                  "room on the drive, and may the folder be written?",
              parent);
        return formerFolder;
    }

    finishMove (parent);
    return std::nullopt;
}

void LibraryLocation::noteAnotherLibrary (const juce::String& whose, juce::Component* parent) const
{
    if (userSettings().getValue (formerLibraryNotedKey) == former.getFullPathName())
        return;

    userSettings().setValue (formerLibraryNotedKey, former.getFullPathName());
    tell ("Another library",
          "Kestrune Setlist uses your library in " + libraryFolder.getFullPathName() +
              ".\n\nAnother library, left by an earlier version beside the program, is still in " +
              formerFolder.getFullPathName() + "." + whose +
              " It was not changed: restore a backup of it, or move it in place of the one in use, "
              "if that is the library you want.",
          parent);
}

// Removes what the move left beside the program and says where the library is now, once: a
// former copy that cannot be deleted (a folder that may not be written) is named in that one
// box and left alone at every later start.
void LibraryLocation::finishMove (juce::Component* parent) const
{
    const bool removed = removeFormer();
    if (userSettings().getValue (formerLibraryNotedKey) == former.getFullPathName())
        return;

    auto message = "Your library now lives in " + libraryFolder.getFullPathName() +
                   ".\n\nIt was beside the program, in " + formerFolder.getFullPathName() +
                   ", where a new build or installation of the program could delete it.";
    if (!removed)
    {
        userSettings().setValue (formerLibraryNotedKey, former.getFullPathName());
        message << "\n\nThe copy left there, " << former.getFullPathName()
                << ", could not be deleted (may the folder be written?). It is no longer used.";
    }
    tell ("Library moved", message, parent);
}

// Copies under a temporary name beside the target, checks the copy on the disk against the
// source, and only then gives it its name.
bool LibraryLocation::placeCopy (const juce::File& source, const juce::File& target)
{
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".moving");

    changing();
    if (!copyFileWhole (source, temporary))
        return false;

    if (!source.hasIdenticalContentTo (temporary))
    {
        temporary.deleteFile();
        return false;
    }

    changing();
    if (!temporary.moveFileTo (target) || !putOnDisk (target.getParentDirectory()))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

// The companions first and the database last: a database in the library folder means that
// everything of the former place is there.
bool LibraryLocation::move()
{
    if (!libraryFolder.createDirectory())
        return false;

    for (auto* name : companionNames)
    {
        const auto from = formerFolder.getChildFile (name), to = libraryFolder.getChildFile (name);
        if (from.existsAsFile() && !to.exists() && !placeCopy (from, to))
            return false;
    }

    return placeCopy (former, library);
}

// The former files that the library folder holds byte for byte; the database last, so that a
// kill in between leaves it for the next start to recognise.
bool LibraryLocation::removeFormer() const
{
    for (auto* name : companionNames)
    {
        const auto from = formerFolder.getChildFile (name);
        if (from.hasIdenticalContentTo (libraryFolder.getChildFile (name)))
        {
            changing();
            from.deleteFile();
        }
    }

    changing();
    return former.deleteFile();
}

// A first start that cannot put the library in its folder ends here, saying which folder and
// why, rather than with a missing library.
void LibraryLocation::supply (juce::Component* parent)
{
    if (!suppliedLibrary.existsAsFile())
        return; // opening the library then says that the installation is incomplete

    if (libraryFolder.createDirectory() && placeCopy (suppliedLibrary, library))
        return;

    dialogs().showMessageBox (Dialogs::Icon::info, "[#1007] Kestrune Setlist fatal error",
                              "Your library could not be made in " + libraryFolder.getFullPathName() + ": " +
                                  whyUnusable (libraryFolder, suppliedLibrary.getSize()) +
                                  ".\n\nKestrune Setlist keeps your library in that folder (in XDG_DATA_HOME, or "
                                  "~/.local/share when it is not set). Make it a folder that may be written, with "
                                  "room on its drive, and start Kestrune Setlist again.",
                              "OK", parent);
    ProcessExit::terminate (1);
}

bool settleLibraryLocation (juce::Component* parent)
{
    const auto libraryFolder = PlatformPaths::libraryFolder();
    LibraryLocation location (libraryFolder, PlatformPaths::executableFolder(),
                              PlatformPaths::installFolder().getChildFile (databaseName),
                              juce::File (mediaFolderWithSlashes()));
    const auto inUse = location.settle (parent);
    if (inUse != libraryFolder)
        PlatformPaths::overrideLibraryFolder (inUse);
    return location.libraryMayOpen();
}
