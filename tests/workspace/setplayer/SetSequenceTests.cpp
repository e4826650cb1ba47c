// The show's playback sequence driven by a fake pair of players that reports state codes.
#include "workspace/setplayer/SetSequence.h"
#include "workspace/setplayer/SetTimelineGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace
{
SetSong song (int id, double length, bool autoStart = false, bool loop = false)
{
    SetSong s;
    s.setElementId = id;
    s.lightShowId = 100 + id;
    s.audioFileId = 200 + id;
    s.displayName = "Song " + juce::String (id);
    s.length = length;
    s.autoStart = autoStart;
    s.loop = loop;
    return s;
}

class FakeHost : public SetSequence::Host
{
public:
    std::vector<SetSong> rows;
    bool grid = false;
    bool playing = false;
    bool fading = false; // a fade-out runs towards a stop
    bool hasTrack = true;
    double played = 0.0;
    int clock = 0;

    std::vector<int> selectedIds; // element ids given to the players, in order
    std::vector<bool> selectedLoops;
    SetSong held = nothingHeld(); // what the players hold
    static SetSong nothingHeld()
    {
        SetSong none;
        none.setElementId = -1;
        return none;
    }
    int starts = 0, fades = 0, saves = 0, refreshes = 0, empties = 0;
    std::vector<int> colourWrites;
    std::vector<int> deletedIds;

    // As the library has them: the flags the timeline draws are its own.
    int showReads = 0;
    std::vector<SetSong> readSongs (int) override
    {
        ++showReads;
        auto read = rows;
        for (auto& s : read)
            s.selected = s.loaded = s.playing = false;
        return read;
    }
    // The light shows and tracks as they are now, with or without a row in the show.
    std::vector<SetSong> library;
    SetSong readSong (int setElementId, int) override
    {
        for (const auto& s : library)
            if (s.setElementId == setElementId)
                return s;
        return {};
    }
    bool readGridMode (int) override { return grid; }
    void preload (const std::vector<SetSong>&) override {}
    void selectInPlayers (const SetSong& s, bool loop) override
    {
        selectedIds.push_back (s.setElementId);
        selectedLoops.push_back (loop);
        held = s;
        playing = fading = false; // a selection stops what played
        armedId = -1;             // and takes back the follower
    }
    void emptyPlayers() override
    {
        ++empties;
        playing = false;
        held = nothingHeld();
        fading = false;
        armedId = -1;
    }
    bool playersHold (const SetSong& s) override
    {
        return !selectedIds.empty() && selectedIds.back() == s.setElementId;
    }
    void startPlayers() override
    {
        ++starts;
        playing = held.setElementId != -1;
    }
    void stopPlayersWithFade() override
    {
        ++fades;
        fading = playing;
    }
    bool playerHasTrack() override { return hasTrack; }
    bool isPlaying() override { return playing; }
    double playedSeconds() override { return played; }
    bool locate = false;
    bool locateMissingFile (int audioFileId) override
    {
        for (auto* songs : {&rows, &library})
            for (auto& s : *songs)
                if (s.audioFileId == audioFileId)
                    s.fileExists = s.fileExists || locate;
        return locate;
    }
    void refreshAll() override { ++refreshes; }
    void holdNotifications (bool) override {}
    void showSong (const SetSong&) override {}
    std::vector<int> followedShown;
    void showFollowedSong (const SetSong& s) override { followedShown.push_back (s.setElementId); }
    bool confirmDelete() override { return true; }
    void saveOrderAndColours (const std::vector<SetSong>&) override { ++saves; }
    void deleteSongs (const std::vector<int>& ids, const std::vector<SetSong>& remaining) override
    {
        deletedIds = ids;
        undoable.push_back (rows);
        redoable.clear();
        rows = remaining;
    }
    std::vector<std::vector<SetSong>> undoable, redoable; // the rows before each deletion
    void writeOrderAndColour (const SetSong& s) override { colourWrites.push_back (s.colour); }
    int secondsOfDay() override { return clock; }

    // The players' ends not taken in yet, and the song armed in them to follow (-1: none).
    std::vector<PlayersEnd> ends;
    std::vector<PlayersEnd> takePlayersEnds() override { return std::exchange (ends, {}); }
    bool shown = true;
    bool isShown() override { return shown; }
    int armedId = -1;
    bool armFollower (const SetSong& s) override
    {
        // As the players do: nothing new is armed before a switch they made has been told.
        if (std::any_of (ends.begin(), ends.end(), [] (const PlayersEnd& e) { return e.followedId != -1; }))
            return false;
        armedId = s.setElementId;
        return true;
    }
    void disarmFollower() override { armedId = -1; }
    bool followerArmed() override { return armedId != -1; }
};

class SetSequenceTest : public ::testing::Test
{
protected:
    void load (std::vector<SetSong> rows)
    {
        host.rows = std::move (rows);
        sequence.setCurrentSet (7, false);
    }

    int loadedId() const { return sequence.getSongs()[(size_t)sequence.loadedIndex()].setElementId; }

    std::vector<int> selectedIndices() const
    {
        std::vector<int> result;
        for (size_t i = 0; i < sequence.getSongs().size(); ++i)
            if (sequence.getSongs()[i].selected)
                result.push_back ((int)i);
        return result;
    }

    // The loaded song runs out, nothing switched to.
    void songEnds()
    {
        host.ends.push_back ({});
        sequence.playerStateChanged (3, true);
    }

    FakeHost host;
    SetSequence sequence{host};
};
} // namespace

TEST_F (SetSequenceTest, LoadingAShowLoadsItsFirstSongWithoutStartingIt)
{
    load ({song (1, 100), song (2, 50, false, true)});
    EXPECT_EQ (sequence.loadedIndex(), 0);
    EXPECT_EQ (host.selectedIds, (std::vector<int>{1}));
    EXPECT_EQ (host.starts, 0);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{0}));
    EXPECT_DOUBLE_EQ (sequence.totalLength, 150.0);
    EXPECT_DOUBLE_EQ (sequence.visibleEnd, 150.0);
}

TEST_F (SetSequenceTest, ViewAfterLoadFollowsTheShowsLength)
{
    struct Case
    {
        std::vector<SetSong> rows;
        double total, end;
    };
    const Case cases[] = {
        {{}, 30.0, 30.0}, {{song (1, 0.0)}, 30.0, 30.0}, {{song (1, 3600.0), song (2, 3600.0)}, 7200.0, 1800.0}};
    for (const auto& c : cases)
    {
        load (c.rows);
        EXPECT_DOUBLE_EQ (sequence.totalLength, c.total);
        EXPECT_DOUBLE_EQ (sequence.visibleStart, 0.0);
        EXPECT_DOUBLE_EQ (sequence.visibleEnd, c.end);
        EXPECT_DOUBLE_EQ (sequence.visibleRange, c.end);
    }

    // A long show keeps a scrolled view when reloaded without a zoom reset.
    sequence.visibleStart = 600.0;
    sequence.visibleEnd = 2400.0;
    sequence.reloadElements (false);
    EXPECT_DOUBLE_EQ (sequence.visibleStart, 600.0);
}

