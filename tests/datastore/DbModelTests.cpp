/*
 * Tests the SQL escape and number-format helpers, and AudioFileModel's getters and setters,
 * against a fresh library whose AudioFiles table holds one row with id 1. DbModelTest opens the
 * library and inserts that row, then attaches a CountingObserver to the KeDatabase singleton.
 * TearDown detaches the observer so the singleton never keeps a pointer to a destroyed fixture.
 * The tests show four things. Setters write and notify only when the new value differs from what
 * is read back. Errors surface as dialogs titled by error kind. Copies of a model share one row
 * id. A NULL stored value reads as an empty string or zero.
 */
#include "LibraryFixture.h"

#include "datastore/AudioFileModel.h"
#include "datastore/DbObserver.h"
#include "datastore/KeDatabase.h"
#include "datastore/SqlText.h"

#include <limits>

namespace
{
// Records each change as "table:id" and ignores the third argument, so tests can compare exact
// notification lists.
struct CountingObserver final : DbObserver
{
    void databaseChanged (const char* table, int id, int) override
    {
        seen.push_back (std::string (table) + ":" + std::to_string (id));
    }
    std::vector<std::string> seen;
};

class DbModelTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        runSql (dbFile, "INSERT INTO AudioFiles(AudioFileID, Name, Path, Note) VALUES (1, 'Intro', 'Live/intro.wav', "
                        "NULL);");
        // Attached after the setup insert, so seen holds only changes made by the test's own
        // calls.
        KeDatabase::getInstance()->addObserver (&observer);
    }

    void TearDown() override { KeDatabase::getInstance()->removeObserver (&observer); }

    std::string stored (const std::string& column) const
    {
        // Reads the raw text of row 1 through rows(). A NULL column comes back as the text "NULL".
        return rows ("SELECT " + column + " FROM AudioFiles WHERE AudioFileID=1")[0][0];
    }

    AudioFileModel track{1};
    CountingObserver observer;
};
} // namespace

TEST (SqlText, EscapeDoublesQuotesAndTurnsBackslashesIntoSlashes)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Each quote doubles and each backslash becomes a slash. For example, C:\Music\it's.wav
    // becomes C:/Music/it''s.wav.
    for (auto c : {Case{"O'Brien", "O''Brien"}, Case{"a\\b", "a/b"}, Case{"C:\\Music\\it's.wav", "C:/Music/it''s.wav"},
                   Case{"", ""}, Case{"''", "''''"}})
    {
        juce::String text (c.in);
        escapeSqlText (text);
        EXPECT_EQ (text, juce::String (c.out)) << c.in;
    }
}

TEST (SqlText, NumbersHaveSixDecimalsOrSixSignificantDigitsWhateverTheLocale)
{
    struct Case
    {
        double value;
        const char* decimals;
        const char* significant;
    };
    // Widening 1234.5678f to double gives 1234.567749 at six decimals, the same text setFloat
    // stores further down. Infinities format as 1e999 and NaN as NULL.
    for (auto c :
         {Case{12.5, "12.500000", "12.5"}, Case{1234.5678, "1234.567800", "1234.57"},
          Case{(double)1234.5678f, "1234.567749", "1234.57"}, Case{0.1, "0.100000", "0.1"}, Case{0.0, "0.000000", "0"},
          Case{-3.25, "-3.250000", "-3.25"}, Case{1234567.0, "1234567.000000", "1.23457e+06"},
          // As SQLite reads them back, from a row copied as it was stored.
          Case{std::numeric_limits<double>::infinity(), "1e999", "1e999"},
          Case{-std::numeric_limits<double>::infinity(), "-1e999", "-1e999"},
          Case{std::numeric_limits<double>::quiet_NaN(), "NULL", "NULL"}})
    {
        EXPECT_EQ (formatSixDecimals (c.value), juce::String (c.decimals)) << c.value;
        EXPECT_EQ (formatSixSignificant (c.value), juce::String (c.significant)) << c.value;
    }
}

TEST_F (DbModelTest, GettersReadTheRowAndGiveEmptyValuesForNull)
{
    EXPECT_EQ (track.getString ("Name"), "Intro");
    EXPECT_EQ (track.getString ("Note"), "");
    EXPECT_EQ (track.getInt ("MainAudioFileID"), 0);
    EXPECT_FLOAT_EQ (track.getFloat ("LengthSecs"), 0.0f);
}

