#include "LibraryDatabaseCheck.h"
#include "KeDatabase.h"
#include "SupportContact.h"
#include "ThingModel.h"

#include "platform/Dialogs.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessExit.h"

#include <cstdio>

namespace
{
void refuse (const juce::String& title, const juce::String& text, juce::Component* parent)
{
    dialogs().showMessageBox (Dialogs::Icon::none, title, text, "OK", parent);
    KeDatabase::getInstance()->close();
}

// A file that is no library (or a damaged one) fails each statement of the open and of the
// version read; the check's own box tells the user, the raw SQLite texts go to the log.
bool openQuietly (const juce::String& path)
{
    KeDatabase::ErrorsToLog errorsToLog;
    return KeDatabase::getInstance()->open (path);
}

std::vector<juce::String> readSchemaVersionRows()
{
    KeDatabase::ErrorsToLog errorsToLog;
    return ThingModel (0).findByName ("SchemaVersion");
}
} // namespace

juce::String LibraryDatabaseCheck::libraryPath()
{
    return PlatformPaths::libraryFolder().getFullPathName() + "/Kestrune.db";
}

bool LibraryDatabaseCheck::openAndCheck (const juce::String& path, juce::Component* parent)
{
    if (!openQuietly (path))
    {
        dialogs().showMessageBox (Dialogs::Icon::info, "[#1007] Kestrune Setlist fatal error",
                                  "Could not open database. Please re-install Kestrune Setlist", "OK", parent);
        ProcessExit::terminate (1);
    }

    return checkDatabaseVersion (path, parent);
}

bool LibraryDatabaseCheck::checkDatabaseVersion (const juce::String& path, juce::Component* parent)
{
    return check (path, parent, true);
}

bool LibraryDatabaseCheck::check (const juce::String& path, juce::Component* parent, bool mayUpgrade)
{
    const auto fullPath = juce::File (path).getFullPathName();
    const auto rows = readSchemaVersionRows();

    int rowId = 0, version = -1;
    if (rows.size() == 1)
        std::sscanf (rows.front().toRawUTF8(), "%d|%d", &rowId, &version);

    // A version of 0 or below has no upgrade; it is as unusable as a missing one.
    if (version <= 0 || (!mayUpgrade && version < currentSchemaVersion))
    {
        refuse ("Invalid database file",
                fullPath +
                    "\n\nThere is a problem with the Kestrune Setlist database file. Please restore from a "
                    "backup, or contact " +
                    supportContactAddress + " for assistance.",
                parent);
        return false;
    }

    if (version > currentSchemaVersion)
    {
        refuse ("Incompatible database file",
                fullPath + "\n\nPlease upgrade to the latest version of Kestrune Setlist, or restore from a backup.",
                parent);
        return false;
    }

    if (version == currentSchemaVersion)
        return true;

    auto* database = KeDatabase::getInstance();
    if (!database->upgradeSchema (path, version))
    {
        refuse ("Database upgrade failed",
                fullPath +
                    "\n\nThe Kestrune Setlist database file could not be upgraded and has been left as it "
                    "was. Please restore from a backup, or contact " +
                    supportContactAddress + " for assistance.",
                parent);
        return false;
    }

    // The upgraded file is opened again and must now read as the current version.
    openQuietly (path);
    return check (path, parent, false);
}