TEST_F (SetSequenceTest, EndOfTheLastSongWrapsToTheFirstAndStartsItOnlyAfterAutoStart)
{
    for (const bool autoStart : {false, true})
    {
        host = FakeHost();
        load ({song (1, 10, true, true), song (2, 10), song (3, 10, autoStart)});
        sequence.loadElement (2, true, true, false);
        host.starts = 0;

        songEnds();
        EXPECT_EQ (sequence.loadedIndex(), 0) << autoStart;
        EXPECT_EQ (host.starts, autoStart ? 1 : 0) << autoStart;
        EXPECT_TRUE (host.selectedLoops.back()) << "the next song's own loop flag";
    }
}

TEST_F (SetSequenceTest, AutoStartShowPlaysEverySongInOrder)
{
    load ({song (1, 10, true), song (2, 10, true), song (3, 10, true)});
    sequence.loadElement (0, true, true, false);
    songEnds();
    songEnds();
    EXPECT_EQ (host.selectedIds, (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ (host.starts, 3);
}

TEST_F (SetSequenceTest, NextAndPreviousWithNothingSelectedPickTheLastAndTheFirstSong)
{
    load ({song (1, 10), song (2, 10), song (3, 10)});
    sequence.getSongs()[0].selected = false;
    sequence.selectNextSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{2}));

    sequence.getSongs()[2].selected = false;
    sequence.selectPreviousSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{0}));

    // From a selection they step by one and stop at the ends.
    sequence.selectNextSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{1}));
    sequence.selectNextSong (false, false);
    sequence.selectNextSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{2}));
}

TEST_F (SetSequenceTest, NextScrollsJustFarEnoughToShowTheSongsEnd)
{
    load ({song (1, 100), song (2, 100), song (3, 100)});
    sequence.visibleEnd = sequence.visibleRange = 150.0;
    sequence.selectNextSong (false, false);
    EXPECT_DOUBLE_EQ (sequence.visibleEnd, 200.0);
    EXPECT_DOUBLE_EQ (sequence.visibleStart, 50.0);
    sequence.selectPreviousSong (false, false);
    EXPECT_DOUBLE_EQ (sequence.visibleStart, 0.0);
    EXPECT_DOUBLE_EQ (sequence.visibleEnd, 150.0);
}

TEST_F (SetSequenceTest, QueuedSongLoadsOnlyOnAStopSeenWhileTheSetPlayerIsVisible)
{
    load ({song (1, 10), song (2, 10), song (3, 10)});
    sequence.loadElement (0, true, true, false);

    sequence.selectNextSong (true, true);
    EXPECT_EQ (host.fades, 1);
    EXPECT_EQ (sequence.queuedIndex(), 1);

    sequence.playerStateChanged (2, false); // another view is shown
    sequence.playerStateChanged (2, true);  // still fading
    EXPECT_EQ (sequence.loadedIndex(), 0);

    host.playing = false;
    sequence.playerStateChanged (2, true);
    EXPECT_EQ (sequence.loadedIndex(), 1);
    EXPECT_EQ (sequence.queuedIndex(), -1);
    EXPECT_EQ (host.starts, 2);
}

TEST_F (SetSequenceTest, CueingTheLoadedSongDoesNothing)
{
    load ({song (1, 10), song (2, 10)});
    sequence.cueSelectedSong (true);
    EXPECT_EQ (host.fades, 0);
    EXPECT_EQ (sequence.queuedIndex(), -1);
}

TEST_F (SetSequenceTest, SongThatCouldNotBeDecodedDoesNotTrapTheShow)
{
    load ({song (1, 10), song (2, 10), song (3, 10)});
    host.hasTrack = false; // no transport: no stop will ever be reported
    sequence.selectNextSong (true, false);
    EXPECT_EQ (sequence.loadedIndex(), 1);
    sequence.selectPreviousSong (true, false);
    EXPECT_EQ (sequence.loadedIndex(), 0);
}

TEST_F (SetSequenceTest, PlayingTickMovesTheSongsPositionAndTheShowPosition)
{
    load ({song (1, 100), song (2, 100)});
    sequence.loadElement (1, true, true, false);
    host.played = 12.5;
    sequence.playerStateChanged (5, true);
    EXPECT_DOUBLE_EQ (sequence.getSongs()[1].position, 12.5);
    EXPECT_TRUE (sequence.getSongs()[1].playing);
    EXPECT_DOUBLE_EQ (sequence.showPosition, 112.5);

    host.played = -0.02; // latency before the first samples
    sequence.playerStateChanged (5, true);
    EXPECT_DOUBLE_EQ (sequence.getSongs()[1].position, 0.0);
}

TEST_F (SetSequenceTest, MovingASongAcrossTheLoadedOneKeepsItLoadedAndTheRightSongNext)
{
    load ({song (1, 10), song (2, 10), song (3, 10)});
    sequence.loadElement (0, true, true, false);
    sequence.moveElement (2, 0);
    EXPECT_EQ (loadedId(), 1);
    EXPECT_EQ (sequence.loadedIndex(), 1);

    songEnds();
    EXPECT_EQ (loadedId(), 2);

    // The loaded song itself moved: it is followed too.
    sequence.moveElement (2, 0);
    EXPECT_EQ (sequence.loadedIndex(), 0);
    EXPECT_EQ (loadedId(), 2);
}

TEST_F (SetSequenceTest, AltUpAndDownMoveTheSelectionAndStopAtTheEnds)
{
    load ({song (1, 10), song (2, 10), song (3, 10)});
    EXPECT_FALSE (sequence.moveSelected (-1));
    EXPECT_EQ (host.saves, 0);

    EXPECT_TRUE (sequence.moveSelected (1));
    EXPECT_EQ (sequence.getSongs()[1].setElementId, 1);
    EXPECT_EQ (host.saves, 1);
    EXPECT_TRUE (sequence.moveSelected (1));
    EXPECT_FALSE (sequence.moveSelected (1));
    EXPECT_EQ (host.saves, 2);
    EXPECT_EQ (sequence.getSongs()[2].setElementId, 1);
}

TEST_F (SetSequenceTest, AltDownMovesTwoSelectedSongsLastFirst)
{
    load ({song (1, 10), song (2, 10), song (3, 10), song (4, 10)});
    sequence.getSongs()[1].selected = true;

    EXPECT_TRUE (sequence.moveSelected (1));
    std::vector<int> order;
    for (const auto& s : sequence.getSongs())
        order.push_back (s.setElementId);
    EXPECT_EQ (order, (std::vector<int>{3, 1, 2, 4}));
    EXPECT_EQ (selectedIndices(), (std::vector<int>{1, 2}));
}

