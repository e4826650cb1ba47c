#include "LibraryFixture.h"

#include "datastore/KeDatabase.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"

#include <random>

namespace
{
class UndoPropertyTest : public LibraryFixture
{
protected:
    void SetUp() override
    {
        openFreshLibrary();
        // Every action commits; the file need not reach the disk in between for this test.
        database().execDML ("PRAGMA synchronous = OFF");
        for (auto* name : {"Opener", "Ballad", "Closer"})
            tracks.push_back (addTrack (name));
    }

    KeDatabase& database() const { return *KeDatabase::getInstance(); }

    // A random row id of a table, 0 when it has none.
    int anyOf (const std::string& table, const std::string& idColumn)
    {
        auto ids = rows ("SELECT " + idColumn + " FROM " + table + " ORDER BY " + idColumn);
        if (ids.empty())
            return 0;
        return std::stoi (ids[std::uniform_int_distribution<size_t> (0, ids.size() - 1) (random)][0]);
    }

    float anyTime() { return std::uniform_real_distribution<float> (0.0f, 300.0f) (random); }
    int anyInt (int from, int to) { return std::uniform_int_distribution<int> (from, to) (random); }

    juce::String anyText()
    {
        static const char* const texts[] = {"Verse", "It's \"loud\"", "C:\\Shows\\intro", "100% ''", ""};
        return texts[anyInt (0, 4)];
    }

    // One user step chosen at random; false when it found nothing to work on.
    bool randomAction()
    {
        switch (anyInt (0, 10))
        {
            case 0:
            {
                database().beginUndoableAction ("Create");
                LightShowModel show;
                show.create (tracks[(size_t)anyInt (0, 2)], anyText(), anyText(), anyText(), 120.0f);
                for (int i = anyInt (0, 3); i > 0; --i)
                    show.addCue ("Bank", anyText(), anyTime(), anyTime(), 0.5f, 0.5f);
                for (int i = anyInt (0, 2); i > 0; --i)
                    ShowMemoModel().create (show.getId(), anyTime(), anyText(), anyText(), anyInt (0, 4), 0, 0, 4.0f);
                database().endUndoableAction();
                return true;
            }
            case 1:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    LightShowModel().createAsCopyOf (id, anyText(), anyText());
                    return true;
                }
                return false;
            case 2:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    LightShowModel (id).deleteShow();
                    return true;
                }
                return false;
            case 3:
                if (int id = anyOf ("LuxanCues", "LuxanCueID"))
                {
                    database().beginUndoableAction ("Cue Move");
                    LuxanCueModel (id).update (anyTime(), anyTime(), 0.25, 1.5, anyText(), anyText());
                    database().endUndoableAction();
                    return true;
                }
                return false;
            case 4:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    database().beginUndoableAction ("Edit Show Name");
                    LightShowModel (id).setString ("Name", anyText() + juce::String (anyInt (0, 1000)));
                    database().endUndoableAction();
                    return true;
                }
                return false;
            case 5:
            {
                int set = anyOf ("Sets", "SetID"), show = anyOf ("LightShows", "LightShowID");
                if (set == 0 || show == 0)
                    return false;
                SetModel (set).insertElement (show, anyInt (0, 6), anyInt (0, 1) == 1, anyInt (0, 1) == 1,
                                              anyInt (0, 4));
                return true;
            }
            case 6:
            {
                database().beginUndoableAction ("Copy Set");
                SetModel set;
                if (int source = anyOf ("Sets", "SetID"))
                    set.copyAs (source, anyText(), anyText());
                else
                    set.create (anyText(), anyText());
                database().endUndoableAction();
                return true;
            }
            case 7:
                if (int id = anyOf ("Sets", "SetID"))
                {
                    SetModel (id).deleteSet();
                    return true;
                }
                return false;
            case 8:
                if (int id = anyOf ("LightShows", "LightShowID"))
                {
                    LightShowModel (id).addMemo (anyText(), anyText(), anyTime(), anyInt (0, 4), -1, -1, 4.0f);
                    return true;
                }
                return false;
            case 9:
                if (int id = anyOf ("SetElements", "SetElementID"))
                {
                    database().beginUndoableAction ("Delete Songs From Set");
                    SetElementModel (id).deleteRow();
                    database().endUndoableAction();
                    return true;
                }
                return false;
            default:
            {
                int from = anyOf ("LightShows", "LightShowID"), to = anyOf ("LightShows", "LightShowID");
                if (from == 0 || to == 0 || from == to)
                    return false;
                database().beginUndoableAction ("Clipboard Paste");
                LightShowModel (to).copyCuesAndMemos (LightShowModel (from));
                database().endUndoableAction();
                return true;
            }
        }
    }

    std::mt19937 random{20261212};
    std::vector<int> tracks;
};
} // namespace

TEST_F (UndoPropertyTest, UndoingEveryActionRestoresTheStartAndRedoingEveryOneTheEnd)
{
    database().clearUndoHistory();
    const auto start = dumpLibrary();

    int actions = 0;
    for (int attempt = 0; actions < 300 && attempt < 2000; ++attempt)
        if (randomAction())
            ++actions;
    const auto end = dumpLibrary();
    ASSERT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
    ASSERT_NE (start, end);

    // A step whose replay fails stays in the log; the bound keeps such a fault from looping.
    int undone = 0;
    while (undone <= actions && database().undo())
        ++undone;
    EXPECT_EQ (dumpLibrary(), start);

    int redone = 0;
    while (redone <= actions && database().redo())
        ++redone;
    EXPECT_EQ (dumpLibrary(), end);

    EXPECT_EQ (undone, actions);
    EXPECT_EQ (redone, actions);
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.titles().joinIntoString (", ");
}
