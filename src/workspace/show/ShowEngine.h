#pragma once

#include "datastore/LightShowModel.h"
#include "datastore/MidiChunkBuffers.h"
#include "workspace/show/TimelineObj.h"
#include "workspace/show/TimelineWindow.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TimelineMemo;

// Turns the backing track's playing position into lighting, memos and MIDI: each tick fires
// the objects of the light show that start or end between the previous tick and now. Also
// builds the object list from the database, checking every cue against the lighting
// controller's current show, and switches the controller's show.
//
// The engine reads the player, calls the lighting control table, and hands memo texts and
// chunks to small seams, so it runs without a display. The WaveEditor owns one and the object
// list and window it works on.
//
// The show keeps its time whatever the window does: once its clock runs (startClock), ticks
// come from a thread of their own that reads the player's played position, and fire from an
// immutable copy of the list (its texts, cues and MIDI chunks, read from the database when the
// list is built) that the message thread replaces whole; MIDI chunks go to the outputs ahead of
// their time with exact time stamps, and are taken back on a stop or a seek.
// Threads: loadFromDb, restart, objectsChanged, prepareFollower, setTempo, the seams, the memo
// panels and the scrubbing tick on the message thread; the firing tick on the clock's thread (or
// the message thread while no clock runs), one at a time, which also switches the controller's
// show at a follower's switch; memo texts reach the panels on the message thread.
class ShowEngine : private juce::AsyncUpdater
{
public:
    // The main player as the engine sees it.
    class Player
    {
    public:
        virtual ~Player() = default;
        virtual double getPosition() = 0;      // seconds from the trim start; any thread
        virtual double getOutputLatency() = 0; // any thread
        virtual bool isPlaying() = 0;          // any thread
        virtual void stopBoth() = 0;           // both players, at once; message thread
        // How many times the player went on by itself with the song armed to follow the one
        // that ended (any thread), and how many of those this thread has taken in since
        // (message thread). A player that never follows counts none.
        virtual juce::uint32 songsSwitched() { return 0; }
        virtual juce::uint32 songsAdopted() { return 0; }
    };

    // A memo panel: an empty text clears it. It is handed at most the beginning of a long
    // text (shownMemoText).
    class MemoPanel
    {
    public:
        virtual ~MemoPanel() = default;
        virtual void showMemoText (const juce::String& text) = 0;
    };

    // A MIDI chunk as it is sent, read once when the list is built.
    struct Chunk
    {
        int id = -1;
        MidiBuffersByDevice buffers;
        double sampleRate = 0.0; // of the buffers' positions
    };

    class ChunkSender
    {
    public:
        virtual ~ChunkSender() = default;
        // Message thread, when the list is built.
        virtual std::shared_ptr<const Chunk> readChunk (int chunkId) = 0;
        // The ticking thread. atMs: the millisecond counter at which it is due; 0 is now.
        virtual void sendChunk (const Chunk&, double atMs) = 0;
        // The ticking thread: what was sent ahead and is not yet out is dropped.
        virtual void clearPendingChunks() {}
    };

    // How far ahead of their time chunks go to the outputs while the song plays on.
    static constexpr double chunkLookAheadSeconds = 0.1;
    // The clock's period while the song plays, and while it stands.
    static constexpr int clockTickMs = 5;
    static constexpr int idleTickMs = 20;

    // What a rebuild found wrong, shown only once the object list is complete: ticks run
    // inside a box's modal loop and must see the whole list.
    struct LoadReport
    {
        bool showCompared = false;
        bool showMissing = false;
        juce::String missingShow; // the light show's lighting show
        juce::String usedShow;    // the controller's current show, used instead
        bool allFound = true;
        juce::String lines; // one line per missing bank, preset or "Off" preset
        int maxLineWidth = 0;
    };

    ShowEngine (juce::OwnedArray<TimelineObj>& objects, TimelineWindow& window);
    ~ShowEngine() override;

    // One tick. While the play head is dragged (scrubbing, on the message thread) nothing
    // fires: a tick that sees the same scrubTime as the one before stops both players.
    void tick (bool scrubbing = false, double scrubTime = 0.0);

