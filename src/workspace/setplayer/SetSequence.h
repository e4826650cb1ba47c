#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// One song of the loaded show as the running order sees it: the light show it plays, the track's
// files and trims, and the flags the set timeline draws.
struct SetSong
{
    int setElementId = 0;
    int lightShowId = 0;
    int audioFileId = 0;
    juce::String displayName, folder, audioPath, clickPath;
    bool fileExists = true;
    // Its light show or its track has no row any more: nothing to play or to locate.
    bool missing = false;
    // Which opening of the library it was read from: a restore reopens the library, after which
    // the same ids may stand for other tracks and light shows.
    int libraryOpening = 0;
    double trimStart = 0.0, trimEnd = 0.0;
    double length = 0.0;   // trimmed
    double position = 0.0; // seconds played in this song
    bool autoStart = false, loop = false;
    float playOrder = 0.0f;
    int colour = 0;
    bool selected = false, loaded = false, playing = false;
};

// The show's playback sequence and running order, apart from any window: which song is loaded
// into the two file players, what follows the end of a song, cueing, next and previous, moves,
// colours and deletion. Everything outside (players, database, screen, dialogs, clock) is reached
// through Host. Message thread only.
//
// It alone decides what plays when a song ends. It hands the players the song to switch to by
// themselves at the end (armFollower), again after every operation that may change it; and it
// takes in every end the players reached, a switch or an end with nothing to switch to, once
// each (takeInPlayersEnds), before anything that depends on what plays now.
class SetSequence
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;

        // The show's songs in PlayOrder, ties by element id; its layout (true for the grid).
        virtual std::vector<SetSong> readSongs (int setId) = 0;
        // One song as its light show and track are now, whether or not its row is still there.
        virtual SetSong readSong (int setElementId, int lightShowId) = 0;
        virtual bool readGridMode (int setId) = 0;

        // The main and the click player, always moved together.
        virtual void preload (const std::vector<SetSong>&) = 0;
        virtual void selectInPlayers (const SetSong&, bool loop) = 0;
        virtual void emptyPlayers() = 0; // and the waveform, light show and memo on screen
        virtual bool playersHold (const SetSong&) = 0;
        virtual void startPlayers() = 0;
        virtual void stopPlayersWithFade() = 0;
        virtual bool playerHasTrack() = 0; // false when the song could not be decoded
        virtual bool isPlaying() = 0;
        virtual double playedSeconds() = 0; // main position less the output latency

        // Missing files: true when the user located it; otherwise the caller gives up.
        virtual bool locateMissingFile (int audioFileId) = 0;
        virtual void refreshAll() = 0;
        virtual void holdNotifications (bool hold) = 0;

        // The song's waveform, light show and memo text on screen.
        virtual void showSong (const SetSong&) = 0;
        // The same for a song the players went on with by themselves at the end of the one
        // before: it plays already, from its start, and its light show fires already.
        virtual void showFollowedSong (const SetSong&) = 0;

        // One end the players reached: they switched to the song armed to follow (its row), or
        // the song they played ended with nothing to switch to (followedId -1), a fade-out
        // running into it or not.
        struct PlayersEnd
        {
            int followedId = -1;
            bool inAFadeOut = false;
        };
        // The ends reached since last asked, in order; each is given once.
        virtual std::vector<PlayersEnd> takePlayersEnds() { return {}; }
        // Whether the set player is the view shown.
        virtual bool isShown() { return true; }
        // The song for the players to switch to where the loaded one ends: false when they cannot
        // take it now (its files still opening, or not readable). Replaces any armed before.
        virtual bool armFollower (const SetSong&) { return false; }
        virtual void disarmFollower() {}
        // The follower last armed is still armed in the players, not switched to nor dropped.
        virtual bool followerArmed() { return false; }

        virtual bool confirmDelete() = 0;
        virtual void saveOrderAndColours (const std::vector<SetSong>&) = 0;
        virtual void deleteSongs (const std::vector<int>& setElementIds, const std::vector<SetSong>& remaining) = 0;
        virtual void writeOrderAndColour (const SetSong&) = 0;

        virtual void zoomToElement (int) {}
        virtual void viewChanged() {} // layout, ruler and repaint
        virtual int secondsOfDay() = 0;
    };

    explicit SetSequence (Host&);

    void setCurrentSet (int setId, bool keepView);
    void reloadElements (bool resetZoom);
    void clearElements();
    void loadElement (int index, bool force, bool start, bool loop);

    // The index of the song loaded into the players; -1 when none is, or when its row was deleted
    // while it played.
    int loadedIndex() const;
    // The index of the song to load once the players have stopped; -1 when none is cued.
    int queuedIndex() const;
    // The song the show goes on with when the loaded one ends: the first playable song after the
    // place where the loaded song stands (a deleted one included), wrapping past the last to the
    // first; -1 when there is none.
    int songAfterLoaded() const;

    // The loaded song's row was deleted while it played, and it still plays.
    bool deletedSongPlays() { return standing.gone && host.isPlaying(); }
    // True when a library edit has left the loaded song as the players have it: its row, light
    // show, track, click track and trims; or, for the song deleted from the show while it
    // plays, its light show, track, click track and trims. It can then play on through the edit.
    // The show's rows it reads are the ones the reload after the same edit uses.
    bool loadedSongUnchanged();
    // After a library edit the show is read again, unless loadedSongUnchanged has just read it
    // for this edit: an edit reads the show once. A song kept in the players plays on; when
    // the edit emptied them, its song goes back into them (putSongBack) at once when the set
    // player is shown, else when it is next shown, so that the view shown meanwhile keeps its
    // own empty players and timeline.
    void reloadAfterLibraryEdit (bool shown, bool songKept);
    // Called whenever the set player is shown or has read its show again: the loaded song goes
    // back into the players, stopped at its start, when a library edit took it out; a deleted
    // song that no longer plays gives way to the song that followed it, loaded and stopped.
    void putSongBack();

    void cueSelectedSong (bool playImmediately);
    void selectNextSong (bool cue, bool playImmediately);
    void selectPreviousSong (bool cue, bool playImmediately);

    void moveElement (int from, int to);
    // Alt + up (-1) or alt + down (+1); true when something moved.
    bool moveSelected (int step);
    void saveOrderAndColours();
    void deleteSelectedSongs();
    void cycleSelectedColour();

    // The main player's latest state code, seen only while the set player is visible; the
    // players' ends are taken in first, shown or not.
    void playerStateChanged (int state, bool setPlayerVisible);
    // What the players did at ends since last asked: a switch makes the song switched to the
    // loaded one whether the set player is shown or not; an end with nothing switched to leads on
    // while it is shown (songEnded).
    void takeInPlayersEnds();
    // The loaded song's end, nothing switched to: a cue taken in before it is what follows (the
    // song asked for, started with "play immediately"); otherwise the song after it, started
    // when the loaded song has auto-start and no fade-out ran into the end (a stop asked for in
    // its last moments is still a stop).
    void songEnded (bool inAFadeOut);
    // The song the players are to go on with, handed to them anew when it changed (an edit of
    // auto-start or loop made outside the sequence calls it).
    void rearm();

    // The song the players may switch to by themselves where the loaded one ends, so that
    // songs meant to run back to back do not wait for this thread: what the end of the loaded
    // song would load and start. -1 when its end starts nothing, or when the song must first
    // be loaded here (its file is missing, or a song is cued).
    int followerIndex() const;
    // The players switched to this song (by its row) at the end of the loaded one: it is the
    // loaded song now, as if the end had loaded and started it.
    void followed (int setElementId);

    double getStartTime (int index) const;
    juce::String getTotalTimeText() const;
    juce::String getFinishTimeText() const;

    std::vector<SetSong>& getSongs() noexcept { return songs; }
    const std::vector<SetSong>& getSongs() const noexcept { return songs; }
    int getNumElements() const noexcept { return (int)songs.size(); }

    int setId = -1;
    double visibleStart = 0.0, visibleEnd = 600.0, visibleRange = 600.0;
    double totalLength = 600.0;
    double showPosition = 0.0;
    bool autoZoom = false;
    bool gridMode = false;

