// The learn panel of the "Remote Control" window on its own: assignments as text, learning from
// MIDI that arrives on another thread and from keys, clearing, and closing while MIDI arrives.
#include "ScriptedDialogs.h"

#include "settings/Settings.h"
#include "shell/MidiLearnPanel.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class MidiLearnPanelTest : public testing::Test
{
protected:
    // The settings store is created before the panel is built, since each row's text is read from
    // the user settings (see DescribesAnAssignmentFromItsSettings).
    void SetUp() override
    {
        createAppProperties();
        panel = std::make_unique<MidiLearnPanel>();
        // The panel is registered under midiLearnLock, the same lock closePanel takes, so a
        // hand-off on another thread sees either the whole panel or null.
        const juce::ScopedLock sl (midiLearnLock);
        midiLearnActive = panel.get();
    }

    // closePanel can run twice, once in a test and again here: resetting an empty pointer and
    // clearing a null registration do nothing.
    void TearDown() override { closePanel(); }

    // The order matters. The registration is cleared under the lock before the panel is destroyed,
    // so a hand-off arriving in between finds null rather than a deleted panel.
    void closePanel()
    {
        {
            const juce::ScopedLock sl (midiLearnLock);
            midiLearnActive = nullptr;
        }
        panel.reset();
    }

    // Rows by their settings prefix.
    void select (std::initializer_list<const char*> prefixes)
    {
        // A SparseSet range is half-open, so row i is added as {i, i + 1}. A prefix listed twice
        // adds the same row twice, which the set merges. An empty list clears the selection, as
        // select ({}) relies on.
        juce::SparseSet<int> rows;
        const auto& things = panel->thingsList->getThings();
        for (auto* prefix : prefixes)
            for (size_t i = 0; i < things.size(); ++i)
                if (things[i].prefix == prefix)
                    rows.addRange ({(int)i, (int)i + 1});
        // The rows are selected through the list itself, as a click would do it, so learning and
        // clearing go through getSelectedThings.
        panel->thingsList->setSelectedRows (rows);
    }

    juce::StringArray selectedPrefixes() const
    {
        juce::StringArray prefixes;
        for (auto* thing : panel->thingsList->getSelectedThings())
            prefixes.add (thing->prefix);
        return prefixes;
    }

    // This finds the row by prefix and describes it the way the list shows it. An unknown prefix
    // gives "no such action" rather than "", so a misspelt prefix fails instead of passing as an
    // empty assignment.
    juce::String text (const char* prefix) const
    {
        for (auto& thing : panel->thingsList->getThings())
            if (thing.prefix == prefix)
                return ThingsList::describeThing (thing);
        return "no such action";
    }

    // As the main window's MIDI callback hands it over, on a thread of its own.
    static void sendFromMidiThread (const juce::MidiMessage& message)
    {
        // The lambda holds its own copy of the message. join makes the call finish before the next
        // expectation reads the settings or the map.
        std::thread midi ([message] { handOffToMidiLearn (message); });
        midi.join();
    }

    // The default of -99 tells a missing key apart from the -1 that clearing and learning write.
    static int setting (const juce::String& key) { return userSettings().getIntValue (key, -99); }

    juce::ScopedJuceInitialiser_GUI gui;
    ScriptedDialogs dialogs;
    std::unique_ptr<MidiLearnPanel> panel;
};
} // namespace

// The panel lists exactly four actions, in the order start, rewind, prev, next. The map and the
// settings keys use these prefixes.
TEST_F (MidiLearnPanelTest, ListsTheFourActionsInItsOwnOrder)
{
    juce::StringArray labels, prefixes;
    for (auto& thing : panel->thingsList->getThings())
    {
        labels.add (thing.label);
        prefixes.add (thing.prefix);
    }
    EXPECT_EQ (labels, juce::StringArray ({"Show Library : Start/stop playback", "Show Library : Rewind to start",
                                           "Show Library : Previous song", "Show Library : Next song"}));
    EXPECT_EQ (prefixes, juce::StringArray ({"start", "rewind", "prev", "next"}));
    EXPECT_EQ (panel->getWidth(), 650);
    EXPECT_EQ (panel->getHeight(), 500);
    EXPECT_EQ (panel->clearButton->getName(), "forgetBtn");
    EXPECT_EQ (panel->clearButton->getButtonText(), "Clear...");
}