    // The clock: a thread that ticks every clockTickMs. While it runs, the firing ticks are
    // its own; the message thread only says when the play head is dragged.
    void startClock();
    void stopClock();
    bool isClockRunning() const noexcept;
    void setScrubbing (bool on) noexcept { scrubbingNow = on; }

    // Fills the (empty) object list from the light show: its cues in time order, then each
    // memo after its count-ins, each with its times kept to the window's track
    // (keepWithinTrack), and takes its trims, kept to that track too. Cues whose bank, preset
    // or needed "Off" preset the controller's current show lacks are disabled. compareShow
    // first switches the controller to the light show's lighting show. Shows no box.
    LoadReport loadFromDb (int lightShowId, bool compareShow);

    // The boxes of a rebuild: the missing show, then the missing banks and presets.
    static void showLoadReport (const LoadReport&);
    // The most characters of a bank or preset name that a report line shows.
    static constexpr int longestNameShown = 80;

    // Makes the controller's current show the named one (empty: the current one). False when
    // there is no controller or it has no show of that name. Never while a tick of any engine
    // fires (a catch-up begun on one show must end on it).
    static bool switchLightingShow (const juce::String& name);

    // After the list was rebuilt: the next tick fires everything up to now again, with the
    // chunks read anew.
    void restart();

    // After objects were added, removed or moved in time without a rebuild (a drag), or the
    // trims changed: the ticks fire the objects as they are at the last call.
    void objectsChanged();

    // The light show of the song the player is armed to go on with, built now from the
    // database, so that the ticks fire its cues from its first moment once the player has
    // switched, whatever this thread is doing then. When it plays another lighting show than
    // the controller's current one, the tick that first fires it switches the controller's
    // show; its cues are checked against that show once this thread has taken the switch in.
    // The ticks fire nothing of the ended song's list after the switch.
    void prepareFollower (int lightShowId, double fileLength, float bpm);
    void dropFollower();
    // The followed song's light show is in the object list now, as the ticks already fire
    // it: they go on where they are instead of firing everything up to now again. Any
    // other light show is a rebuild (restart).
    void followedLoaded (int lightShowId);

    // The texts shown during the last `beats` beats of a memo's count-in, beat by beat.
    static juce::StringArray countInTexts (const TimelineMemo&, int beats);

    // What of a memo or count-in text the panels are given: its first lines, as many as a
    // panel could show and more, and no more characters than those lines would hold. A memo of
    // a megabyte (a file pasted in, a damaged row) is shown from its beginning instead of being
    // laid out again at every refresh. The panels show only what follows the left-alignment
    // marker, so that part is what is kept, after the marker.
    static constexpr int shownMemoLines = 60, shownMemoCharacters = 4000;
    static juce::String shownMemoText (const juce::String& text);

    // The main player's position (0 without a current transport).
    static double getMainPlayerPosition();

    // Kept to the tempo slider's range: the controller, the play head and the count-ins all
    // get the tempo that is played.
    void setTempo (float bpm);
    float getTempo() const noexcept { return tempo.load(); }

    // Memo texts go to the panels in the order they were added: the light-show list's, then
    // the set player's. A panel removes itself before it goes.
    void addMemoPanel (MemoPanel*);
    void removeMemoPanel (MemoPanel*);

    // Seams for tests; nullptr restores the main player and the MIDI output server. The
    // player handed back is read no more once setPlayer returns.
    void setPlayer (Player*);
    void setChunkSender (ChunkSender*);

    double getLastFiredTime() const noexcept { return lastFiredTime.load(); }

private:
    class Clock;
    struct Entry
    {
        double time;
        int index;
    };

    // A start or an end of an object that lies in the window of a tick.
    struct Firing
    {
        double time;
        int index;
        bool isEnd;
    };

    // One object as the ticks fire it.
    struct Fired
    {
        int type = 0;
        double time = 0.0, length = 0.0;
        bool enabled = true;
        juce::String bank, preset, text;
        double fadeIn = 0.0, fadeOut = 0.0;
        std::shared_ptr<const Chunk> startChunk, endChunk;
    };