private:
    // rowsRead: the show's rows already read, else they are read now.
    void reloadElements (bool resetZoom, std::optional<std::vector<SetSong>> rowsRead);
    int indexOfElement (int setElementId) const;
    // The first song from `index` on (itself included) that can be played, stepping by `step`
    // without wrapping; -1 when there is none.
    int playableFrom (int index, int step) const;
    // The first song that can be played from `index` on (itself included), wrapping past the
    // last to the first; -1 when no song can.
    int playableWrappingFrom (int index) const;
    // Where the loaded song stands between the songs of the show: the index of the first song
    // after it (the show's length when none is), and of the nearest song before it (-1 when
    // none is); both -1 when nothing is loaded.
    int indexAfterLoaded() const;
    int indexBeforeLoaded() const;
    int firstStillThere (const std::vector<int>& ids) const;
    int selectedCount() const;
    void loadQueued();
    // A deleted song that has stopped leaves the players to the song that followed it.
    void giveWayWhenStopped();
    void forgetLoadedSong();
    // What the end of the loaded song leads to: the song after it, started when the loaded one
    // starts its follower and `mayStart`.
    void loadedSongEnded (bool mayStart = true);
    // Whether the loaded song (or the deleted one still playing) has auto-start.
    bool loadedSongStartsNext() const;

    Host& host;
    std::vector<SetSong> songs;

    // Where the show stands, in one place: next, previous, the end of a song and putting a song
    // back all read it. Songs are followed by their rows, so that moves, deletions, undo and
    // drops around them keep the same song loaded and the right one next.
    struct Standing
    {
        // The song in the players; -1: none.
        int loadedId = -1;
        // Its row was deleted while it played. It keeps its place in the order, unseen and not
        // counted, until it stops: right before the nearest of the songs that followed it then
        // still in the show, else right after the nearest of those before it, else first. An
        // undo that brings its row back makes it a song of the show again.
        struct Gone
        {
            std::vector<int> songsAfter, songsBefore; // when it was deleted, nearest first
            SetSong song; // as it was loaded: its auto-start, and what a library edit compares with
        };
        std::optional<Gone> gone;

        // The song cued to be loaded once the players have stopped; -1: none.
        int queuedId = -1;
        bool queuedPlayImmediately = false;

        // A library edit emptied the players, and the loaded song has not been put back yet.
        bool outOfPlayers = false;
    };
    Standing standing;

    // The show's rows as loadedSongUnchanged read them, kept for the reload after the same
    // library edit; every other read or reload of the show drops them.
    std::optional<std::vector<SetSong>> rowsReadForEdit;

    // The song last handed to the players to follow, as it was then.
    std::optional<SetSong> armedSong;
    // Each operation re-arms once, when the outermost one returns: what follows is settled then.
    int operationDepth = 0;
    struct RearmAfter
    {
        SetSequence& sequence;
        explicit RearmAfter (SetSequence& s) : sequence (s) { ++sequence.operationDepth; }
        ~RearmAfter()
        {
            if (--sequence.operationDepth == 0)
                sequence.rearm();
        }
    };
};
