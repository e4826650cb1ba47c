#pragma once

#include "engine/FollowerHandOver.h"
#include "engine/Limiter.h"
#include "engine/RepeatingSource.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The read-ahead thread of one player; every transport of the player buffers on it.
class LuxanCtrlTimeSlice final : public juce::TimeSliceThread
{
public:
    LuxanCtrlTimeSlice() : juce::TimeSliceThread ("luxanCtrlTimeSlice") {}
};

// A graph node that plays one preloaded, trimmed audio file with fades, a volume, a limiter,
// looping and end handling, and broadcasts its state as a small code.
//
// Threads: processBlock runs on the audio thread (the graph holds the callback lock around
// it); prepareToPlay and releaseResources come from the graph while the block is not running;
// everything else, the 66-ms timer and the transport's change callback run on the message
// thread. The fields the two sides share are atomics; the current transport is swapped under
// the callback lock and deleted only after it has been detached.
//
// The message thread alone starts, stops and moves the transport. Each start, stop and
// selection begins a new run; the audio thread only notes, for the run it is playing, that a
// pass ended or looped (and silences what follows an end), and the message thread turns those
// notes into states, dropping any note about a run that is already over. So a stop can never
// be undone by the audio thread, states go out in the order they happen, and the audio thread
// takes no lock beyond the transport's own read, allocates nothing and posts nothing.
//
// A follower (armFollower, message thread) is a song opened and buffered before the current one
// ends: the audio thread switches to it by itself at the sample where the current pass ends (a
// player with a leader switches where its leader does, in the same block whichever is rendered
// first), so songs meant to run back to back do not wait for the message thread; the message
// thread then adopts it as the current song and says so with state 9. The request to switch is
// handed over whole (FollowerHandOver): a stop or a fade-out holds it back, and one that comes
// too late for that applies to the follower. A follower that itself reaches its end before it
// was adopted ends like any song: silence, then state 3 once adopted. Every end that the message
// thread takes in is counted (getEndsReached), since state broadcasts are coalesced.
// getPlayedPosition may be called from any thread.
//
// A preload may come while a song plays (the show read again after a library edit): the current
// song and the follower keep their transports, untouched, even when the new list no longer holds
// them (they are let go once they are neither current nor armed). Files not opened yet, or
// changed since, are opened and buffered on the player's opening thread, and the message thread
// installs them into the player as they come; a selection of one still being opened takes it
// there and then, so no song is ever selected silent for being late.
class FilePlayerProcessor final : public juce::AudioProcessor,
                                  public juce::ChangeBroadcaster,
                                  public juce::Timer,
                                  public juce::ChangeListener
{
public:
    enum StateCode
    {
        stateStarted = 1,
        stateStopped = 2,
        stateEndReached = 3,
        statePositionSet = 4,
        statePlayingTick = 5,
        stateLoopToggled = 6,
        stateSecondTick = 7,
        stateRestartedByLooping = 8,
        stateFollowed = 9 // the audio thread switched to the follower, now the current song
    };

    // Where the player stands, for threads other than the message thread: written by each
    // block and by every move of the message thread, never read back from a transport that the
    // message thread may be replacing.
    struct PlayedPosition
    {
        double seconds = 0.0; // from the trim start
        bool playing = false;
    };

    FilePlayerProcessor();
    ~FilePlayerProcessor() override;

    // AudioProcessor
    const juce::String getName() const override { return "FilePlayer"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // One player
    // Replaces the preloaded sources by those of these files; the source of a file unchanged
    // since it was opened, with the same trims, is kept instead of opened again, and the others
    // are opened on the opening thread (see the class comment).
    void preloadFiles (const juce::StringArray& paths, const juce::Array<double>& trimStarts,
                       const juce::Array<double>& trimEnds);
    // Waits for the files still being opened and installs them.
    void finishOpening();
    bool isOpening() const;
    void preloadFile (const juce::String& path, double trimStart, double trimEnd);
    // Adds the sources of the files not preloaded yet, keeping those that are; a file that
    // cannot be read gets none.
    void addSources (const juce::StringArray& paths, const juce::Array<double>& trimStarts,
                     const juce::Array<double>& trimEnds);
    bool hasSource (const juce::String& path, double trimStart, double trimEnd) const;
    bool selectFile (const juce::String& path, bool loop, double trimStart, double trimEnd);
    void reload (double trimStart, double trimEnd);
    void startWithFade (double fadeSeconds);
    void stopWithFade (double fadeSeconds);
    void setPosition (double seconds);
    void toggleLoop();
    void startFadeIn (double fadeSeconds);
    void startFadeOut (double fadeSeconds);
    void setState (int code);
    bool isPlaying() const;
    double getPosition() const;
    void releaseAllSources();

    // The song to switch to, by the audio thread, where the current pass ends without a loop:
    // opened and buffered now when it was not preloaded (with its own volume gain). Replaces an
    // armed follower that has not started; false when the file cannot be opened.
    bool armFollower (const juce::String& path, bool loop, double trimStart, double trimEnd,
                      float followerVolumeGain = 1.0f);
    void disarmFollower();
    // A follower is armed and not switched to yet (a stop may be holding it back).
    bool hasFollower() const noexcept { return follower != nullptr && handOver.isArmed(); }
    // How many followers became the current song: state broadcasts are coalesced, so a
    // listener that must not miss a switch compares this count.
    int getFollowersAdopted() const noexcept { return followersAdopted; }
    // How many times the audio thread switched to a follower; any thread.
    juce::uint32 getSongsSwitched() const noexcept { return switchCount.load(); }
    // Message thread: the follower the audio thread switched to becomes the current song (the
    // timer does it too, within a tick); true when there was one.
    bool adoptFollower();
    // Message thread: what the audio thread has noted (a switch, an end, a loop pass) is taken in
    // now, as the timer would at its next tick.
    void takeInAudioThreadNotes() { deliverAudioThreadNotes(); }
    // How many ends of a song (state 3) the message thread has taken in, and whether the last came
    // while a fade-out ran: a stop asked for in a song's last moments is still a stop.
    int getEndsReached() const noexcept { return endsReached; }
    bool didLastEndComeInAFadeOut() const noexcept { return lastEndInFadeOut; }

    // Called on the audio thread right after the request to switch was taken, before the switch:
    // lets a test act as the message thread may within the switch's block.
    std::function<void()> onSwitchTaken;

    // A click player switches to its follower where its leader (the main player) switches to
    // its own, whatever its own length. Message thread; a follower armed later follows it.
    void setLeader (FilePlayerProcessor* p) noexcept { leader = p; }

    // Any thread.
    PlayedPosition getPlayedPosition() const noexcept;

    int getState() const noexcept { return state.load(); }
    bool isLooping() const noexcept { return looping.load(); }
    void setLooping (bool shouldLoop) noexcept { looping = shouldLoop; }
    bool getLoopAtSelect() const noexcept { return loopAtSelect; }
    double getEndSeconds() const noexcept { return endSeconds.load(); }
    float getFadeGain() const noexcept { return fadeGain.load(); }
    float getVolumeGain() const noexcept { return volumeGain.load(); }
    float getOutputLatency() const noexcept { return outputLatency.load(); }
    bool hasCurrentTransport() const noexcept { return currentTransport != nullptr; }
    juce::AudioTransportSource* getCurrentTransport() const noexcept { return currentTransport; }
    int getNumPreloadedSources() const noexcept { return (int)sources.size(); }
    // The preloaded sources and those a preload no longer wanted that still play or are armed.
    int getNumSourcesHeld() const noexcept { return (int)(sources.size() + retired.size()); }
    // The thread every transport's read-ahead buffers on (its clients), for tests that render
    // faster than real time and must wait until what they render has been read.
    const juce::TimeSliceThread& getReadAheadThread() const noexcept { return timeSlice; }
    // How many files this player has opened so far, and how many of them on the message thread.
    int getFilesOpened() const noexcept { return filesOpened.load(); }
    int getFilesOpenedOnMessageThread() const noexcept { return filesOpenedOnMessageThread.load(); }
    const juce::String& getPath() const noexcept { return path; }

    // The key of one preloaded source: path, trim start and trim end with five decimals.
    static juce::String makeSourceKey (const juce::String& path, double trimStart, double trimEnd);

    // Both players, the main one first.
    static void startBoth (double fadeSeconds);
    static void stopBoth (double fadeSeconds);
    static void reloadBoth (double trimStart, double trimEnd);
    static void toggleLoopOfBoth();
    // Both without a track, looping off, their listeners told: nothing plays until a song is
    // selected again.
    static void unloadBoth();
    static void setPositionOfBoth (double seconds);
    static void setVolumeDb (float decibels);
    // The main player's gain for a light show's volume, kept to the knob's range.
    static float gainOfVolumeDb (float decibels);
    static bool isMainPlaying();
    static int getMainState();
    static float getMainOutputLatency();
    static bool isMainLooping();

    // True when the audio device manager has a current device; otherwise says so in a box.
    // Without a device manager (offline rendering, no main window) there is nothing to check.
    static bool checkAudioOutputDevice();

    // The device manager the graph plays on: set by the graph component, cleared when it goes.
    static void setDeviceManager (juce::AudioDeviceManager*) noexcept;
    static juce::AudioDeviceManager* getDeviceManager() noexcept;

private:
    void setCurrent (juce::AudioTransportSource*, juce::AudioFormatReaderSource*, RepeatingSource*);
    void detachCurrentTransport();
    void stopNow();
    void requestLimiterReset() noexcept { limiterResetPending = true; }

    // Runs: see the class comment. Never 0, which marks "no note".
    juce::uint32 beginNewRun() noexcept;
    bool hasRunEnded() const noexcept { return endedRun.load() == run.load(); }

    // Turns the audio thread's notes about the current run into states: a loop pass (8) while
    // it still plays, an end (the transport is stopped and rewound, 3). True when it sent one.
    bool deliverAudioThreadNotes();
    void endRun();

    // The current position in samples of the file, 0 to the section's length.
    juce::int64 positionInPass() const;

    // A file as it was when its source was opened.
    struct FileStamp
    {
        juce::String path;
        juce::int64 modified = 0;
        juce::int64 size = 0;

        static FileStamp of (const juce::String& path);
        bool operator== (const FileStamp& other) const
        {
            return path == other.path && modified == other.modified && size == other.size;
        }
    };

    struct Follower
    {
        juce::String path;
        bool loop = false;
        double trimStart = 0.0, trimEnd = 0.0;
        float volumeGain = 1.0f;
        double endSeconds = 0.0;
        juce::AudioTransportSource* transport = nullptr;
        juce::AudioFormatReaderSource* source = nullptr;
        RepeatingSource* stream = nullptr;
    };

    // One opened, trimmed file: its reader, the stream that repeats it and the transport that
    // plays it (declared last, so it goes first).
    struct Source
    {
        FileStamp stamp;
        double preparedRate = 0.0;
        int preparedBlockSize = 0;
        std::unique_ptr<juce::AudioFormatReaderSource> reader;
        std::unique_ptr<RepeatingSource> stream;
        std::unique_ptr<juce::AudioTransportSource> transport;
    };

    // A file to open on the opening thread, at the rate and block size the player had then.
    struct OpenRequest
    {
        juce::String key, path;
        double trimStart = 0.0, trimEnd = 0.0;
        double rate = 44100.0;
        int blockSize = 1024;
    };

    // Opens one trimmed file, attached to the read-ahead thread but not prepared; null when no
    // format opens it. Any thread.
    std::unique_ptr<Source> openSource (const OpenRequest&);
    // Opens, buffers and installs one file on this thread; false when no format opens it.
    bool openHere (const OpenRequest&);
    // Prepares them at their rate and block size, their waits for the read-ahead buffers
    // overlapping. Any thread, while no player of theirs runs.
    static void prepareSources (const std::vector<Source*>&);
    // The source of this key, ready to select: installed, or taken from the opening thread
    // (opened here when it had not begun there, waited for when it had); null when the file
    // cannot be read or was never asked for.
    Source* sourceFor (const juce::String& key);
    // Opens one trimmed source here into the map (nothing when it is there, or on its way);
    // false when no format opens the file.
    bool addSource (const juce::String& path, double trimStart, double trimEnd);
    // Message thread: moves what the opening thread has finished into the map.
    void installOpened();
    void install (std::unique_ptr<Source>, const juce::String& key);
    bool inUse (const Source&) const noexcept;
    // Lets go the sources that a preload no longer wanted once they are neither current nor armed.
    void releaseRetired();
    // Gives a source the device's rate and block size, resampling or not as the file needs.
    void prepareSourceFor (Source&, double newRate, int newBlockSize);
    void runOpener();
    void stopOpener();
    // Audio thread: takes the request and plays the follower from `offset` of the block on, as
    // the current song; false when the request could not be taken (none, held, or stale).
    // `loopingBefore`: the loop flag the decision to switch was made with.
    bool switchToFollower (juce::AudioBuffer<float>&, int offset, juce::int64 firstFrame, bool loopingBefore);
    // Audio thread, on a leader: where in the block of `n` frames from `firstFrame` its switch
    // falls (made already, or due where its pass ends); -1 when not in this block.
    int leaderSwitchIn (juce::int64 firstFrame, int n, juce::uint32 switchesAtArm) const noexcept;
    void publishPosition();
    void publishFromAudioThread (juce::uint32 epoch, double seconds, bool playing) noexcept;
    // Moves the current transport, clamped to the section: past its end the stream would
    // already be in its next pass.
    void seekCurrent (juce::int64 streamSamples);

    std::atomic<double> sampleRate{44100.0};
    int tickCount = 0;
    std::atomic<int> state{0};
    LuxanCtrlTimeSlice timeSlice;
    std::atomic<float> outputLatency{0.0f};
    std::atomic<float> fadeGain{1.0f};
    std::atomic<float> volumeGain{1.0f};
    std::atomic<double> fadeStep{0.0};
    std::atomic<bool> fadingOut{false};
    std::atomic<bool> fadingIn{false};
    std::atomic<bool> fadeOutFinished{false};
    std::atomic<double> endSeconds{0.0};
    bool loopAtSelect = false;
    std::atomic<bool> looping{false};
    int blockSize = 1024;
    std::atomic<bool> started{false};
    juce::String path;
    std::map<juce::String, std::unique_ptr<Source>> sources;
    // Sources a preload no longer wanted, kept while they play or are armed.
    std::vector<std::unique_ptr<Source>> retired;
    std::atomic<int> filesOpened{0};
    std::atomic<int> filesOpenedOnMessageThread{0};

    // The opening thread and what it shares with the message thread, under openerLock: the
    // requests not begun, the keys being opened now, and the sources finished and not installed.
    // openingKeys (message thread only) are the keys the last preload still waits for: a
    // finished source of another key is dropped.
    std::mutex openerLock;
    std::condition_variable openerChanged;
    std::deque<OpenRequest> openRequests;
    std::set<juce::String> keysBeingOpened;
    std::vector<std::pair<juce::String, std::unique_ptr<Source>>> openedSources;
    bool openerExiting = false;
    std::set<juce::String> openingKeys;
    struct Installer final : juce::AsyncUpdater
    {
        explicit Installer (FilePlayerProcessor& p) : player (p) {}
        void handleAsyncUpdate() override { player.installOpened(); }
        FilePlayerProcessor& player;
    };
    Installer installer{*this};
    std::thread opener;
    juce::AudioTransportSource* currentTransport = nullptr;
    juce::AudioFormatReaderSource* currentSource = nullptr;
    RepeatingSource* currentStream = nullptr;
    std::unique_ptr<Limiter> limiter;

    // Hand-offs from the message thread to the audio thread and back.
    std::atomic<bool> limiterResetPending{false};
    std::atomic<juce::uint32> run{1};
    std::atomic<juce::uint32> loopedRun{0};
    std::atomic<juce::uint32> endedRun{0};

    // The follower: owned by the message thread, handed to the audio thread by handOver. The
    // audio thread reads the record only once it has taken the request; playingFollower is
    // written by the audio thread at the switch and by the message thread under the callback
    // lock, the two never at once.
    std::unique_ptr<Follower> follower;
    FollowerHandOver handOver;
    int followersAdopted = 0;
    Follower* playingFollower = nullptr;
    // The follower reached its own end before it was adopted; whether a fade-out ran at an end.
    std::atomic<bool> followerEnded{false};
    std::atomic<bool> endedInFadeOut{false};
    int endsReached = 0;
    bool lastEndInFadeOut = false;
    // Songs made current (selected or adopted): a request is for the song it was armed with.
    std::atomic<juce::uint32> songsMadeCurrent{0};
    std::atomic<FilePlayerProcessor*> leader{nullptr};
    std::atomic<juce::int64> framesProcessed{0};
    std::atomic<juce::uint32> switchCount{0};
    std::atomic<juce::int64> switchFrame{0};
    // The frame where the armed switch is due, from the last block; -1 when none is.
    std::atomic<juce::int64> plannedSwitchFrame{-1};

    // PlayedPosition packed as epoch (16 bits), playing (1 bit) and microseconds (47 bits): a
    // block's position is stored only while no move of the message thread came after its start.
    std::atomic<juce::uint64> playedPosition{0};
    std::atomic<juce::uint32> positionEpoch{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePlayerProcessor)
};

// The backing-track player (graph node 4) and the click-track player (node 5); owned by the
// graph, null before it is built and after its nodes are gone.
extern FilePlayerProcessor* mainFilePlayer;
extern FilePlayerProcessor* clickFilePlayer;
