/*
 * Tests the singleton database wrapper: which paths open accepts, how each failed statement
 * becomes one recorded box, foreign keys, observer calls, searches and what close does to the
 * file. Recorder turns each observer call into a "name:table:id:extra" entry, so the order of
 * calls across several observers can be compared as one list. While an undoable action is open or
 * notifications are suspended, calls are held and only the latest is delivered at the end. Most
 * tests use the fixture, whose destructor deletes the instance. The thread test builds its own
 * dialogs and deletes the instance itself.
 */
#include "LibraryFixture.h"
#include "Waiting.h"

#include "datastore/AudioFileModel.h"
#include "datastore/DbObserver.h"
#include "datastore/KeDatabase.h"
#include "datastore/SetModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>

namespace
{
// Observer that logs every call. Several recorders can share one external log so that the order of
// calls across observers shows up.
struct Recorder final : DbObserver
{
    // log points either at the caller's vector or at this object's own ownLog, so a Recorder is
    // used where it was built and is not copied.
    explicit Recorder (std::string nameToUse, std::vector<std::string>* sharedLog = nullptr)
        : name (std::move (nameToUse)), log (sharedLog != nullptr ? sharedLog : &ownLog)
    {
    }

    void databaseChanged (const char* table, int id, int extra) override
    {
        // An entry for table "AudioFiles", id 3 and extra 0 reads "first:AudioFiles:3:0".
        log->push_back (name + ":" + table + ":" + std::to_string (id) + ":" + std::to_string (extra));
    }

    std::string name;
    std::vector<std::string> ownLog;
    std::vector<std::string>* log;
};

using Log = std::vector<std::string>;
} // namespace

using KeDatabaseTest = LibraryFixture;

// Refused opens must leave the earlier connection in place, still answering with the value the
// fresh library holds, and must show no box.
TEST_F (KeDatabaseTest, MissingPathIsRefusedAndLeavesTheOpenConnection)
{
    openFreshLibrary();
    auto* database = KeDatabase::getInstance();

    // A missing file is refused, not created, as the exists check below confirms.
    EXPECT_FALSE (database->open (folder.getChildFile ("nothing.db").getFullPathName()));
    EXPECT_FALSE (database->open (""));

    EXPECT_TRUE (database->isOpen());
    EXPECT_EQ (database->execQuery ("SELECT Value FROM Things").fieldText (0), "7");
    EXPECT_FALSE (folder.getChildFile ("nothing.db").exists());
    EXPECT_TRUE (dialogs.shown().empty());
}

// No library is opened here, so each statement fails on a closed connection.
TEST_F (KeDatabaseTest, StatementOnClosedDatabaseShowsOneBoxAndReturnsNothing)
{
    auto* database = KeDatabase::getInstance();

    auto query = database->execQuery ("SELECT 1");
    EXPECT_FALSE (query.hasStatement());
    // Exactly one box per failure, titled with the error's code name, with no icon and a single OK
    // button.
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "CPPSQLITE_ERROR");
    EXPECT_EQ (dialogs.shown()[0].message, "CPPSQLITE_ERROR[1000]: Database not open");
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::none);
    EXPECT_EQ (dialogs.shown()[0].buttons, juce::StringArray ("OK"));

    // A failing execDML returns 0 and adds a second box, so repeated failures are not merged into
    // one box.
    EXPECT_EQ (database->execDML ("DELETE FROM Things"), 0);
    EXPECT_EQ (dialogs.shown().size(), 2u);
}

TEST_F (KeDatabaseTest, SqlErrorShowsItsCodeAsTitleAndSqlitesText)
{
    openFreshLibrary();
    // Leaving out Path breaks its NOT NULL rule. The title is SQLite's code name and the message
    // reads "NAME[number]: sqlite text".
    EXPECT_EQ (KeDatabase::getInstance()->execDML ("INSERT INTO AudioFiles(Name) VALUES('x')"), 0);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "SQLITE_CONSTRAINT");
    EXPECT_EQ (dialogs.shown()[0].message, "SQLITE_CONSTRAINT[19]: NOT NULL constraint failed: AudioFiles.Path");
}