TEST_F (SetSequenceTest, GapsInPlayOrderDoNotSwallowTheFirstStep)
{
    auto rows = std::vector<SetSong>{song (1, 10), song (2, 10), song (3, 10)};
    rows[0].playOrder = 0.0f;
    rows[1].playOrder = 3.0f;
    rows[2].playOrder = 7.0f;
    load (rows);
    sequence.getSongs()[0].selected = false;
    sequence.getSongs()[1].selected = true;

    EXPECT_TRUE (sequence.moveSelected (1));
    EXPECT_EQ (sequence.getSongs()[2].setElementId, 2);
}

TEST_F (SetSequenceTest, DeletingASongBeforeTheCurrentOneKeepsTheSameSongCurrent)
{
    load ({song (1, 10), song (2, 10), song (3, 10), song (4, 10)});
    sequence.loadElement (2, true, true, false);
    sequence.getSongs()[2].selected = false;
    sequence.getSongs()[0].selected = true;

    sequence.deleteSelectedSongs();
    EXPECT_EQ (host.deletedIds, (std::vector<int>{1}));
    EXPECT_EQ (sequence.loadedIndex(), 1);
    EXPECT_EQ (loadedId(), 3);

    songEnds();
    EXPECT_EQ (loadedId(), 4);
}

// The song in the players goes on after its row is deleted; its end leads on to the song
// that followed it, started by the deleted song's auto-start, or wraps when it was the last.
TEST_F (SetSequenceTest, DeletingTheLoadedSongLeadsOnToTheSongAfterItAtItsEnd)
{
    struct Case
    {
        int loaded;
        bool autoStart;
        int next;
    };
    for (const auto& c : {Case{1, true, 3}, Case{1, false, 3}, Case{3, true, 1}})
    {
        host = FakeHost{};
        load ({song (1, 10), song (2, 10, c.autoStart), song (3, 10), song (4, 10, c.autoStart)});
        sequence.loadElement (c.loaded, true, true, false);
        const int startsBefore = host.starts;

        sequence.deleteSelectedSongs();
        EXPECT_EQ (sequence.loadedIndex(), -1);
        songEnds();
        ASSERT_NE (sequence.loadedIndex(), -1) << c.loaded;
        EXPECT_EQ (loadedId(), c.next) << c.loaded;
        EXPECT_EQ (host.starts, startsBefore + (c.autoStart ? 1 : 0)) << c.loaded;
    }
}

// The playing song deleted, and its selection with it: next cues the song that followed it and
// previous the one before it, not the show's last or first song; with none there, nothing.
TEST_F (SetSequenceTest, NextAndPreviousAfterThePlayingSongWasDeletedGoOnFromWhereItStood)
{
    struct Case
    {
        int loaded;
        bool next;
        int cued; // element id, -1 none
    };
    const Case cases[] = {{2, true, 4}, {2, false, 2}, {4, true, -1}, {4, false, 4}, {0, false, -1}, {0, true, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("loaded ") + juce::String (c.loaded) + (c.next ? ", next" : ", previous"));
        host = FakeHost{};
        sequence.clearElements();
        load ({song (1, 10), song (2, 10), song (3, 10), song (4, 10), song (5, 10)});
        sequence.loadElement (c.loaded, true, true, false);
        sequence.deleteSelectedSongs();
        ASSERT_EQ (sequence.loadedIndex(), -1);

        c.next ? sequence.selectNextSong (true, true) : sequence.selectPreviousSong (true, true);
        if (c.cued == -1)
        {
            EXPECT_TRUE (selectedIndices().empty());
            EXPECT_EQ (sequence.queuedIndex(), -1);
            EXPECT_EQ (host.fades, 0);
            continue;
        }
        ASSERT_NE (sequence.queuedIndex(), -1);
        EXPECT_EQ (sequence.getSongs()[(size_t)sequence.queuedIndex()].setElementId, c.cued);
        EXPECT_EQ (selectedIndices(), (std::vector<int>{sequence.queuedIndex()}));
    }
}

// Songs whose light show or track row is gone are never loaded: loading the show, next,
// previous, a double click and the end of a song (with its auto-start) pass over them.
TEST_F (SetSequenceTest, SongsThatCannotBePlayedArePassedOver)
{
    auto missing = [] (int id)
    {
        auto s = song (id, 0);
        s.missing = true;
        s.fileExists = false;
        return s;
    };
    load ({missing (1), song (2, 10, true), missing (3), song (4, 10, true), missing (5)});
    EXPECT_EQ (loadedId(), 2);
    EXPECT_EQ (host.refreshes, 0) << "nothing to locate";

    sequence.selectNextSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{3}));
    sequence.selectNextSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{3})) << "nothing after it to play";
    sequence.selectPreviousSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{1}));
    sequence.selectPreviousSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{1})) << "nothing before it to play";

    sequence.getSongs()[1].selected = false;
    sequence.getSongs()[2].selected = true;
    sequence.cueSelectedSong (true);
    EXPECT_EQ (sequence.queuedIndex(), -1);
    EXPECT_EQ (host.fades, 0);

    songEnds();
    EXPECT_EQ (loadedId(), 4);
    songEnds();
    EXPECT_EQ (loadedId(), 2) << "wraps past the missing last and first songs";
    EXPECT_EQ (host.starts, 2);
    EXPECT_EQ (host.selectedIds, (std::vector<int>{2, 4, 2}));
}

// A show with no song to play empties the players of the show before it; its summary counts
// no time, while the view keeps its 30 seconds.
TEST_F (SetSequenceTest, AShowWithNothingToPlayEmptiesThePlayersAndTakesNoTime)
{
    load ({song (1, 100)});
    ASSERT_EQ (host.empties, 0);

    auto missing = song (2, 0);
    missing.missing = true;
    for (const auto& rows : {std::vector<SetSong>{}, std::vector<SetSong>{missing}})
    {
        host.empties = 0;
        host.rows = rows;
        sequence.setCurrentSet (8 + (int)rows.size(), false);
        EXPECT_EQ (host.empties, 1);
        EXPECT_EQ (sequence.loadedIndex(), -1);
        EXPECT_EQ (sequence.getTotalTimeText(), "0:00:00");
        EXPECT_DOUBLE_EQ (sequence.totalLength, 30.0);
    }
}