    // The list as the ticks see it: built on the message thread, never changed afterwards.
    struct Script
    {
        std::vector<Fired> objects; // in list order
        // Starts and ends sorted by time, so that a tick looks only at the objects of its
        // window; the chunks' times likewise, for sending them ahead.
        std::vector<Entry> starts, ends;
        std::vector<Firing> chunks;
        double trimStart = 0.0;
        juce::uint32 restarts = 0;
        // The song it is for: the player's count of songs adopted when it was published, one
        // more for a follower's.
        juce::uint32 song = 0;
        int lightShowId = -1; // a follower's
        float tempo = 120.0f; // a follower's, taken at the switch
        // A follower's controller show, switched to at the switch; empty: the current one.
        juce::String lightingShow;
        double end = 0.0; // track time at which the song ends
    };

    std::shared_ptr<Script> buildScript (const juce::OwnedArray<TimelineObj>&, double trimStart);
    void publish (bool restarting);
    // Runs the step once no tick is in progress (at once inside a tick of this thread).
    void afterTheTick (const std::function<void()>& step);
    std::shared_ptr<const Chunk> chunkFor (int chunkId);
    void appendCandidates (const std::vector<Entry>&, bool isEnd, double lo, bool loIncluded, double hi);
    // Fires the objects that start or end in the window, bracketed as a catch-up when it spans
    // more than a second.
    void fireWindow (double lo, bool loIncluded, double hi);
    void fire (const Fired&, bool isEnd, bool startIn, bool catchingUp);
    void sendChunk (const Fired&, bool isEnd, double atMs);
    void sendChunksAhead (double now, double hi, double nowMs);
    void showText (const juce::String&);
    void trigger (const Fired&, const juce::String& preset, double fade);
    // Reads the light show's cues and memos into the list, with the count-ins of its memos
    // at this tempo; gives its trims, kept to the track. checkCues: against the controller's
    // current show.
    LightShowModel::Trims readObjects (juce::OwnedArray<TimelineObj>& into, int lightShowId, double fileLength,
                                       float bpm, bool checkCues, LoadReport&);
    static void appendCountIns (juce::OwnedArray<TimelineObj>& into, const TimelineMemo&, float bpm);
    void handleAsyncUpdate() override;

    juce::OwnedArray<TimelineObj>& objects;
    TimelineWindow& window;
    std::atomic<Player*> player;
    std::atomic<ChunkSender*> chunkSender;
    std::vector<MemoPanel*> memoPanels;

    std::atomic<float> tempo{120.0f};
    std::atomic<double> lastFiredTime{-1.0};
    double lastScrubTime = 0.0;
    std::atomic<bool> scrubbingNow{false};

    // Message thread: the chunks read for the list, and the published copy of it.
    std::map<int, std::shared_ptr<const Chunk>> chunks;
    juce::uint32 restartCount = 0;
    std::shared_ptr<const Script> published;
    std::shared_ptr<const Script> publishedFollower;

    // The ticking thread's own.
    std::mutex ticking;
    std::atomic<std::thread::id> tickingThread{};
    std::shared_ptr<const Script> script;
    juce::uint32 restartsSeen = 0;
    juce::uint32 songSeen = 0;
    std::vector<Firing> candidates;
    double handedUpTo = -1.0; // chunks up to this track time went to the outputs already
    double lastTickMs = 0.0;
    // Where the previous tick found the player (track time, without the latency).
    double previousTrackTime = 0.0;
    bool previouslyPlaying = false;
    // The window's end while the player stands rewound after the song's end; -1 otherwise.
    double standingAfterEnd = -1.0;
    // A played song is taken to have reached its end when the previous tick, carried on by the
    // time since, came this close to it: the player's position moves a block at a time.
    static constexpr double endReachedWithin = 0.1;
    std::atomic<bool> clockSeesPlaying{false};

    // Memo texts from the clock's thread, for the message thread.
    std::mutex textsLock;
    std::vector<juce::String> pendingTexts;

    std::unique_ptr<Clock> clock;
};