TEST_F (KeDatabaseTest, ForeignKeysAreEnforced)
{
    openFreshLibrary();
    // No AudioFiles row 42 exists in a fresh library, so the insert is refused. That only happens
    // when this connection enforces foreign keys.
    EXPECT_EQ (KeDatabase::getInstance()->insertRow ("INSERT INTO LightShows(AudioFileID, Name) VALUES(42, 'orphan')"),
               0);
    ASSERT_EQ (dialogs.titles(), juce::StringArray ("SQLITE_CONSTRAINT"));
    EXPECT_TRUE (rows ("SELECT * FROM LightShows").empty());
}

TEST_F (KeDatabaseTest, FailedInsertGivesNoIdOfAnEarlierRow)
{
    openFreshLibrary();
    auto* database = KeDatabase::getInstance();
    const int first = database->insertRow ("INSERT INTO AudioFiles(Name, Path) VALUES('a', 'x/a.wav')");
    EXPECT_GT (first, 0);
    // After a good insert, the failing one must return 0 and not the previous row's id held in
    // first.
    EXPECT_EQ (database->insertRow ("INSERT INTO AudioFiles(Name) VALUES('b')"), 0);
}

TEST_F (KeDatabaseTest, NotificationsOutsideAnActionArriveAtOnceInOrder)
{
    auto* database = KeDatabase::getInstance();
    Log log;
    Recorder first ("first", &log), second ("second", &log);
    database->addObserver (&first);
    database->addObserver (&second);
    // Observers are kept as a list that allows repeats, and calls follow the order of adding, so
    // first is called twice.
    database->addObserver (&first);

    database->notify ("AudioFiles", 3, 0);
    EXPECT_EQ (log, (Log{"first:AudioFiles:3:0", "second:AudioFiles:3:0", "first:AudioFiles:3:0"}));

    log.clear();
    // Only one entry is removed, the earliest, so the list [first, second, first] becomes [second,
    // first], as the next expectation shows.
    database->removeObserver (&first);
    database->notify ("Sets", 4, 0);
    EXPECT_EQ (log, (Log{"second:Sets:4:0", "first:Sets:4:0"}));
}

TEST_F (KeDatabaseTest, NotificationsDuringAnActionArriveOnceWithTheLatestRowAtItsEnd)
{
    openFreshLibrary();
    auto* database = KeDatabase::getInstance();
    Recorder observer ("o");
    database->addObserver (&observer);

    // Actions nest. Notifications are held until the outermost action ends, and then only the
    // latest, AudioFiles row 2, is delivered.
    database->beginUndoableAction ("Import Files");
    database->notify ("AudioFiles", 1, 0);
    database->beginUndoableAction ("Nested");
    database->notify ("AudioFiles", 2, 0);
    database->endUndoableAction();
    // Ending the inner action must not release anything while the outer one is still open.
    EXPECT_TRUE (observer.ownLog.empty());
    database->endUndoableAction();

    EXPECT_EQ (observer.ownLog, (Log{"o:AudioFiles:2:0"}));

    // Once the action has ended, a notification is delivered at once again.
    database->notify ("Sets", 5, 0);
    EXPECT_EQ (observer.ownLog, (Log{"o:AudioFiles:2:0", "o:Sets:5:0"}));
}

TEST_F (KeDatabaseTest, SuspendedNotificationsDeliverOnlyTheLatestOnResume)
{
    auto* database = KeDatabase::getInstance();
    Recorder observer ("o");
    database->addObserver (&observer);

    // A resume with no matching suspend delivers nothing.
    database->resumeNotifications();
    EXPECT_TRUE (observer.ownLog.empty());

    database->suspendNotifications();
    database->notify ("AudioFiles", 1, 0);
    database->notify ("Sets", 9, 0);
    // Of the two held calls, on different tables, only the later one, Sets 9, is delivered. The
    // extra resume adds nothing.
    database->resumeNotifications();
    database->resumeNotifications();
    EXPECT_EQ (observer.ownLog, (Log{"o:Sets:9:0"}));
}

