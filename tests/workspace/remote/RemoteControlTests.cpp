// The remote control's rules without a window: a host that records what the rules ask of the
// players and views, the request flags and the learned map set directly.
#include "engine/LightingHost.h"
#include "settings/AppState.h"
#include "settings/Settings.h"
#include "workspace/remote/RemoteControl.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Answers the remote control's queries from plain flags and records every action it is asked for
// as text in calls, so a test can compare the exact sequence. isMainPlaying holds only when both
// playing and loopAtSelect are set, which lets tests tell the two queries apart. The stop question
// is an optional string: present means shown, holding its message.
class RecordingHost final : public RemoteControl::Host
{
public:
    bool playing = false, loopAtSelect = false, songEditor = false, setPlayer = false;
    std::optional<juce::String> overlay;
    juce::StringArray calls;

    bool isMainPlayerPlaying() override { return playing; }
    bool isMainPlaying() override { return playing && loopAtSelect; }
    // juce::String formats the fade as 1.5 or 0, which gives the expected texts "stop 1.5" and
    // "stop 0".
    void startBoth (double fade) override { calls.add ("start " + juce::String (fade)); }
    void stopBoth (double fade) override { calls.add ("stop " + juce::String (fade)); }
    void setPositionOfBoth (double seconds) override { calls.add ("position " + juce::String (seconds)); }
    void toggleLoopOfBoth() override { calls.add ("toggle loop"); }
    bool isSongEditorVisible() override { return songEditor; }
    bool isSetPlayerVisible() override { return setPlayer; }
    void tapTempo() override { calls.add ("tap"); }
    void selectNextSong (bool cue, bool play) override
    {
        // Without play the trailing space stays, as in the expected "next cue ".
        calls.add (juce::String ("next ") + (cue ? "cue " : "") + (play ? "play" : ""));
    }
    void selectPreviousSong (bool cue, bool play) override
    {
        calls.add (juce::String ("prev ") + (cue ? "cue " : "") + (play ? "play" : ""));
    }
    bool isStopConfirmShown() override { return overlay.has_value(); }
    void showStopConfirm (const juce::String& message) override { overlay = message; }
    void hideStopConfirm() override { overlay.reset(); }
    // boxUp is declared below; a member function sees every member of its class wherever it is
    // declared.
    bool isBoxUp() override { return boxUp; }

    bool boxUp = false;
};

// Every entry goes back to channel 1, with cc, note and key at -1 and no modifiers, which the
// tests treat as nothing learned.
void clearMap()
{
    for (auto& entry : remoteControlMap)
    {
        entry.ch = 1;
        entry.cc = -1;
        entry.note = -1;
        entry.key = -1;
        entry.keyModifiers = 0;
    }
}

// Lowers the four request flags and sets the last controller number and value to 0, so the next
// controller message starts from a released pedal.
void clearRequests()
{
    for (auto* flag : {&startStopRequested, &rewindRequested, &nextSongRequested, &prevSongRequested})
        *flag = false;
    lastRemoteCc = 0;
    lastRemoteCcValue = 0;
}

class RemoteControlTest : public testing::Test
{
protected:
    // These settings and flags are globals that outlive a test, so each test starts with the
    // second press required, a fade of 1.5 s (the "stop 1.5" texts), no immediate play and no
    // shutdown.
    void SetUp() override
    {
        clearMap();
        clearRequests();
        dcRequiredToStopSetting = 1;
        fadeTimeSetting = 1.5f;
        setPlayImmediateSetting = 0;
        appQuitting = false;
    }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            remote.tick();
    }

    juce::String lastCall() const { return host.calls.isEmpty() ? juce::String() : host.calls[host.calls.size() - 1]; }

    RecordingHost host;
    // Declared after host, so host is constructed before the remote takes its reference.
    RemoteControl remote{host};
};

juce::MidiMessage controller (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}
} // namespace

