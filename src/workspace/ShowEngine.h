#pragma once

#include "TimelineObj.h"
#include "TimelineWindow.h"

#include <juce_core/juce_core.h>

#include <vector>

class TimelineMemo;

// Turns the backing track's playing position into lighting, memos and MIDI: each tick fires
// the objects of the light show that start or end between the previous tick and now. Also
// builds the object list from the database, checking every cue against the lighting
// controller's current show, and switches the controller's show.
//
// The engine reads the player, calls the lighting control table, and hands memo texts and
// chunks to small seams, so it runs without a display. The WaveEditor owns one, drives it from
// its 20-ms timer and owns the object list and window it works on.
// Message thread only: the ticks, the rebuild and every call into the lighting table.
class ShowEngine
{
public:
    // The main player as the engine sees it.
    class Player
    {
    public:
        virtual ~Player() = default;
        virtual double getPosition() = 0; // seconds from the trim start
        virtual double getOutputLatency() = 0;
        virtual void stopBoth() = 0; // both players, at once
    };

    // A memo panel: an empty text clears it. It is handed at most the beginning of a long
    // text (shownMemoText).
    class MemoPanel
    {
    public:
        virtual ~MemoPanel() = default;
        virtual void showMemoText (const juce::String& text) = 0;
    };

    class ChunkSender
    {
    public:
        virtual ~ChunkSender() = default;
        virtual void sendChunk (int chunkId) = 0;
    };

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

    // One tick of the 20-ms timer. While the play head is dragged (scrubbing) nothing fires:
    // a tick that sees the same scrubTime as the one before stops both players.
    void tick (bool scrubbing = false, double scrubTime = 0.0);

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
    // there is no controller or it has no show of that name.
    static bool switchLightingShow (const juce::String& name);

    // After the list was rebuilt: the next tick fires everything up to now again.
    void restart();

    // After objects were added, removed or moved in time without a rebuild (a drag): the
    // ticks find the objects of their window by the times they had at the last call.
    void objectsChanged();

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
    float getTempo() const noexcept { return tempo; }

    // Memo texts go to the panels in the order they were added: the light-show list's, then
    // the set player's. A panel removes itself before it goes.
    void addMemoPanel (MemoPanel*);
    void removeMemoPanel (MemoPanel*);

    // Seams for tests; nullptr restores the main player and the MIDI output server.
    void setPlayer (Player*);
    void setChunkSender (ChunkSender*);

    double getLastFiredTime() const noexcept { return lastFiredTime; }

    // True while a tick walks the objects it fires: the list must not change under it.
    bool isFiring() const noexcept { return firing; }

private:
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

    void rebuildIndex();
    void appendCandidates (const std::vector<Entry>&, bool isEnd, double lo, bool loIncluded, double hi);
    void fire (TimelineObj&, bool isEnd, bool startIn, bool catchingUp);
    void showText (const juce::String&);
    void trigger (const TimelineObj&, const juce::String& preset, double fade);
    void appendCountIns (const TimelineMemo&);

    juce::OwnedArray<TimelineObj>& objects;
    TimelineWindow& window;
    Player* player;
    ChunkSender* chunkSender;
    std::vector<MemoPanel*> memoPanels;

    float tempo = 120.0f;
    double lastFiredTime = -1.0;
    double lastScrubTime = 0.0;

    // Starts and ends of the objects sorted by time, so that a tick looks only at the
    // objects of its window.
    std::vector<Entry> starts, ends;
    std::vector<Firing> candidates;
    int indexedCount = -1;
    bool firing = false;
};
