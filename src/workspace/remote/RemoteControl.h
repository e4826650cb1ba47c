#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The remote control's decisions: what the main window's 20-ms tick, its keys and incoming MIDI
// do with start/stop, rewind, next and previous, and the second press that a stop can take.
// The players, views and the timeline's overlay are reached through Host, so the rules run
// without a window.
//
// Threads: tick and keyPressed run on the message thread. handleMidiMessage runs on a MIDI
// input thread and the lighting controller's callbacks on its own threads; those only raise
// request flags (atomics), which the tick clears before it acts on them.
class RemoteControl
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;

        // The main player has a transport and it plays.
        virtual bool isMainPlayerPlaying() = 0;
        // It plays a file selected as a loop.
        virtual bool isMainPlaying() = 0;
        // Both players, the main one first.
        virtual void startBoth (double fadeSeconds) = 0;
        virtual void stopBoth (double fadeSeconds) = 0;
        virtual void setPositionOfBoth (double seconds) = 0;
        virtual void toggleLoopOfBoth() = 0;

        virtual bool isSongEditorVisible() = 0;
        virtual bool isSetPlayerVisible() = 0;
        virtual void tapTempo() = 0;

        // The set player's running order, whichever view is visible.
        virtual void selectNextSong (bool cue, bool playImmediately) = 0;
        virtual void selectPreviousSong (bool cue, bool playImmediately) = 0;

        // The timeline's overlay asking for the second press; nothing without a waveform.
        virtual bool isStopConfirmShown() = 0;
        virtual void showStopConfirm (const juce::String& message) = 0;
        virtual void hideStopConfirm() = 0;

        // A box, chooser or menu waits for an answer (the window that teaches the remote
        // control is none: the pedal plays while it is taught; nor is an import's progress).
        virtual bool isBoxUp() = 0;
    };

    explicit RemoteControl (Host&);
    ~RemoteControl();

    static constexpr int tickMs = 20;
    static constexpr int stopConfirmMs = 1000;

    // One tick of the main window's timer: the overlay's countdown, then the requests. While a
    // box is up the requests are dropped, not kept for later.
    void tick();

    // The keys the main window hears: learned keys, Ctrl+T, SPACE, ESC and "o". True when the
    // key was used.
    bool keyPressed (const juce::KeyPress&);

    // Whether the performer taught this key, with these modifiers, for one of the actions. A
    // view with keys of its own leaves such a key to the main window, so that it does what was
    // taught.
    static bool isLearnedKey (const juce::KeyPress&);

    // The modifiers a key is learned and matched with: the keyboard's, never the mouse buttons.
    static int learnedModifiersOf (const juce::KeyPress&);

    // A message from a MIDI input: a learned note-on or a pressed controller raises its
    // action's request, unless the message is being taught to an action right now (teaching
    // "start/stop" must not start the show). The controller memory follows every message, so
    // that a pedal held or released while it was taught is told apart as ever. Any thread.
    static void handleMidiMessage (const juce::MidiMessage&, bool beingTaught = false);

    // Drops the requests raised while a box is up, for the remote control in use, if any.
    // Message thread.
    static void dropRequestsUnderABoxOfCurrent();

private:
    // Drops the requests while a box is up; the box's own loop runs it for a press that came
    // in while it was up.
    void dropRequestsUnderABox();
    // Set and cleared on the message thread, by the constructor and the destructor.
    static RemoteControl* current;

    double fadeTime();
    // True when the caller goes on to stop; false when this press only asked for another.
    bool confirmStop (const juce::String& message);

    Host& host;
};

// Requests raised by learned notes, controllers and keys (start/stop and rewind also by the
// lighting controller, declared with its callbacks).
extern std::atomic<bool> nextSongRequested;
extern std::atomic<bool> prevSongRequested;

// Milliseconds left for the second press while the overlay shows.
extern std::atomic<int> stopConfirmMsLeft;

// The last controller message seen, for telling a press from a held or released pedal.
extern std::atomic<int> lastRemoteCc;
extern std::atomic<int> lastRemoteCcValue;