TEST_F (MidiLearnPanelTest, DescribesAnAssignmentFromItsSettings)
{
    // absent is not a modifier value: it marks a case where the modifiers key is removed rather
    // than set.
    constexpr int absent = -99; // a key learned before its modifiers were kept
    struct Case
    {
        int ch, cc, note, key, keyModifiers;
        juce::String text;
    };
    // Traced cases: all -1 gives "". A channel with neither cc nor note also gives "". A note wins
    // over a cc when both are set, so (3, 20, 40) gives "Note 40 (ch3)". A key is joined after " |
    // ". Ctrl with 'z' gives "ctrl + Z". With the modifiers key missing, the key still shows, with
    // no modifiers.
    const Case cases[] = {
        {-1, -1, -1, -1, 0, ""},
        {1, 64, -1, -1, 0, "CC 64 (ch1)"},
        {10, -1, 36, juce::KeyPress::F1Key, 0, "Note 36 (ch10) | F1"},
        {3, 20, 40, -1, 0, "Note 40 (ch3)"},
        {-1, -1, -1, juce::KeyPress::F1Key, 0, "F1"},
        {1, -1, -1, -1, 0, ""},
        {-1, -1, -1, 'z', juce::ModifierKeys::ctrlModifier, "ctrl + Z"},
        {1, 64, -1, 'z', absent, "CC 64 (ch1) | Z"},
    };
    auto& settings = userSettings();
    // Each case writes all five "prev" keys, so nothing left by the case before can change its
    // text.
    for (const auto& c : cases)
    {
        settings.setValue ("prevCh", c.ch);
        settings.setValue ("prevCc", c.cc);
        settings.setValue ("prevNote", c.note);
        settings.setValue ("prevKey", c.key);
        if (c.keyModifiers == absent)
            settings.removeValue ("prevKeyModifiers");
        else
            settings.setValue ("prevKeyModifiers", c.keyModifiers);
        EXPECT_EQ (text ("prev"), c.text);
    }
}

TEST_F (MidiLearnPanelTest, LearnsNotesAndControllersFromTheMidiThreadIntoTheSelectedActions)
{
    // Two rows are selected, so one message is taught to both. startNote is preset to 50 to show
    // that learning a controller sets the note back to -1.
    select ({"start", "next"});
    userSettings().setValue ("startNote", 50);

    sendFromMidiThread (juce::MidiMessage::controllerEvent (1, 64, 127));
    EXPECT_EQ (text ("start"), "CC 64 (ch1)");
    EXPECT_EQ (text ("next"), "CC 64 (ch1)");
    EXPECT_EQ (text ("rewind"), "");
    EXPECT_EQ (setting ("startNote"), -1);
    // The map is reloaded at once: the remote control uses the assignment while the window is open.
    EXPECT_EQ (remoteControlMap[remoteStart].cc.load(), 64);
    EXPECT_EQ (remoteControlMap[remoteNext].cc.load(), 64);
    EXPECT_EQ (remoteControlMap[remoteRewind].ch.load(), -1);

    // The pedal's release is a controller too: learned again, the same.
    sendFromMidiThread (juce::MidiMessage::controllerEvent (1, 64, 0));
    EXPECT_EQ (text ("start"), "CC 64 (ch1)");

    // These are a note-on with velocity 0, a note-off and a program change. None of them is
    // learned, and the earlier assignment stays.
    for (const auto& ignored : {juce::MidiMessage::noteOn (2, 30, (juce::uint8)0), juce::MidiMessage::noteOff (2, 30),
                                juce::MidiMessage::programChange (2, 5)})
        sendFromMidiThread (ignored);
    EXPECT_EQ (text ("start"), "CC 64 (ch1)");

    // A note-on replaces the controller: startCc goes back to -1, and the map takes note 36 on
    // channel 16.
    sendFromMidiThread (juce::MidiMessage::noteOn (16, 36, (juce::uint8)1));
    EXPECT_EQ (text ("start"), "Note 36 (ch16)");
    EXPECT_EQ (setting ("startCc"), -1);
    EXPECT_EQ (remoteControlMap[remoteStart].note.load(), 36);
    EXPECT_EQ (remoteControlMap[remoteStart].ch.load(), 16);

    // A later controller replaces the note.
    sendFromMidiThread (juce::MidiMessage::controllerEvent (5, 11, 3));
    EXPECT_EQ (text ("next"), "CC 11 (ch5)");

    // Learning sets changed. The timer's callback is called directly here to show that it clears
    // the flag, without waiting for the timer.
    EXPECT_TRUE (panel->changed);
    panel->timerCallback();
    EXPECT_FALSE (panel->changed);
}