// A library edit that left the loaded song's row, light show, track and files as they were
// keeps it in the players; any change of them, or a library opened anew (a restore), does not.
TEST_F (SetSequenceTest, ALibraryEditKeepsTheLoadedSongOnlyWhenItLeftItAsItWas)
{
    const std::pair<const char*, std::function<void (SetSong&)>> edits[] = {
        {"another light show", [] (SetSong& s) { s.lightShowId = 999; }},
        {"the track moved", [] (SetSong& s) { s.audioPath = "Moved/Song.wav"; }},
        {"another click track", [] (SetSong& s) { s.clickPath = "Click.wav"; }},
        {"a trim", [] (SetSong& s) { s.trimStart = 1.5; }},
        {"the library reopened", [] (SetSong& s) { s.libraryOpening = 2; }},
        {"its row gone", [] (SetSong& s) { s.setElementId = 99; }},
    };

    load ({song (1, 10), song (2, 10), song (3, 10)});
    sequence.loadElement (1, true, true, false);
    host.rows[0].displayName = "A song renamed";
    EXPECT_TRUE (sequence.loadedSongUnchanged());
    const auto selectionsBefore = host.selectedIds.size();
    sequence.reloadAfterLibraryEdit (true, true);
    EXPECT_EQ (host.selectedIds.size(), selectionsBefore) << "the song is not put back: it plays on";
    EXPECT_EQ (loadedId(), 2);
    ASSERT_TRUE (sequence.loadedSongUnchanged());

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        auto rows = host.rows;
        edit (host.rows[1]);
        EXPECT_FALSE (sequence.loadedSongUnchanged());
        host.rows = rows;
    }
}

// The playing song deleted from the show: a library edit keeps it while it plays and its light
// show, track and trims are as they were; stopped, or changed, it is not kept.
TEST_F (SetSequenceTest, ALibraryEditKeepsTheDeletedSongThatPlaysOnlyWhileItPlaysAsItWas)
{
    const std::pair<const char*, std::function<void (SetSong&)>> edits[] = {
        {"another light show", [] (SetSong& s) { s.lightShowId = 999; }},
        {"the track moved", [] (SetSong& s) { s.audioPath = "Moved/Song.wav"; }},
        {"a trim", [] (SetSong& s) { s.trimStart = 1.5; }},
        {"its light show gone", [] (SetSong& s) { s.missing = true; }},
    };

    load ({song (1, 10), song (2, 10), song (3, 10)});
    host.library = host.rows;
    sequence.loadElement (1, true, true, false);
    sequence.deleteSelectedSongs();
    ASSERT_EQ (sequence.loadedIndex(), -1);
    EXPECT_TRUE (sequence.loadedSongUnchanged());
    const auto selectionsBefore = host.selectedIds.size();
    sequence.reloadAfterLibraryEdit (true, true);
    EXPECT_EQ (host.selectedIds.size(), selectionsBefore) << "the deleted song is not replaced: it plays on";

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        const auto library = host.library;
        edit (host.library[1]);
        EXPECT_FALSE (sequence.loadedSongUnchanged());
        host.library = library;
    }
    host.playing = false;
    EXPECT_FALSE (sequence.loadedSongUnchanged()) << "stopped, the song that followed it takes its place";

    host.playing = true;
    songEnds();
    EXPECT_EQ (loadedId(), 3) << "its end still leads on to the song that followed it";
}

// What the main window does around a library edit reads the show once, whether the loaded song
// plays on or not, and the show then is as the edit left it.
TEST_F (SetSequenceTest, ALibraryEditReadsTheShowOnce)
{
    struct Case
    {
        const char* what;
        std::function<void (std::vector<SetSong>&)> edit;
        bool kept;
    };
    const Case cases[] = {
        {"another song renamed", [] (std::vector<SetSong>& rows) { rows[0].displayName = "Renamed"; }, true},
        {"the loaded song trimmed", [] (std::vector<SetSong>& rows) { rows[1].trimStart = 1.5; }, false},
        {"the loaded song's row gone", [] (std::vector<SetSong>& rows) { rows.erase (rows.begin() + 1); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host = FakeHost{};
        load ({song (1, 10), song (2, 10), song (3, 10)});
        sequence.loadElement (1, true, true, false);
        c.edit (host.rows);
        host.showReads = 0;

        const bool kept = sequence.loadedSongUnchanged();
        sequence.reloadAfterLibraryEdit (true, kept);

        EXPECT_EQ (kept, c.kept);
        EXPECT_EQ (host.showReads, 1);
        ASSERT_EQ (sequence.getNumElements(), (int)host.rows.size());
        for (size_t i = 0; i < host.rows.size(); ++i)
        {
            EXPECT_EQ (sequence.getSongs()[i].displayName, host.rows[i].displayName);
            EXPECT_EQ (sequence.getSongs()[i].trimStart, host.rows[i].trimStart);
        }
    }
}

// An undo reads the show again, with a song added before the current one meanwhile: the same
// songs stay selected, so next goes on from the current song instead of jumping to the last.
TEST_F (SetSequenceTest, AReloadKeepsTheSelectionSoThatNextFollowsTheCurrentSong)
{
    load ({song (1, 10), song (2, 10), song (3, 10), song (4, 10)});
    sequence.loadElement (1, true, true, false);

    host.rows.insert (host.rows.begin(), song (5, 10));
    sequence.reloadElements (false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{2}));

    sequence.selectNextSong (false, false);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{3}));
    EXPECT_EQ (sequence.getSongs()[3].setElementId, 3);
}

// The playing song deleted, then its deletion undone: it is the loaded, selected song again,
// and its end leads on to the song after it by its own auto-start.
TEST_F (SetSequenceTest, ThePlayingSongDeletedAndBroughtBackByUndoIsTheLoadedSongAgain)
{
    load ({song (1, 10), song (2, 10, true), song (3, 10), song (4, 10)});
    sequence.loadElement (1, true, true, false);
    const auto rows = host.rows;

    sequence.deleteSelectedSongs();
    ASSERT_EQ (sequence.loadedIndex(), -1);
    host.rows = rows;
    sequence.reloadElements (false);

    ASSERT_EQ (sequence.loadedIndex(), 1);
    EXPECT_EQ (loadedId(), 2);
    EXPECT_TRUE (sequence.getSongs()[1].loaded);
    EXPECT_EQ (selectedIndices(), (std::vector<int>{1}));

    const int startsBefore = host.starts;
    songEnds();
    EXPECT_EQ (loadedId(), 3);
    EXPECT_EQ (host.starts, startsBefore + 1);
}

// The song goes back into the players at once while the set player is shown, else only when it
// is shown again (and once); when the edit took its row (its track was deleted), the song that
// followed it goes in its place.
TEST_F (SetSequenceTest, AfterALibraryEditTheLoadedSongGoesBackIntoThePlayersWhenTheSetPlayerIsShown)
{
    struct Case
    {
        bool shown;
        bool rowGone;
        int expected;
    };
    for (const auto& c : {Case{true, false, 2}, Case{false, false, 2}, Case{true, true, 3}, Case{false, true, 3}})
    {
        SCOPED_TRACE (juce::String (c.shown ? "shown" : "hidden") + (c.rowGone ? ", row gone" : ""));
        host = FakeHost{};
        load ({song (1, 10), song (2, 10), song (3, 10)});
        sequence.loadElement (1, true, true, false);
        host.selectedIds.clear();
        const int startsBefore = host.starts;
        if (c.rowGone)
            host.rows.erase (host.rows.begin() + 1);

        sequence.reloadAfterLibraryEdit (c.shown, false);
        if (!c.shown)
        {
            EXPECT_TRUE (host.selectedIds.empty());
            sequence.putSongBack();
        }
        sequence.putSongBack();

        EXPECT_EQ (host.selectedIds, (std::vector<int>{c.expected}));
        ASSERT_NE (sequence.loadedIndex(), -1);
        EXPECT_EQ (loadedId(), c.expected);
        EXPECT_EQ (host.starts, startsBefore);
    }
}