TEST_F (KeDatabaseTest, ClosingOrReopeningDuringAnActionKeepsItsWorkAndDeliversItsNotification)
{
    openFreshLibrary();
    auto* database = KeDatabase::getInstance();
    Recorder observer ("o");
    database->addObserver (&observer);

    // Runs once with close and once with reopen. The close pass reopens at its end so the second
    // pass has a connection.
    for (bool reopen : {false, true})
    {
        SCOPED_TRACE (reopen ? "reopen" : "close");
        observer.ownLog.clear();

        database->beginUndoableAction ("Edit Show Name");
        SetModel set;
        // The new set's notification is held because the action is open.
        set.create (reopen ? "Reopened" : "Closed", "");
        EXPECT_TRUE (observer.ownLog.empty());

        if (reopen)
            database->open (dbFile.getFullPathName());
        else
            database->close();

        // Closing or reopening delivers the held notification with the new set's id.
        // endUndoableAction then still clears the action state.
        EXPECT_EQ (observer.ownLog, (Log{"o:Sets:" + std::to_string (set.getId()) + ":0"}));
        database->endUndoableAction();
        EXPECT_FALSE (database->isInUndoableAction());

        // Later notifications are no longer held.
        database->notify ("AudioFiles", 9, 0);
        EXPECT_EQ (observer.ownLog.back(), "o:AudioFiles:9:0");

        if (!reopen)
            database->open (dbFile.getFullPathName());
    }

    // Both sets survive in id order, so the work done inside each action was kept across the close
    // and the reopen.
    EXPECT_EQ (rows ("SELECT Name FROM Sets ORDER BY SetID"), (Rows{{"Closed"}, {"Reopened"}}));
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
    database->removeObserver (&observer);
}