TEST_F (MidiLearnPanelTest, NothingIsLearnedWithNothingSelectedButTheMapIsReloaded)
{
    // ch is preset to 1 so that the later -1 proves the hand-off reloaded the map from the empty
    // settings, even though no row was selected.
    remoteControlMap[remoteStart].ch = 1; // as start-up leaves it
    sendFromMidiThread (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100));
    for (auto* prefix : {"start", "rewind", "prev", "next"})
        EXPECT_EQ (text (prefix), "");
    EXPECT_FALSE (panel->changed);
    EXPECT_EQ (remoteControlMap[remoteStart].ch.load(), -1);
}

TEST_F (MidiLearnPanelTest, KeysReplaceOnlyTheKeyPartAndEscapeIsNotLearned)
{
    // rewind already has a controller, so the test can show that a key changes only the key part
    // and keeps "CC 7 (ch2)".
    userSettings().setValue ("rewindCh", 2);
    userSettings().setValue ("rewindCc", 7);
    select ({"rewind"});

    // keyPressed returns true for a learned key. The map gets both the key code and its modifiers.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (text ("rewind"), "CC 7 (ch2) | ctrl + A");
    EXPECT_EQ (remoteControlMap[remoteRewind].key.load(), 'a');
    EXPECT_EQ (remoteControlMap[remoteRewind].keyModifiers.load(), juce::ModifierKeys::ctrlModifier);

    // A key without modifiers sets keyModifiers back to 0 rather than keeping ctrl.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    EXPECT_EQ (text ("rewind"), "CC 7 (ch2) | F5");
    EXPECT_EQ (remoteControlMap[remoteRewind].keyModifiers.load(), 0);

    // ESC is what closes the window.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (text ("rewind"), "CC 7 (ch2) | F5");

    // With nothing selected a key is still consumed (true), but nothing is learned.
    select ({});
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('B')));
    EXPECT_EQ (text ("rewind"), "CC 7 (ch2) | F5");
}

// A page-turner pedal sends PageDown or an arrow: with a row clicked, the list has the
// keyboard, and those keys are learned instead of moving the selection.
TEST_F (MidiLearnPanelTest, WithTheListHoldingTheKeyboardEveryKeyButEscapeIsLearned)
{
    using K = juce::KeyPress;
    // The panel needs a peer on the desktop to take keyboard focus and to receive keys through
    // getPeer()->handleKeyPress, as the system delivers them.
    panel->addToDesktop (0);
    panel->setVisible (true);
    select ({"prev"});
    panel->thingsList->grabKeyboardFocus();
    // This is an ASSERT: without focus on the list, the loop below would test nothing.
    ASSERT_TRUE (panel->thingsList->hasKeyboardFocus (false));

    // These are the keys a list box would use to move its selection or focus. Each one must be
    // learned into "prev", must leave the selection alone and must keep the focus on the list.
    for (const auto& key : {K (K::pageDownKey), K (K::pageUpKey), K (K::downKey), K (K::upKey), K (K::homeKey),
                            K (K::endKey), K (K::returnKey), K (K::deleteKey), K (K::tabKey),
                            K ('a', juce::ModifierKeys::ctrlModifier, 0), K (K::spaceKey)})
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_TRUE (panel->getPeer()->handleKeyPress (key));
        // For ctrl + A the stored key is the key code 'a'. The modifiers are not part of
        // getKeyCode.
        EXPECT_EQ (remoteControlMap[remotePrev].key.load(), key.getKeyCode());
        EXPECT_EQ (selectedPrefixes(), juce::StringArray ("prev"));
        EXPECT_TRUE (panel->thingsList->hasKeyboardFocus (false));
    }

    // Escape is not consumed and not learned, so the last learned key, space, stays.
    EXPECT_FALSE (panel->getPeer()->handleKeyPress (K (K::escapeKey)));
    EXPECT_EQ (remoteControlMap[remotePrev].key.load(), K::spaceKey);
}