TEST_F (SetSequenceTest, QueuedSongIsStillTheOneLoadedAfterAnEditBeforeIt)
{
    load ({song (1, 10), song (2, 10), song (3, 10)});
    sequence.loadElement (1, true, true, false);
    sequence.getSongs()[2].selected = true;
    sequence.cueSelectedSong (false);
    ASSERT_EQ (sequence.queuedIndex(), 2);

    sequence.moveElement (2, 0); // 3, 1, 2
    for (auto& s : sequence.getSongs())
        s.selected = s.setElementId == 1;
    sequence.deleteSelectedSongs();
    ASSERT_EQ (sequence.queuedIndex(), 0);

    host.playing = false;
    sequence.playerStateChanged (2, true);
    EXPECT_EQ (loadedId(), 3);
}

TEST_F (SetSequenceTest, MissingFileLocatedLoadsOnlyTheRebuiltSong)
{
    auto missing = song (2, 10);
    missing.fileExists = false;
    load ({song (1, 10), missing});
    host.locate = true;
    host.rows[1].fileExists = true;
    sequence.loadElement (1, true, false, false);
    EXPECT_EQ (loadedId(), 2);
    EXPECT_FALSE (sequence.getSongs()[0].loaded);
}

TEST_F (SetSequenceTest, DropBeforeTheCurrentSongDoesNotReloadIt)
{
    load ({song (1, 10), song (2, 10)});
    sequence.loadElement (1, true, true, false);
    host.selectedIds.clear();

    host.rows.insert (host.rows.begin(), song (9, 10));
    sequence.setCurrentSet (7, true);
    EXPECT_TRUE (host.selectedIds.empty());
    EXPECT_EQ (loadedId(), 2);
    EXPECT_EQ (sequence.loadedIndex(), 2);
}

TEST_F (SetSequenceTest, MissingFileThatIsNotLocatedLoadsNothingAndRefreshes)
{
    auto missing = song (1, 10);
    missing.fileExists = false;
    load ({missing});
    EXPECT_EQ (sequence.loadedIndex(), -1);
    EXPECT_TRUE (host.selectedIds.empty());
    EXPECT_EQ (host.refreshes, 1);
}

TEST_F (SetSequenceTest, ColourCyclesFromTheLastSelectedSong)
{
    auto rows = std::vector<SetSong>{song (1, 10), song (2, 10), song (3, 10)};
    rows[0].colour = 3;
    rows[2].colour = 4;
    load (rows);
    sequence.getSongs()[2].selected = true;
    sequence.cycleSelectedColour();
    EXPECT_EQ (host.colourWrites, (std::vector<int>{0, 0}));
    EXPECT_EQ (sequence.getSongs()[0].colour, 0);
    EXPECT_EQ (sequence.getSongs()[1].colour, 0);
}

TEST (SetTime, FormatsHoursWithoutWrappingAtADay)
{
    const struct
    {
        double seconds;
        bool withSeconds;
        const char* text;
    } cases[] = {{0.0, true, "0:00:00"},    {3930.9, true, "1:05:30"}, {59.99, false, "0:00"},
                 {87300.0, false, "24:15"}, {90600.0, false, "25:10"}, {45296.0, true, "12:34:56"}};
    for (const auto& c : cases)
        EXPECT_EQ (formatSetTime (c.seconds, c.withSeconds), c.text) << c.seconds;
}

TEST_F (SetSequenceTest, FinishEstimateAfterMidnightReadsPastTwentyFour)
{
    load ({song (1, 45 * 60)});
    host.clock = 23 * 3600 + 30 * 60;
    EXPECT_EQ (sequence.getFinishTimeText(), "24:15");
    EXPECT_EQ (sequence.getTotalTimeText(), "0:45:00");
}

// The running order against a small model of where the show stands. The model never reorders
// its songs: a song keeps its place in `ids` whether it is in the show, deleted while it plays
// (the loaded song no longer in the show), or deleted; undo and redo only change which are in
// the show. Next, previous and the end of a song all go on from the loaded song's place.
//
// Time is part of it: a pause, a next, a previous or a cue leaves its fade-out running, and the
// end of the song may come before that fade ends; the players may switch to the armed song, or
// reach an end, before the window has taken it in (the set player shown or hidden meanwhile).
namespace
{
enum class Op
{
    play,
    stop,
    deleteLoaded,
    deleteNext,
    deletePrevious,
    undo,
    redo,
    edit,
    trimEdit,
    next,
    previous,
    end,
    follow,
    pause,
    nextInFade,
    previousInFade,
    cueInFade,
    fadeEnds,
    endUnseen,
    tick,
    hide,
    show,
    autoStartToggled
};
constexpr int numOps = (int)Op::autoStartToggled + 1;

const char* nameOf (Op op)
{
    static const char* names[] = {"play",
                                  "stop",
                                  "delete loaded",
                                  "delete next",
                                  "delete previous",
                                  "undo",
                                  "redo",
                                  "edit",
                                  "trim edit",
                                  "next",
                                  "previous",
                                  "end",
                                  "end, the players going on with the armed song",
                                  "pause",
                                  "next, its fade running",
                                  "previous, its fade running",
                                  "a double-click two songs on, its fade running",
                                  "the fade ends",
                                  "the players reach the end, the window not told",
                                  "a player tick",
                                  "another view shown",
                                  "the set player shown",
                                  "auto-start of the loaded song switched"};
    return names[(int)op];
}

struct ShowModel
{
    std::vector<SetSong> all; // every song of the show as first loaded, in its order
    std::vector<bool> inShow;
    std::vector<std::vector<bool>> undoable, redoable;
    int loaded = -1; // place in `all` of the running order's loaded song; -1: none
    int held = -1;   // what the players hold: the loaded song, or one they switched to by themselves
    bool playing = false;
    bool fading = false;
    int selected = -1; // place in `all` of the one selected song; -1: none
    int cued = -1;     // the song to load at the stop or the end
    bool cuedStarts = false;
    bool shown = true;
    // Ends the players reached that the running order has not taken in: a switch to the song at a
    // place, or (-1) an end with nothing switched to, with whether a fade-out ran into it.
    struct End
    {
        int switchedTo = -1;
        bool inAFadeOut = false;
    };
    std::vector<End> pending;

    bool gone() const { return loaded != -1 && !inShow[(size_t)loaded]; }
    bool playable (int place) const { return inShow[(size_t)place] && !all[(size_t)place].missing; }
    int count() const { return (int)all.size(); }