TEST_F (RemoteControlTest, AControllerTriggersOnItsRisingEdgeOnly)
{
    struct Case
    {
        std::vector<int> values;
        int triggers;
    };
    // In these cases a value of 64 or more triggers unless the last value seen was above 64: {127,
    // 127} triggers once and {64, 64} twice, and in {0, 65, 100, 30, 64} only 65 and 64 trigger.
    // clearRequests before each case resets the remembered value.
    const Case cases[] = {{{127, 127}, 1}, {{127, 0, 127}, 2}, {{64, 64}, 2}, {{63}, 0}, {{0, 65, 100, 30, 64}, 2}};

    remoteControlMap[remoteStart].cc = 64;
    for (const auto& c : cases)
    {
        clearRequests();
        int triggers = 0;
        for (int value : c.values)
        {
            RemoteControl::handleMidiMessage (controller (1, 64, value));
            // exchange lowers the flag after each message, so every press is counted once.
            triggers += startStopRequested.exchange (false) ? 1 : 0;
        }
        EXPECT_EQ (triggers, c.triggers) << "values " << c.values.size() << " starting " << c.values.front();
    }
}

TEST_F (RemoteControlTest, AnotherControllerBetweenPressesCountsAsARelease)
{
    remoteControlMap[remoteStart].cc = 64;
    RemoteControl::handleMidiMessage (controller (1, 64, 127));
    RemoteControl::handleMidiMessage (controller (1, 7, 127)); // matches nothing, still remembered
    startStopRequested = false;
    // Controller 7's value replaced the remembered value of 127, so this 127 on controller 64 is a
    // new press.
    RemoteControl::handleMidiMessage (controller (1, 64, 127));
    EXPECT_TRUE (startStopRequested);
}

TEST_F (RemoteControlTest, ANoteTriggersOnlyOnItsChannelWithAVelocity)
{
    // Channels are numbered from 1 here, as juce's message builders take them. Only a note-on with
    // a nonzero velocity on the learned channel and note triggers; a controller or program with
    // number 36 does not.
    remoteControlMap[remoteStart].ch = 10;
    remoteControlMap[remoteStart].note = 36;

    struct Case
    {
        juce::MidiMessage message;
        bool triggers;
    };
    const Case cases[] = {
        {juce::MidiMessage::noteOn (10, 36, (juce::uint8)1), true},
        {juce::MidiMessage::noteOn (10, 36, (juce::uint8)0), false},
        {juce::MidiMessage::noteOff (10, 36, (juce::uint8)64), false},
        {juce::MidiMessage::noteOn (9, 36, (juce::uint8)100), false},
        {juce::MidiMessage::noteOn (10, 37, (juce::uint8)100), false},
        {controller (10, 36, 127), false},
        {juce::MidiMessage::programChange (10, 36), false},
    };
    for (const auto& c : cases)
    {
        startStopRequested = false;
        RemoteControl::handleMidiMessage (c.message);
        EXPECT_EQ (startStopRequested.load(), c.triggers) << c.message.getDescription();
    }
}

TEST_F (RemoteControlTest, TheFirstMatchWinsInTheOrderStartRewindNextPrevious)
{
    // Listed in the order of the function indices used for remoteControlMap.
    std::atomic<bool>* flags[] = {&startStopRequested, &rewindRequested, &nextSongRequested, &prevSongRequested};

    for (int function = 0; function < numRemoteFunctions; ++function)
    {
        clearMap();
        // This function and every later one learn the same note, controller and key. The only flag
        // raised must be this function's, so the earliest function in that order wins.
        for (int other = function; other < numRemoteFunctions; ++other)
        {
            remoteControlMap[other].note = 60;
            remoteControlMap[other].cc = 20;
            remoteControlMap[other].key = 'K';
        }

        // Sources 0, 1 and 2 are a note, a controller and a key. clearRequests before each one
        // also resets the controller memory, so the 127 counts as a new press every time.
        for (int source = 0; source < 3; ++source)
        {
            clearRequests();
            if (source == 0)
                RemoteControl::handleMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90));
            else if (source == 1)
                RemoteControl::handleMidiMessage (controller (1, 20, 127));
            else
                EXPECT_TRUE (remote.keyPressed (juce::KeyPress ('K')));

            for (int flag = 0; flag < numRemoteFunctions; ++flag)
                EXPECT_EQ (flags[flag]->load(), flag == function) << "function " << function << " source " << source;
        }
    }
}