// What the main window's MIDI callback learns from the hand-off: whether the message was taught
// to a selected action, and so must not also be played.
TEST_F (MidiLearnPanelTest, TheHandOffSaysWhetherASelectedActionLearnedTheMessage)
{
    using M = juce::MidiMessage;
    // With nothing selected the hand-off returns false, and the callback plays the message.
    EXPECT_FALSE (handOffToMidiLearn (M::noteOn (1, 36, (juce::uint8)100)));

    select ({"start"});
    struct Case
    {
        juce::MidiMessage message;
        bool learned;
    };
    // Only a note-on with non-zero velocity and any controller are learned. A note-on with
    // velocity 0, a note-off and a program change return false.
    const Case cases[] = {
        {M::noteOn (1, 36, (juce::uint8)100), true},  {M::controllerEvent (1, 64, 127), true},
        {M::controllerEvent (1, 64, 0), true},        {M::noteOn (1, 36, (juce::uint8)0), false},
        {M::noteOff (1, 36, (juce::uint8)64), false}, {M::programChange (1, 5), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (handOffToMidiLearn (c.message), c.learned) << c.message.getDescription();

    // Once the panel is unregistered, even a message it would have learned returns false.
    closePanel();
    EXPECT_FALSE (handOffToMidiLearn (M::noteOn (1, 36, (juce::uint8)100)));
}

TEST_F (MidiLearnPanelTest, ClearAsksAndTheClearedAssignmentsActUntilThePanelCloses)
{
    // Clear with nothing selected shows one warning with no title and asks nothing.
    panel->buttonClicked (panel->clearButton);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].message, "Select something in the list first.");
    EXPECT_EQ (dialogs.shown()[0].icon, Dialogs::Icon::warning);
    EXPECT_EQ (dialogs.shown()[0].title, "");

    select ({"start"});
    // A note is learned and a key is stored, then the map is reloaded. The start action now acts
    // on note 36 and on 'q'.
    sendFromMidiThread (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100));
    userSettings().setValue ("startKey", (int)'q');
    reloadRemoteControlMap();
    dialogs.clear();

    // Answering the confirmation with false leaves the assignment, key included.
    dialogs.answerOkCancel (false);
    panel->buttonClicked (panel->clearButton);
    EXPECT_EQ (text ("start"), "Note 36 (ch1) | Q");

    // Answering true clears all four settings to -1. The box has "Yes" and "No" buttons and the
    // info icon.
    dialogs.answerOkCancel (true);
    panel->buttonClicked (panel->clearButton);
    ASSERT_EQ (dialogs.shown().size(), 2u);
    EXPECT_EQ (dialogs.shown()[1].message, "Really clear MIDI assignments for the selected controls?");
    EXPECT_EQ (dialogs.shown()[1].buttons, juce::StringArray ({"Yes", "No"}));
    EXPECT_EQ (dialogs.shown()[1].icon, Dialogs::Icon::info);
    EXPECT_EQ (text ("start"), "");
    for (auto* suffix : {"Ch", "Cc", "Note", "Key"})
        EXPECT_EQ (setting (juce::String ("start") + suffix), -1) << suffix;

    // Clearing does not reload the map, so the old assignment still acts while the panel is open.
    // Only after closePanel does the map show -1.
    EXPECT_EQ (remoteControlMap[remoteStart].note.load(), 36);
    EXPECT_EQ (remoteControlMap[remoteStart].key.load(), 'q');
    closePanel();
    EXPECT_EQ (remoteControlMap[remoteStart].note.load(), -1);
    EXPECT_EQ (remoteControlMap[remoteStart].key.load(), -1);
}

TEST_F (MidiLearnPanelTest, ThePanelCanCloseWhileMidiKeepsArriving)
{
    // All four rows are selected, so every hand-off before the close writes settings.
    select ({"start", "rewind", "prev", "next"});
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread midi (
        [&]
        {
            // The controller number cycles through 0 to 127. sent counts finished hand-offs, so
            // the main thread can tell how many have passed.
            for (int value = 0; !stop; value = (value + 1) % 128, ++sent)
                handOffToMidiLearn (juce::MidiMessage::controllerEvent (1, value, 127));
        });

    // 200 hand-offs are let through first, so the close lands while messages are arriving. Another
    // 200 follow it, all of them meeting a null registration.
    while (sent < 200)
        std::this_thread::yield();
    closePanel();
    const int atClose = sent;
    while (sent < atClose + 200)
        std::this_thread::yield();
    stop = true;
    midi.join();

    // Nothing learned since the close: the settings hold what the panel last wrote.
    const auto cc = setting ("startCc");
    // These hand-offs use a controller number different from the stored one. If any were learned,
    // startCc would change.
    for (int i = 0; i < 20; ++i)
        handOffToMidiLearn (juce::MidiMessage::controllerEvent (1, (cc + 1) % 128, 127));
    EXPECT_EQ (setting ("startCc"), cc);
}