    // The first playable place from `from` on, stepping by `step`, within the show's ends.
    int playableFrom (int from, int step) const
    {
        for (int i = from; i >= 0 && i < count(); i += step)
            if (playable (i))
                return i;
        return -1;
    }

    int after() const
    {
        if (loaded == -1)
            return -1;
        for (int k = 1; k <= count(); ++k)
            if (playable ((loaded + k) % count()))
                return (loaded + k) % count();
        return -1;
    }

    void load (int place, bool start)
    {
        loaded = selected = held = place;
        playing = start && place != -1;
        fading = false;
        if (place != -1)
            all[(size_t)place].fileExists = true; // a missing file is located when the show reaches it
    }

    // A deleted song stays only while it plays.
    void settle()
    {
        if (gone() && !playing && cued == -1)
            load (after(), false);
    }

    // The ends taken in, in order: a switch makes the song switched to the loaded one, shown or
    // not; an end leads on while the set player is shown, to a cued song first.
    void takeIn()
    {
        for (const auto& end : std::exchange (pending, {}))
        {
            if (end.switchedTo != -1)
                loaded = selected = end.switchedTo;
            else if (shown && cued != -1)
                load (std::exchange (cued, -1), cuedStarts);
            else if (shown)
                load (after(), !end.inAFadeOut && all[(size_t)loaded].autoStart);
        }
    }

    // A stop seen while shown loads the cued song.
    void stopped()
    {
        playing = fading = false;
        if (shown && cued != -1)
            load (std::exchange (cued, -1), cuedStarts);
        else if (shown)
            settle();
    }

    bool switchPending() const
    {
        return std::any_of (pending.begin(), pending.end(), [] (const End& e) { return e.switchedTo != -1; });
    }

    void remove (int place)
    {
        undoable.push_back (inShow);
        redoable.clear();
        inShow[(size_t)place] = false;
        selected = -1; // it was selected alone to be deleted
        settle();
    }

    void restore (std::vector<std::vector<bool>>& from, std::vector<std::vector<bool>>& to)
    {
        const bool wasGone = gone();
        to.push_back (inShow);
        inShow = from.back();
        from.pop_back();
        if (wasGone && !gone())
            selected = loaded;
        if (selected != -1 && !inShow[(size_t)selected])
            selected = -1;
        settle();
    }

    // The target of next (+1) or previous (-1); -1 when nothing is selected.
    int step (int direction)
    {
        int target;
        if (selected == -1 && gone())
        {
            target = playableFrom (loaded + direction, direction);
            if (target == -1)
                return -1;
        }
        else if (selected == -1)
            target = direction > 0 ? lastInShow() : firstInShow();
        else
        {
            target = selected;
            for (int i = selected + direction; i >= 0 && i < count(); i += direction)
                if (inShow[(size_t)i])
                {
                    target = i;
                    break;
                }
        }
        const int forward = playableFrom (target, direction);
        selected = forward != -1 ? forward : playableFrom (target, -direction);
        return selected;
    }

    int firstInShow() const
    {
        for (int i = 0; i < count(); ++i)
            if (inShow[(size_t)i])
                return i;
        return -1;
    }

    int lastInShow() const
    {
        for (int i = count() - 1; i >= 0; --i)
            if (inShow[(size_t)i])
                return i;
        return -1;
    }

