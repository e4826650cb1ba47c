// The program's own start-up deals with a restore that its last run did not end.
#include "TestFiles.h"
#include "WindowDriver.h"

#include "datastore/KeDatabase.h"
#include "shell/backup/RestoreStaging.h"

#include <gtest/gtest.h>

// A restore of an empty library, killed once its database had taken the library's place: the
// program undoes it before it opens the library, so the tracks are there at once and no box
// says the library is empty.
TEST (RestoreAtStartWindow, ARestoreCutShortIsUndoneBeforeTheLibraryOpens)
{
    WindowDriver driver;
    driver.generateLibrary();

    auto* database = KeDatabase::getInstance();
    ASSERT_TRUE (database->open (driver.libraryFile().getFullPathName()));
    const auto tracks = database->searchAudioFiles ({}).size();
    database->close();
    ASSERT_GT (tracks, 0u);

    const auto emptyLibrary = driver.executableFolder().getSiblingFile ("empty.db");
    writeFreshLibrary (emptyLibrary);
    RestoreStaging staging (driver.libraryFile(), driver.mediaFolder());
    ASSERT_TRUE (staging.keepDatabase());
    ASSERT_TRUE (staging.stageDatabaseCopy (emptyLibrary));
    ASSERT_TRUE (staging.commit());
    const auto journal = driver.libraryFolder().getChildFile (".Kestrune.db.restore-journal");
    ASSERT_TRUE (journal.existsAsFile());

    driver.start();

    EXPECT_EQ (database->searchAudioFiles ({}).size(), tracks);
    EXPECT_EQ (driver.dialogs().titles().joinIntoString ("|"), "");
    EXPECT_FALSE (journal.exists());
}