TEST_F (RemoteControlTest, AnUnlearnedActionMatchesNoNoteControllerOrKey)
{
    // After SetUp's clearMap nothing is learned, so even note 127, controller 127 and the key K
    // raise no flag.
    RemoteControl::handleMidiMessage (juce::MidiMessage::noteOn (1, 127, (juce::uint8)90));
    RemoteControl::handleMidiMessage (controller (1, 127, 127));
    EXPECT_FALSE (remote.keyPressed (juce::KeyPress ('K')));
    for (auto* flag : {&startStopRequested, &rewindRequested, &nextSongRequested, &prevSongRequested})
        EXPECT_FALSE (flag->load());
}

TEST_F (RemoteControlTest, EachStopAsksForASecondPressWithItsOwnText)
{
    struct Case
    {
        const char* source;
        bool songEditor;
        juce::String message;    // empty: no question
        juce::StringArray stops; // what the stop does once it goes ahead
    };
    // The footswitch's stop fades 1.5 s, or 0 in the song editor. A rewind always stops at 0 and
    // goes to position 0. Space and Esc in the song editor act at once without asking.
    const Case cases[] = {
        {"footswitch", false, "Press the footswitch again to stop playback!", {"stop 1.5"}},
        {"footswitch", true, "Press the footswitch again to stop playback!", {"stop 0"}},
        {"rewind", false, "Press the footswitch again to stop playback and rewind!", {"stop 0", "position 0"}},
        {"rewind", true, "Press the footswitch again to stop playback and rewind!", {"stop 0", "position 0"}},
        {"space", false, "Press SPACE again to stop playback!", {"stop 1.5"}},
        {"space", true, "", {"stop 0"}},
        {"esc", false, "Press ESC again to stop and rewind!", {"stop 0", "position 0"}},
        {"esc", true, "", {"stop 0", "position 0"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.source) + (c.songEditor ? " in the song editor" : ""));
        // Assigning a fresh host clears its calls and overlay while the remote keeps its reference
        // to the same object.
        host = {};
        host.playing = true;
        host.songEditor = c.songEditor;
        const juce::String source (c.source);
        // The footswitch and rewind only raise a request flag, which the tick then acts on. Keys
        // go through keyPressed, and the tick runs after them too, so every source gets one tick
        // per press.
        const auto press = [&]
        {
            if (source == "footswitch")
                startStopRequested = true;
            else if (source == "rewind")
                rewindRequested = true;
            else
                EXPECT_TRUE (remote.keyPressed (
                    juce::KeyPress (source == "space" ? juce::KeyPress::spaceKey : juce::KeyPress::escapeKey)));
            remote.tick();
        };

        // The first press may only show the question; nothing stops until the second press.
        press();
        if (c.message.isNotEmpty())
        {
            ASSERT_TRUE (host.overlay.has_value());
            EXPECT_EQ (*host.overlay, c.message);
            EXPECT_TRUE (host.calls.isEmpty()) << host.calls.joinIntoString (", ");
            press();
        }
        // Once the stop goes ahead the question is hidden again.
        EXPECT_FALSE (host.overlay.has_value());
        EXPECT_EQ (host.calls, c.stops);
    }
}

