#pragma once

#include <juce_core/juce_core.h>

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
    // The loaded song's row was deleted while it played, and it still plays.
    bool deletedSongPlays() { return loadedIndex == -1 && goneSong.playing && host.isPlaying(); }
    // True when a library edit has left the loaded song as the players have it: its row, light
    // show, track, click track and trims; or, for the song deleted from the show while it
    // plays, its light show, track, click track and trims. It can then play on through the edit.
    bool loadedSongUnchanged();
    // After a library edit the show is read again. A song kept in the players plays on; when
    // the edit emptied them, its song goes back into them (putSongBack) at once when the set
    // player is shown, else when it is next shown, so that the view shown meanwhile keeps its
    // own empty players and timeline.
    void reloadAfterLibraryEdit (bool shown, bool songKept);
    // The loaded song into the players again, stopped at its start; when its row went with the
    // edit, the song that followed it. Nothing unless a library edit took it out.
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

    // The main player's latest state code, seen only while the set player is visible.
    void playerStateChanged (int state, bool setPlayerVisible);

    double getStartTime (int index) const;
    juce::String getTotalTimeText() const;
    juce::String getFinishTimeText() const;

    std::vector<SetSong>& getSongs() noexcept { return songs; }
    const std::vector<SetSong>& getSongs() const noexcept { return songs; }
    int getNumElements() const noexcept { return (int)songs.size(); }

    int setId = -1;
    int loadedIndex = -1;
    double visibleStart = 0.0, visibleEnd = 600.0, visibleRange = 600.0;
    double totalLength = 600.0;
    double showPosition = 0.0;
    int queuedIndex = -1;
    bool queuedPlayImmediately = false;
    bool autoZoom = false;
    bool gridMode = false;

private:
    int indexOfElement (int setElementId) const;
    // The first song from `index` on (itself included) that can be played, stepping by `step`
    // without wrapping; -1 when there is none.
    int playableFrom (int index, int step) const;
    // The first song that can be played from `index` on (itself included), wrapping past the
    // last to the first; -1 when no song can.
    int playableWrappingFrom (int index) const;
    int selectedCount() const;
    void loadQueued();
    int queuedElementId() const;
    // Finds the loaded and the queued song again after the list changed under them.
    void followElements (int queuedId);

    Host& host;
    std::vector<SetSong> songs;
    // The loaded (and the queued) song is followed by its row, so that deletions, undo and drops before it
    // keep the same song loaded and the right one next.
    int loadedElementId = -1;

    // The loaded song's row deleted while its track stays in the players: its end still leads
    // on to the song that followed it (-1: none did, the show wraps), with its auto-start; next
    // and previous go on from where it stood; an undo that brings its row back makes it the
    // loaded song again.
    struct GoneSong
    {
        bool playing = false;
        bool autoStart = false;
        int elementId = -1;
        int nextElementId = -1;
        int previousElementId = -1;
        SetSong song; // as it was read when it was loaded, for a library edit to compare with
    };
    GoneSong goneSong;

    // A library edit emptied the players, and the loaded song has not been put back yet.
    bool songOutOfPlayers = false;
};

juce::String formatSetTime (double seconds, bool withSeconds);