    // The song of the show next to the loaded one's place (any, missing or not), or -1.
    int neighbour (int direction) const
    {
        if (loaded == -1)
            return -1;
        for (int i = loaded + direction; i >= 0 && i < count(); i += direction)
            if (inShow[(size_t)i])
                return i;
        return -1;
    }
};

class RunningOrderModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto locatable = song (4, 40);
        locatable.fileExists = false; // located when the show reaches it
        auto gone = song (3, 0);
        gone.missing = true;
        model.all = {song (1, 10), song (2, 20, true), gone, locatable, song (5, 50, true), song (6, 60)};
        model.inShow.assign (model.all.size(), true);
        host.locate = true;
        host.rows = host.library = model.all;
        sequence.setCurrentSet (7, false);
        model.load (0, false);
    }

    // The show as first loaded, nothing deleted, nothing to undo.
    void restart()
    {
        host = FakeHost{};
        model = ShowModel{};
        sequence.clearElements();
        SetUp();
    }

    int idAt (int place) const { return place == -1 ? -1 : model.all[(size_t)place].setElementId; }

    int indexInShow (int place) const
    {
        const auto& songs = sequence.getSongs();
        for (size_t i = 0; i < songs.size(); ++i)
            if (place != -1 && songs[i].setElementId == idAt (place))
                return (int)i;
        return -1;
    }

    void selectOnly (int place)
    {
        for (auto& s : sequence.getSongs())
            s.selected = s.setElementId == idAt (place);
    }

    // The players reach the end of what they play: they go on with the armed song unless a
    // fade-out holds it back; the window has not heard of it yet.
    void reachEnd()
    {
        if (host.armedId != -1 && !host.fading)
        {
            for (const auto& row : host.rows)
                if (row.setElementId == host.armedId)
                    host.held = row;
            host.selectedIds.push_back (host.armedId);
            host.ends.push_back ({host.armedId, false});
            host.armedId = -1;
            model.held = placeOf (host.held.setElementId);
            model.pending.push_back ({model.held, false});
            return;
        }
        host.ends.push_back ({-1, host.fading});
        model.pending.push_back ({-1, host.fading});
        host.playing = host.fading = false;
        model.playing = model.fading = false;
    }

    int placeOf (int id) const
    {
        for (int i = 0; i < model.count(); ++i)
            if (idAt (i) == id)
                return i;
        return -1;
    }

    // A cue that leaves its fade running; a stop when nothing plays.
    void cueInFade (const std::function<void()>& cue, int target, bool starts)
    {
        const int fadesBefore = host.fades;
        cue();
        if (target == -1 || target == model.loaded)
            return;
        model.cued = target;
        model.cuedStarts = starts;
        if (model.playing)
            model.fading = true;
        else if (host.fades != fadesBefore)
        {
            // Nothing played: the players report the stop at once.
            sequence.playerStateChanged (2, host.shown);
            model.stopped();
        }
    }

    // Applies one operation to both; false when it does not apply now.
    bool apply (Op op)
    {
        // Edits are tried where the show stands still: nothing cued, fading or untold.
        const bool settled = model.cued == -1 && !model.fading && model.pending.empty() && model.shown;
        switch (op)
        {
            // Play, pause and stop take in the players' ends first, as the buttons and the remote
            // control have them do: the end came before the press.
            case Op::play:
                if (host.playing || model.loaded == -1)
                    return false;
                sequence.takeInPlayersEnds();
                model.takeIn();
                if (!host.playing && model.held != -1)
                {
                    host.startPlayers();
                    model.playing = true;
                }
                return true;
            case Op::stop:
                if (!host.playing)
                    return false;
                sequence.takeInPlayersEnds();
                model.takeIn();
                host.playing = host.fading = false;
                sequence.playerStateChanged (2, host.shown);
                model.stopped();
                return true;
            case Op::pause:
                if (!host.playing || host.fading)
                    return false;
                sequence.takeInPlayersEnds();
                model.takeIn();
                if (host.playing && !host.fading)
                {
                    host.stopPlayersWithFade();
                    model.fading = true;
                }
                return true;
            case Op::fadeEnds:
                if (!host.fading)
                    return false;
                host.playing = host.fading = false;
                sequence.playerStateChanged (2, host.shown);
                model.takeIn();
                model.stopped();
                return true;
            case Op::nextInFade:
            case Op::previousInFade:
            {
                const int direction = op == Op::nextInFade ? 1 : -1;
                model.takeIn();
                cueInFade (
                    [&] {
                        direction > 0 ? sequence.selectNextSong (true, true) : sequence.selectPreviousSong (true, true);
                    },
                    model.step (direction), true);
                return true;
            }
            case Op::cueInFade:
            {
                // A double-click on the song two places on in the show, as the set timeline
                // does it: the players' ends first, then the selection, then the cue.
                sequence.takeInPlayersEnds();
                model.takeIn();
                const auto& songs = sequence.getSongs();
                if (model.loaded == -1 || model.gone() || songs.size() < 3)
                    return true;
                const int target =
                    placeOf (songs[(size_t)(indexInShow (model.loaded) + 2) % songs.size()].setElementId);
                if (model.all[(size_t)target].missing)
                    return true;
                selectOnly (target);
                model.selected = target;
                cueInFade ([&] { sequence.cueSelectedSong (false); }, target, false);
                return true;
            }
            case Op::endUnseen:
                if (!host.playing)
                    return false;
                reachEnd();
                return true;
            case Op::tick:
                sequence.playerStateChanged (5, host.shown);
                model.takeIn();
                return true;
            case Op::hide:
            case Op::show:
                if (host.shown == (op == Op::show))
                    return false;
                host.shown = model.shown = op == Op::show;
                // As the set player does when it is hidden or shown.
                op == Op::show ? sequence.putSongBack() : sequence.rearm();
                if (op == Op::show)
                {
                    model.takeIn();
                    model.settle();
                }
                return true;
            case Op::autoStartToggled:
            {
                if (!settled || model.loaded == -1 || model.gone())
                    return false;
                auto& flag = model.all[(size_t)model.loaded].autoStart;
                flag = !flag;
                for (auto* songs : {&host.rows, &host.library, &sequence.getSongs()})
                    for (auto& row : *songs)
                        if (row.setElementId == idAt (model.loaded))
                            row.autoStart = flag;
                // As a double-click on the song's option does it.
                sequence.rearm();
                return true;
            }
            case Op::deleteLoaded:
            case Op::deleteNext:
            case Op::deletePrevious:
            {
                const int place = op == Op::deleteLoaded ? (model.gone() ? -1 : model.loaded)
                                                         : model.neighbour (op == Op::deleteNext ? 1 : -1);
                if (place == -1 || !settled)
                    return false;
                selectOnly (place);
                sequence.deleteSelectedSongs();
                model.remove (place);
                return true;
            }
            case Op::undo:
            case Op::redo:
            {
                auto& from = op == Op::undo ? host.undoable : host.redoable;
                auto& to = op == Op::undo ? host.redoable : host.undoable;
                if (from.empty() || !settled)
                    return false;
                to.push_back (host.rows);
                // The show's songs of that step, as the library has them now: trims and files
                // are no part of the show's undo steps.
                host.rows.clear();
                for (const auto& row : from.back())
                    for (const auto& now : host.library)
                        if (now.setElementId == row.setElementId)
                            host.rows.push_back (now);
                from.pop_back();
                // As the set player does after an undo or redo it is shown for.
                sequence.reloadElements (false);
                sequence.putSongBack();
                op == Op::undo ? model.restore (model.undoable, model.redoable)
                               : model.restore (model.redoable, model.undoable);
                return true;
            }
            case Op::edit:
            case Op::trimEdit:
            {
                if (!settled)
                    return false;
                if (op == Op::trimEdit)
                {
                    if (model.loaded == -1 || model.gone())
                        return false;
                    for (auto* songs : {&host.rows, &host.library})
                        for (auto& row : *songs)
                            if (row.setElementId == idAt (model.loaded))
                                row.trimEnd = host.held.trimEnd + 1.0;
                    model.load (model.loaded, false); // back in the players at its start
                }
                // What the main window does around a library edit.
                const bool kept = sequence.loadedSongUnchanged();
                if (!kept)
                {
                    host.held = FakeHost::nothingHeld();
                    host.playing = host.fading = false;
                    host.armedId = -1;
                }
                sequence.reloadAfterLibraryEdit (true, kept);
                return true;
            }
            case Op::next:
            case Op::previous:
            {
                // The fade runs to its end before anything else happens.
                const int fadesBefore = host.fades;
                op == Op::next ? sequence.selectNextSong (true, true) : sequence.selectPreviousSong (true, true);
                model.takeIn();
                const int target = model.step (op == Op::next ? 1 : -1);
                if (target != -1 && target != model.loaded)
                {
                    model.cued = target;
                    model.cuedStarts = true;
                }
                if (host.fades != fadesBefore)
                {
                    host.playing = host.fading = false;
                    sequence.playerStateChanged (2, host.shown);
                    model.stopped();
                }
                return true;
            }
            case Op::end:
            case Op::follow:
            {
                // The end with the window told at once; "follow" only when a song is armed.
                if (!host.playing || (op == Op::follow && host.armedId == -1))
                    return false;
                reachEnd();
                sequence.playerStateChanged (host.playing ? 9 : 3, host.shown);
                model.takeIn();
                return true;
            }
        }
        return false;
    }

    // The song the players may go on with by themselves: the one the loaded song's end starts,
    // when its file is there to be armed.
    int expectedFollower() const
    {
        const int after = model.after();
        if (model.loaded == -1 || !model.all[(size_t)model.loaded].autoStart || after == -1 || after == model.loaded ||
            !model.all[(size_t)after].fileExists || model.cued != -1)
            return -1;
        return indexInShow (after);
    }

    // The song armed in the players: the follower while shown, none while a switch is untold.
    int expectedArmedId() const
    {
        if (!model.shown || model.switchPending())
            return -1;
        const int follower = expectedFollower();
        return follower == -1 ? -1 : sequence.getSongs()[(size_t)follower].setElementId;
    }

    // Where the show stands, as the sequence and its players have it, against the model.
    juce::String mismatch() const
    {
        juce::StringArray found;
        const auto& songs = sequence.getSongs();
        std::vector<int> inShow, expectedInShow, selected;
        for (const auto& s : songs)
        {
            inShow.push_back (s.setElementId);
            if (s.selected)
                selected.push_back (s.setElementId);
        }
        for (int i = 0; i < model.count(); ++i)
            if (model.inShow[(size_t)i])
                expectedInShow.push_back (idAt (i));

        if (inShow != expectedInShow)
            found.add ("the show's songs differ");
        if (host.held.setElementId != idAt (model.held))
            found.add ("the players hold song " + juce::String (host.held.setElementId) + ", expected " +
                       juce::String (idAt (model.held)));
        if (host.playing != model.playing)
            found.add (host.playing ? "playing, expected stopped" : "stopped, expected playing");
        if (host.fading != model.fading)
            found.add (host.fading ? "fading out, expected not" : "not fading out, expected so");
        if (sequence.queuedIndex() != indexInShow (model.cued))
            found.add ("cued " + juce::String (sequence.queuedIndex()) + ", expected " +
                       juce::String (indexInShow (model.cued)));
        if (host.armedId != expectedArmedId())
            found.add ("armed song " + juce::String (host.armedId) + ", expected " + juce::String (expectedArmedId()));
        if (sequence.loadedIndex() != (model.gone() ? -1 : indexInShow (model.loaded)))
            found.add ("loaded index " + juce::String (sequence.loadedIndex()));
        if (sequence.songAfterLoaded() != indexInShow (model.after()))
            found.add ("the song after the loaded one is at " + juce::String (sequence.songAfterLoaded()) +
                       ", expected " + juce::String (indexInShow (model.after())));
        if (selected != (model.selected == -1 ? std::vector<int>{} : std::vector<int>{idAt (model.selected)}))
            found.add ("selected " + juce::String (selected.empty() ? -1 : selected.front()) + ", expected " +
                       juce::String (idAt (model.selected)));
        if (sequence.followerIndex() != expectedFollower())
            found.add ("the players would go on with the song at " + juce::String (sequence.followerIndex()) +
                       ", expected " + juce::String (expectedFollower()));
        for (const auto& row : host.rows)
            if (row.setElementId == host.held.setElementId && row.trimEnd != host.held.trimEnd)
                found.add ("the players hold an older version of the song");
        return found.joinIntoString ("; ");
    }

    // Runs the operations, checking after each; returns what went wrong first, or nothing.
    juce::String run (const std::vector<Op>& ops)
    {
        juce::String done = "load";
        if (const auto wrong = mismatch(); wrong.isNotEmpty())
            return done + ": " + wrong;
        for (const auto op : ops)
        {
            if (!apply (op))
                continue;
            done << ", " << nameOf (op);
            if (const auto wrong = mismatch(); wrong.isNotEmpty())
                return done + ": " + wrong;
        }
        return {};
    }

    FakeHost host;
    SetSequence sequence{host};
    ShowModel model;
};
} // namespace