// The question stays through 49 ticks after the one that showed it and is gone at the 50th. A
// press after that asks again, and a press 30 ticks later is still in time and stops.
TEST_F (RemoteControlTest, TheQuestionLastsFiftyTicks)
{
    host.playing = true;
    startStopRequested = true;
    remote.tick();
    ASSERT_TRUE (host.overlay.has_value());

    ticks (49);
    EXPECT_TRUE (host.overlay.has_value());
    remote.tick();
    EXPECT_FALSE (host.overlay.has_value());

    // Too late: the next press asks again.
    startStopRequested = true;
    remote.tick();
    EXPECT_TRUE (host.overlay.has_value());
    EXPECT_TRUE (host.calls.isEmpty());

    // In time: it stops.
    ticks (30);
    startStopRequested = true;
    remote.tick();
    EXPECT_EQ (host.calls, juce::StringArray ({"stop 1.5"}));
}

TEST_F (RemoteControlTest, WithoutTheSecondPressSettingEveryStopGoesAtOnce)
{
    // With this setting at 0, each stop acts at its first press, with the same fades as a
    // confirmed stop.
    dcRequiredToStopSetting = 0;
    host.playing = true;

    startStopRequested = true;
    remote.tick();
    rewindRequested = true;
    remote.tick();
    EXPECT_TRUE (remote.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (remote.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    EXPECT_FALSE (host.overlay.has_value());
    EXPECT_EQ (host.calls,
               juce::StringArray ({"stop 1.5", "stop 0", "position 0", "stop 1.5", "stop 0", "position 0"}));
}

// The tick that shows the question handles no later request: rewind, next and previous stay raised
// for the next tick. There the rewind counts as the second press, and next and previous follow in
// that order, cueing without playing.
TEST_F (RemoteControlTest, ATickThatAsksLeavesTheLaterRequestsForTheNext)
{
    host.playing = true;
    startStopRequested = true;
    rewindRequested = true;
    nextSongRequested = true;
    prevSongRequested = true;

    remote.tick();
    EXPECT_TRUE (host.calls.isEmpty());
    EXPECT_TRUE (rewindRequested && nextSongRequested && prevSongRequested);

    // The rewind is the second press.
    remote.tick();
    EXPECT_EQ (host.calls, juce::StringArray ({"stop 0", "position 0", "next cue ", "prev cue "}));
}

// When nothing is playing, both the footswitch and space start, with no fade in the song editor. A
// rewind and Esc still stop at 0 and go to position 0, without asking.
TEST_F (RemoteControlTest, NotPlayingEveryStartStopStartsAndRewindNeedsNoQuestion)
{
    for (bool songEditor : {false, true})
    {
        host = {};
        host.songEditor = songEditor;
        startStopRequested = true;
        remote.tick();
        EXPECT_TRUE (remote.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        rewindRequested = true;
        remote.tick();
        EXPECT_TRUE (remote.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        const juce::String fade = songEditor ? "0" : "1.5";
        EXPECT_EQ (host.calls.joinIntoString (","),
                   "start " + fade + ",start " + fade + ",stop 0,position 0,stop 0,position 0");
        EXPECT_FALSE (host.overlay.has_value());
    }
}

// Only a looped song with the set player visible makes start/stop toggle looping and ask nothing;
// each other case asks.
TEST_F (RemoteControlTest, ALoopedSongInTheVisibleSetPlayerSwitchesLoopingInsteadOfStopping)
{
    struct Case
    {
        bool loopAtSelect, setPlayer;
        bool toggles;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};

    for (const auto& c : cases)
    {
        host = {};
        host.playing = true;
        host.loopAtSelect = c.loopAtSelect;
        host.setPlayer = c.setPlayer;

        // Each source on its own: a stop only asks.
        startStopRequested = true;
        remote.tick();
        EXPECT_EQ (host.overlay.has_value(), !c.toggles);
        // Cleared so that space's own question can be seen apart from the footswitch's.
        host.overlay.reset();
        EXPECT_TRUE (remote.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_EQ (host.overlay.has_value(), !c.toggles);

        const juce::StringArray expected =
            c.toggles ? juce::StringArray ({"toggle loop", "toggle loop"}) : juce::StringArray();
        EXPECT_EQ (host.calls, expected) << c.loopAtSelect << c.setPlayer;
    }
}

TEST_F (RemoteControlTest, ALearnedSpaceIsTheFootswitchNotSpace)
{
    // Space learned as the footswitch key only raises the request and is reported handled. The
    // tick then asks with the footswitch's text, where a plain space in the song editor would have
    // stopped at once.
    remoteControlMap[remoteStart].key = juce::KeyPress::spaceKey;
    host.playing = true;
    host.songEditor = true;

    EXPECT_TRUE (remote.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (startStopRequested);
    EXPECT_TRUE (host.calls.isEmpty());

    remote.tick();
    ASSERT_TRUE (host.overlay.has_value());
    EXPECT_EQ (*host.overlay, "Press the footswitch again to stop playback!");
}

// A pedal taught plain "z" must leave Ctrl+Z to Undo, and one taught Ctrl+Z must not take
// the plain key; a mouse button held meanwhile is no modifier, and neither is Caps Lock.
TEST_F (RemoteControlTest, ALearnedKeyMatchesOnlyAPressWithTheModifiersItWasLearnedWith)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    struct Case
    {
        int learnedKey, learnedModifiers;
        juce::KeyPress pressed;
        bool matches;
    };
    const Case cases[] = {
        {'z', 0, K ('z'), true},
        {'z', 0, K ('z', M::ctrlModifier, 0), false},
        {'z', 0, K ('z', M::altModifier, 0), false},
        {'z', 0, K ('z', M::leftButtonModifier, 0), true},
        {'z', M::ctrlModifier, K ('z', M::ctrlModifier, 0), true},
        {'z', M::ctrlModifier, K ('z'), false},
        {'z', M::ctrlModifier, K ('z', M::ctrlModifier | M::shiftModifier, 0), false},
        {K::downKey, 0, K (K::downKey), true},
        {K::downKey, 0, K (K::downKey, M::shiftModifier, 0), false},
        {K::spaceKey, 0, K (K::spaceKey, M::shiftModifier, 0), false},
        // Caps Lock is no modifier: with it on the display reports a letter in upper case.
        {'n', 0, K ('N'), true},
        {'N', 0, K ('n'), true},
        {'N', M::shiftModifier, K ('n', M::shiftModifier, 0), true},
        {'N', M::shiftModifier, K ('N', M::shiftModifier, 0), true},
        {'n', 0, K ('N', M::shiftModifier, 0), false},
        {'N', M::shiftModifier, K ('N'), false},
    };

    for (const auto& c : cases)
    {
        // The trace names the pressed key and the learned one, since one loop runs every case.
        SCOPED_TRACE (c.pressed.getTextDescription() + " against " +
                      K (c.learnedKey, M (c.learnedModifiers), 0).getTextDescription());
        host = {};
        clearRequests();
        remoteControlMap[remoteRewind].key = c.learnedKey;
        remoteControlMap[remoteRewind].keyModifiers = c.learnedModifiers;

        // isLearnedKey and keyPressed must agree, and a match raises only the rewind request. A
        // press that does not match may still be handled by something else, so its return value is
        // not checked.
        EXPECT_EQ (RemoteControl::isLearnedKey (c.pressed), c.matches);
        const bool handled = remote.keyPressed (c.pressed);
        EXPECT_EQ (rewindRequested.load(), c.matches);
        if (c.matches)
            EXPECT_TRUE (handled);
    }
}

// Teaching a pedal in the Remote Control window must not also play it, yet the controller
// memory follows: a pedal still held once it was taught is no new press.
TEST_F (RemoteControlTest, AMessageBeingTaughtRaisesNothingWhileTheControllerMemoryFollowsIt)
{
    // A true second argument marks the message as being taught: it raises no request, yet the
    // controller memory records the 127. The next 127 is therefore no new press; only a release to
    // 0 and a fresh 127 trigger.
    remoteControlMap[remoteStart].note = 36;
    remoteControlMap[remoteStart].cc = 64;

    RemoteControl::handleMidiMessage (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100), true);
    RemoteControl::handleMidiMessage (controller (1, 64, 127), true);
    EXPECT_FALSE (startStopRequested);

    RemoteControl::handleMidiMessage (controller (1, 64, 127));
    EXPECT_FALSE (startStopRequested);
    RemoteControl::handleMidiMessage (controller (1, 64, 0));
    RemoteControl::handleMidiMessage (controller (1, 64, 127));
    EXPECT_TRUE (startStopRequested);
}

// A box's loop runs the main window's tick: a press there would load songs under the box
// and stack boxes, and a press kept for later would move the show when the box is answered.
TEST_F (RemoteControlTest, PressesWhileABoxIsUpAreDroppedNotKeptForLater)
{
    // With a box up, ticks drop all four requests rather than keeping them. After the box is gone
    // nothing happens until a new press arrives.
    host.playing = true;
    host.boxUp = true;
    for (auto* request : {&startStopRequested, &rewindRequested, &nextSongRequested, &prevSongRequested})
        *request = true;
    ticks (3);
    EXPECT_TRUE (host.calls.isEmpty()) << host.calls.joinIntoString (", ");
    EXPECT_FALSE (host.overlay.has_value());

    host.boxUp = false;
    ticks (3);
    EXPECT_TRUE (host.calls.isEmpty()) << host.calls.joinIntoString (", ");

    // Once the box is gone the pedal acts again.
    nextSongRequested = true;
    ticks (1);
    EXPECT_EQ (host.calls, juce::StringArray ("next cue "));
}

TEST_F (RemoteControlTest, NextAndPreviousCueAndPlayAsTheSettingSays)
{
    // The setting decides only the play flag passed to next and previous; the cue flag is always
    // set, and both requests are lowered once handled.
    for (int playImmediate : {0, 1})
    {
        host = {};
        setPlayImmediateSetting = playImmediate;
        nextSongRequested = true;
        remote.tick();
        prevSongRequested = true;
        remote.tick();
        const juce::String play = playImmediate != 0 ? "play" : "";
        EXPECT_EQ (host.calls.joinIntoString (","), "next cue " + play + ",prev cue " + play);
        EXPECT_FALSE (nextSongRequested || prevSongRequested);
    }
}

TEST_F (RemoteControlTest, FixedKeys)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    struct Case
    {
        juce::KeyPress key;
        bool songEditor;
        bool handled;
        juce::StringArray calls;
    };
    // Ctrl+T taps the tempo only while the song editor is visible, with Shift allowed, and is
    // never reported handled. A plain O of either case toggles looping and is handled, and any
    // modifier stops it. X and Return do nothing and are left unhandled.
    const Case cases[] = {
        {K ('t', M::ctrlModifier, 0), true, false, {"tap"}},
        {K ('T', M::ctrlModifier | M::shiftModifier, 0), true, false, {"tap"}},
        {K ('t', M::ctrlModifier, 0), false, false, {}},
        {K ('t'), true, false, {}},
        {K ('o'), false, true, {"toggle loop"}},
        {K ('O'), false, true, {"toggle loop"}},
        {K ('o', M::shiftModifier, 0), false, false, {}},
        {K ('o', M::ctrlModifier, 0), false, false, {}},
        {K ('o', M::altModifier, 0), false, false, {}},
        {K ('x'), false, false, {}},
        {K (K::returnKey), false, false, {}},
    };
    for (const auto& c : cases)
    {
        host = {};
        host.songEditor = c.songEditor;
        EXPECT_EQ (remote.keyPressed (c.key), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (host.calls, c.calls) << c.key.getTextDescription();
    }
}

// Once shutdown has begun, ticks carry out no request and show no question.
TEST_F (RemoteControlTest, NothingIsCarriedOutOnceShutDownHasBegun)
{
    host.playing = true;
    appQuitting = true;
    startStopRequested = true;
    rewindRequested = true;
    nextSongRequested = true;
    ticks (3);
    EXPECT_TRUE (host.calls.isEmpty());
    EXPECT_FALSE (host.overlay.has_value());
}