TEST_F (KeDatabaseTest, SearchesListByNameAndTakeTextLiterallyExceptWildcards)
{
    openFreshLibrary();
    // runSql writes through its own connection to the file. Doubled apostrophes store O'Brien and
    // Rock'n'Roll.
    runSql (dbFile, "INSERT INTO AudioFiles(Name, Path) VALUES ('beta', 'b'), ('Alpha', 'a'), ('O''Brien', 'o'), "
                    "('gamma', 'g');"
                    "INSERT INTO Sets(Name) VALUES ('Summer Tour'), ('Rock''n''Roll'), ('Acoustic');");
    auto* database = KeDatabase::getInstance();

    auto names = [] (const auto& records)
    {
        std::vector<std::string> result;
        for (auto& r : records)
            result.push_back (r.getString ("Name").toStdString());
        return result;
    };

    // An empty search lists every row ordered by name, with capitals first: "Alpha" and "O'Brien"
    // come before "beta".
    EXPECT_EQ (names (database->searchAudioFiles ("")),
               (std::vector<std::string>{"Alpha", "O'Brien", "beta", "gamma"}));
    // A lone apostrophe is matched as text and causes no SQL error.
    EXPECT_EQ (names (database->searchAudioFiles ("'")), (std::vector<std::string>{"O'Brien"}));
    // "A" also matches "beta" and "gamma", so matching ignores ASCII case. "O'Brien" has no a.
    EXPECT_EQ (names (database->searchAudioFiles ("A")), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ (names (database->searchSets ("'n'")), (std::vector<std::string>{"Rock'n'Roll"}));
    EXPECT_EQ (names (database->searchSets ("")), (std::vector<std::string>{"Acoustic", "Rock'n'Roll", "Summer Tour"}));
    EXPECT_TRUE (dialogs.shown().empty());
}

// Unlike execQuery, searches on a closed database return nothing and show no box.
TEST_F (KeDatabaseTest, SearchesOnClosedDatabaseAreEmptyWithoutBox)
{
    auto* database = KeDatabase::getInstance();
    EXPECT_TRUE (database->searchAudioFiles ("").empty());
    EXPECT_TRUE (database->searchSets ("").empty());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (KeDatabaseTest, OpeningAndClosingWithoutChangesLeavesTheFileAsItWas)
{
    writeFreshLibrary (dbFile);
    juce::MemoryBlock before;
    dbFile.loadFileAsData (before);

    auto* database = KeDatabase::getInstance();
    ASSERT_TRUE (database->open (dbFile.getFullPathName()));
    database->close();
    // A second close on an already closed database is harmless and shows no box.
    database->close();

    juce::MemoryBlock after;
    dbFile.loadFileAsData (after);
    // A file that was only opened and closed must come back byte for byte unchanged.
    EXPECT_TRUE (before == after);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (KeDatabaseTest, CloseAfterChangesCompactsAndEmptiesTheLogs)
{
    openFreshLibrary();
    auto* database = KeDatabase::getInstance();
    // 200 rows of 2000 characters write about 400,000 bytes of text, which the delete then
    // removes.
    for (int i = 0; i < 200; ++i)
        database->execDML ("INSERT INTO AudioFiles(Name, Path) VALUES(?, 'p')",
                           {SqlValue::text (std::string (2000, 'x'))});
    database->execDML ("DELETE FROM AudioFiles");
    // The size is taken after the delete but before close. Close must bring the file below a
    // quarter of it.
    const auto bloated = dbFile.getSize();
    database->close();

    EXPECT_LT (dbFile.getSize(), bloated / 4);
    EXPECT_FALSE (database->isOpen());
    EXPECT_TRUE (dialogs.shown().empty());
}

namespace
{
// Records on which thread each box was asked for.
struct ThreadRecordingDialogs final : Dialogs
{
    // Installs itself as the global dialogs for its lifetime and removes itself in the destructor.
    ThreadRecordingDialogs() { setDialogs (this); }
    ~ThreadRecordingDialogs() override { setDialogs (nullptr); }

    void showMessageBox (Icon, const juce::String& title, const juce::String&, const juce::String&,
                         juce::Component*) override
    {
        // Records, for each message box, whether it was requested on the message thread.
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
        titles.add (title);
    }
    bool showOkCancelBox (Icon, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                          juce::Component*) override
    {
        return false;
    }
    int showYesNoCancelBox (Icon, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                            const juce::String&, juce::Component*) override
    {
        return 0;
    }
    int runAlertWindow (AlertRequest&) override { return 0; }
    juce::Array<juce::File> chooseFiles (const ChooserRequest&) override { return {}; }
    int showPopupMenu (const juce::PopupMenu&) override { return 0; }

    std::vector<bool> onMessageThread;
    juce::StringArray titles;
};
} // namespace

// No fixture here. The GUI initialiser provides a message thread, and the database was never
// opened, so the worker's query fails.
TEST (KeDatabaseThreads, ErrorOfAWorkerThreadIsShownOnTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ThreadRecordingDialogs recorder;

    std::atomic<bool> done{false};
    std::thread worker (
        [&]
        {
            KeDatabase::getInstance()->execQuery ("SELECT 1");
            done = true;
        });

    // pumpUntil must report that the worker's flag was set before the thread is joined.
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }));
    worker.join();

    // Exactly one box, requested on the message thread and not on the worker.
    EXPECT_EQ (recorder.onMessageThread, std::vector<bool>{true});
    EXPECT_EQ (recorder.titles, juce::StringArray ("CPPSQLITE_ERROR"));
    // Deleted by hand because no fixture does it in this test.
    KeDatabase::deleteInstance();
}

TEST_F (KeDatabaseTest, ReadingLoopEndsWithABoxWhenARowFails)
{
    openFreshLibrary();
    auto* database = KeDatabase::getInstance();
    std::vector<std::string> seen;

    // abs of the smallest 64-bit integer overflows, so the second row fails after the first row,
    // "1", was read.
    auto query = database->execQuery ("SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775808 "
                                      "UNION ALL SELECT 3)");
    // advance moves to the next row. Here it ends the loop at the failing row and shows one box
    // with SQLite's text.
    for (; query.hasRow(); database->advance (query))
        seen.push_back (query.fieldText (0));

    EXPECT_EQ (seen, std::vector<std::string>{"1"});
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("SQLITE_ERROR"));
    EXPECT_EQ (dialogs.shown()[0].message, "SQLITE_ERROR[1]: integer overflow");
}
