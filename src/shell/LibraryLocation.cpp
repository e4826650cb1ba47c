#include "LibraryLocation.h"

#include "backup/BackupCommands.h"
#include "datastore/MediaFolder.h"
#include "platform/Dialogs.h"
#include "platform/PlatformPaths.h"
#include "platform/WholeFileWrites.h"
#include "settings/Settings.h"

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
} // namespace

LibraryLocation::LibraryLocation (const juce::File& libraryFolderToUse, const juce::File& formerFolderToUse,
                                  const juce::File& supplied, const juce::File& media)
    : libraryFolder (libraryFolderToUse), formerFolder (formerFolderToUse), suppliedLibrary (supplied),
      mediaFolder (media), library (libraryFolder.getChildFile (databaseName)),
      former (formerFolder.getChildFile (databaseName))
{
}

void LibraryLocation::changing()
{
    if (beforeEachChange)
        beforeEachChange();
}

juce::File LibraryLocation::settle (juce::Component* parent)
{
    if (formerFolder != libraryFolder)
    {
        // A journal names the files of its restore beside the program: it is acted on there,
        // before anything moves. One that cannot be has said so, and keeps its library where it
        // is until it is dealt with.
        const auto restore = recoverInterruptedRestoreOf (former, mediaFolder, parent);

        if (former.existsAsFile())
        {
            if (!library.existsAsFile())
            {
                if (!restore.dealtWith || !restore.libraryMayOpen)
                {
                    mayOpen = restore.libraryMayOpen;
                    return formerFolder;
                }

                if (!move())
                {
                    tell ("Library not moved",
                          "Your library could not be moved from " + formerFolder.getFullPathName() + " to " +
                              libraryFolder.getFullPathName() +
                              ". It is used where it is this time, and nothing of it was changed.\n\nIs there "
                              "room on the drive, and may the folder be written?",
                          parent);
                    return formerFolder;
                }

                removeFormer();
                tellMoved (parent);
            }
            else if (former.hasIdenticalContentTo (library))
            {
                // What a move cut short after its copy stood left behind, before it was told.
                removeFormer();
                tellMoved (parent);
            }
            else if (userSettings().getValue (formerLibraryNotedKey) != former.getFullPathName())
            {
                userSettings().setValue (formerLibraryNotedKey, former.getFullPathName());
                tell ("Another library",
                      "Kestrune Setlist uses your library in " + libraryFolder.getFullPathName() +
                          ".\n\nAnother library, left by an earlier version beside the program, is still in " +
                          formerFolder.getFullPathName() +
                          ". It was not changed: restore a backup of it, or move it in place of the one in use, "
                          "if that is the library you want.",
                      parent);
            }
        }
    }

    if (!library.existsAsFile())
        supply();

    // A restore cut short by a kill or a power cut is finished or undone before the library it
    // was replacing is opened.
    mayOpen = recoverInterruptedRestoreOf (library, mediaFolder, parent).libraryMayOpen;
    return libraryFolder;
}

void LibraryLocation::tellMoved (juce::Component* parent) const
{
    tell ("Library moved",
          "Your library now lives in " + libraryFolder.getFullPathName() + ".\n\nIt was beside the program, in " +
              formerFolder.getFullPathName() + ", where a new build or installation of the program could delete it.",
          parent);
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
void LibraryLocation::removeFormer()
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
    former.deleteFile();
}

void LibraryLocation::supply()
{
    if (!suppliedLibrary.existsAsFile() || !libraryFolder.createDirectory())
        return; // opening the library then says that the installation is incomplete

    placeCopy (suppliedLibrary, library);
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