// A missing row shows no dialog, but an unknown column shows one SQLITE_ERROR dialog.
TEST_F (DbModelTest, GettersOnMissingRowOrClosedDatabaseGiveNoRow)
{
    AudioFileModel missing (99);
    EXPECT_EQ (missing.getString ("Name"), "");
    EXPECT_EQ (missing.getInt ("AudioFileID"), 0);
    EXPECT_EQ (missing.getFloat ("LengthSecs"), 0.0f);
    EXPECT_TRUE (dialogs.shown().empty());

    EXPECT_EQ (track.getString ("NoSuchColumn"), "");
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("SQLITE_ERROR"));

    KeDatabase::getInstance()->close();
    // Cleared so that only the closed-database errors are counted: each of the two getters shows
    // one CPPSQLITE_ERROR.
    dialogs.clear();
    EXPECT_EQ (track.getString ("Name"), "");
    EXPECT_EQ (track.getInt ("AudioFileID"), 0);
    EXPECT_EQ (dialogs.titles(), juce::StringArray ({"CPPSQLITE_ERROR", "CPPSQLITE_ERROR"}));
}

TEST_F (DbModelTest, SettingTheStoredValueWritesAndNotifiesNothing)
{
    // Each value here equals what is read back. The empty string counts as equal to the NULL note,
    // so nothing is written and Note stays NULL.
    track.setString ("Name", "Intro");
    track.setInt ("MainAudioFileID", 0);
    track.setFloat ("LengthSecs", 0.0f);
    track.setString ("Note", "");
    EXPECT_TRUE (observer.seen.empty());
    EXPECT_EQ (stored ("Note"), "NULL");

    // A changed value notifies once. Writing the same value again notifies nothing more.
    track.setString ("Name", "It's");
    EXPECT_EQ (observer.seen, (std::vector<std::string>{"AudioFiles:1"}));
    track.setString ("Name", "It's");
    EXPECT_EQ (observer.seen.size(), 1u);
    EXPECT_EQ (stored ("Name"), "It's");
}

TEST_F (DbModelTest, SetIntOfZeroKeepsNullButSetNullAlwaysWrites)
{
    runSql (dbFile, "UPDATE AudioFiles SET Note=NULL");
    // 0 matches the NULL read back as 0, so nothing is written. setNull writes and notifies on
    // every call, even when the column is already NULL.
    track.setInt ("Note", 0);
    EXPECT_EQ (stored ("Note"), "NULL");
    EXPECT_TRUE (observer.seen.empty());

    track.setNull ("Note");
    track.setNull ("Note");
    EXPECT_EQ (observer.seen.size(), 2u);
}

TEST_F (DbModelTest, SetFloatStoresSixDecimals)
{
    track.setFloat ("LengthSecs", 1234.5678f);
    EXPECT_EQ (rows ("SELECT LengthSecs FROM AudioFiles")[0][0], "1234.567749");
    EXPECT_EQ (observer.seen.size(), 1u);
}

TEST_F (DbModelTest, LongTextWithQuotesBackslashesAndPercentRoundTrips)
{
    juce::String text;
    // Repeats text with quotes, percent signs, double quotes and backslashes, cut to 20000
    // characters. Only the backslashes change on the round trip, becoming slashes.
    while (text.length() < 20000)
        text << "It's 100% \"done\" in C:\\Shows\\";
    text = text.substring (0, 20000);

    track.setString ("Note", text);

    const auto expected = text.replace ("\\", "/");
    EXPECT_EQ (track.getString ("Note"), expected);
    EXPECT_EQ (track.getString ("Note").length(), 20000);
    EXPECT_EQ (stored ("Note"), expected.toStdString());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (DbModelTest, CopiesInAListChangeTheSameRow)
{
    // The copy in the vector holds the same row id, so its write is visible through track, and the
    // two still compare equal.
    std::vector<AudioFileModel> list{track};
    list[0].setString ("Name", "Outro");
    EXPECT_EQ (track.getString ("Name"), "Outro");
    EXPECT_TRUE (list[0] == track);
}

TEST_F (DbModelTest, WritingToAMissingRowWithAValueStillNotifies)
{
    // The empty string matches the empty read-back from a missing row, so nothing happens. "x"
    // notifies with id 42, yet the row count stays 1, so no row is created.
    AudioFileModel missing (42);
    missing.setString ("Name", "");
    EXPECT_TRUE (observer.seen.empty());
    missing.setString ("Name", "x");
    EXPECT_EQ (observer.seen, (std::vector<std::string>{"AudioFiles:42"}));
    EXPECT_EQ (rows ("SELECT COUNT(*) FROM AudioFiles")[0][0], "1");
}