// The deletions and edits that have misdirected the show on stage, each with where it must
// stand at the end (the loaded song, by element id; -1 for nothing).
TEST_F (RunningOrderModel, NamedSequencesEndWhereTheShowMustStand)
{
    const struct
    {
        const char* name;
        std::vector<Op> ops;
        int loadedId;
        bool playing;
    } cases[] = {
        {"the playing song deleted, then the song after it: next goes on",
         {Op::next, Op::deleteLoaded, Op::deleteNext, Op::next},
         4,
         true},
        {"the playing song deleted, then the song after it: its end goes on",
         {Op::next, Op::deleteLoaded, Op::deleteNext, Op::end},
         4,
         true},
        {"the playing song deleted, then the song before it: previous goes on",
         {Op::next, Op::next, Op::deleteLoaded, Op::deletePrevious, Op::previous},
         2,
         true},
        {"the loaded song deleted while stopped: the song after it plays", {Op::deleteLoaded, Op::play}, 2, true},
        {"the opener deleted after a stop: the second song waits", {Op::play, Op::stop, Op::deleteLoaded}, 2, false},
        {"the playing second song deleted: previous goes to the first",
         {Op::next, Op::deleteLoaded, Op::previous},
         1,
         true},
        {"the playing song deleted before a missing song: next goes to the next playable one",
         {Op::next, Op::deleteLoaded, Op::next},
         4,
         true},
        {"only its end trim changed: the new version goes into the players", {Op::next, Op::trimEdit}, 2, false},
        {"the deleted playing song stopped gives way, and undo brings it back unloaded",
         {Op::next, Op::deleteLoaded, Op::stop, Op::undo},
         4,
         false},
        {"the deleted playing song brought back by undo is the loaded song again",
         {Op::next, Op::deleteLoaded, Op::undo, Op::end},
         4,
         true},
        // Song 5 plays, song 6 armed to follow it; then something in its last moments.
        {"a pause in the last moments: the show stops, the next song loaded",
         {Op::next, Op::next, Op::next, Op::pause, Op::end},
         6,
         false},
        {"previous in the last moments: the song asked for plays",
         {Op::next, Op::next, Op::next, Op::previousInFade, Op::end},
         4,
         true},
        {"a double-click in the last moments: the song stands loaded, the cue gone",
         {Op::next, Op::next, Op::next, Op::cueInFade, Op::end},
         1,
         false},
        {"previous right after the players' switch: the song before the one now playing",
         {Op::next, Op::next, Op::next, Op::endUnseen, Op::previous},
         5,
         true},
        {"next right after the players' switch to the last song: it plays on",
         {Op::next, Op::next, Op::next, Op::endUnseen, Op::next},
         6,
         true},
        {"another view shown at the switch: shown again, the song that plays is the loaded one",
         {Op::next, Op::next, Op::next, Op::endUnseen, Op::hide, Op::tick, Op::show},
         6,
         true},
        {"a next song that ends before the window catches up: played once, the show goes on",
         {Op::next, Op::next, Op::next, Op::endUnseen, Op::endUnseen, Op::tick},
         1,
         false},
        {"auto-start switched off in the last moments: the end stops the show",
         {Op::next, Op::next, Op::next, Op::autoStartToggled, Op::end},
         6,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restart();
        const auto wrong = run (c.ops);
        EXPECT_TRUE (wrong.isEmpty()) << wrong;
        EXPECT_EQ (host.held.setElementId, c.loadedId);
        EXPECT_EQ (host.playing, c.playing);
    }
}

// Many sequences drawn from a fixed seed, so a failure reproduces; the first wrong step is shown
// with the steps that led to it.
TEST_F (RunningOrderModel, RandomSequencesKeepToTheModel)
{
    juce::Random random (4242);
    for (int sequenceNumber = 0; sequenceNumber < 2000; ++sequenceNumber)
    {
        restart();
        std::vector<Op> ops;
        for (int i = 0; i < 16; ++i)
            ops.push_back ((Op)random.nextInt (numOps));
        const auto wrong = run (ops);
        ASSERT_TRUE (wrong.isEmpty()) << "sequence " << sequenceNumber << ": " << wrong;
    }
}
