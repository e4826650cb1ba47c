#include "FakeMidiPorts.h"
#include "ScriptedDialogs.h"
#include "platform/JuceDialogs.h"
#include "platform/Launcher.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessExit.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

TEST (PlatformPaths, CommonDataFolderIsWritableByTheUser)
{
    auto folder = PlatformPaths::commonDataFolder().getChildFile ("Kestrune");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (folder.hasWriteAccess());
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST (PlatformPaths, OverridesApplyUntilCleared)
{
    const juce::File exe ("/tmp/exe-folder"), user ("/tmp/user-folder"), common ("/tmp/common-folder");
    PlatformPaths::overrideExecutableFolder (exe);
    PlatformPaths::overrideUserDataFolder (user);
    PlatformPaths::overrideCommonDataFolder (common);

    EXPECT_EQ (PlatformPaths::executableFolder(), exe);
    EXPECT_EQ (PlatformPaths::userDataFolder(), user);
    EXPECT_EQ (PlatformPaths::commonDataFolder(), common);

    PlatformPaths::clearOverrides();
    EXPECT_EQ (PlatformPaths::executableFolder(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
}

TEST (Launcher, TargetIsOneArgumentWhateverItHolds)
{
    const juce::String hostile = "http://example.invalid/a b;rm -rf ~ $(id) `id` | cat";
    auto command = DesktopLauncher::commandFor (hostile);

    ASSERT_EQ (command.size(), 2);
    EXPECT_EQ (command[0], "xdg-open");
    EXPECT_EQ (command[1], hostile);
}

TEST (Launcher, MissingDocumentIsNotOpened)
{
    DesktopLauncher launcher;
    EXPECT_FALSE (launcher.openDocument (juce::File ("/nonexistent/Kestrune.pdf")));
}

TEST (ProcessExit, HandlerSeesTheExitCode)
{
    struct Exited
    {
        int code;
    };

    ProcessExit::setHandler ([] (int code) { throw Exited{code}; });

    try
    {
        ProcessExit::terminate (1);
    }
    catch (const Exited& e)
    {
        EXPECT_EQ (e.code, 1);
    }

    ProcessExit::setHandler (nullptr);
}

TEST (ProcessExit, DefaultEndsTheProcessWithTheCode)
{
    EXPECT_EXIT (ProcessExit::terminate (3), testing::ExitedWithCode (3), "");
}

TEST (ScriptedDialogs, ReplacesTheProgramsDialogsWhileAlive)
{
    {
        ScriptedDialogs scripted;
        scripted.answerOkCancel (false);

        EXPECT_FALSE (dialogs().showOkCancelBox (Dialogs::Icon::question, "Delete", "Sure?", "Yes", "No"));
        EXPECT_TRUE (dialogs().showOkCancelBox (Dialogs::Icon::question, "Delete", "Sure?", "Yes", "No"));
        EXPECT_EQ (scripted.titles(), juce::StringArray ({"Delete", "Delete"}));
        EXPECT_EQ (&dialogs(), &scripted);
    }

    EXPECT_NE (dynamic_cast<JuceDialogs*> (&dialogs()), nullptr);
}

TEST (JuceDialogs, WaitBoxIsModalWhileTheWorkRunsAndGoneAfterIt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    juce::ScopedJuceInitialiser_GUI gui;
    JuceDialogs boxes;
    auto& modals = *juce::ModalComponentManager::getInstance();
    juce::String shownTitle;
    int buttons = -1;
    boxes.showWaitBox ("\nSwitching\n\nPlease wait...",
                       [&]
                       {
                           if (auto* box = dynamic_cast<juce::AlertWindow*> (modals.getModalComponent (0)))
                           {
                               shownTitle = box->getName();
                               buttons = box->getNumButtons();
                           }
                       });

    EXPECT_EQ (shownTitle, "\nSwitching\n\nPlease wait...");
    EXPECT_EQ (buttons, 0);
    EXPECT_EQ (modals.getNumModalComponents(), 0);
}

TEST (FakeMidiPorts, RecordsWhatWasSentAndRefusesUnknownOutputs)
{
    FakeMidiPorts ports ({"Synth", "Lights"});
    ports.failingOutputs.add ("Lights");

    auto synth = midiPorts().openOutput (0);
    ASSERT_NE (synth, nullptr);
    EXPECT_EQ (midiPorts().openOutput (1), nullptr);
    EXPECT_EQ (midiPorts().openOutput (2), nullptr);

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 480);
    synth->sendBlockOfMessages (block, 1000.0, 48000.0);

    auto sent = ports.sent();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].device, "Synth");
    EXPECT_EQ (sent[0].samplePosition, 480);
    EXPECT_TRUE (sent[0].message.isNoteOn());
}

TEST (FakeMidiPorts, InjectedInputReachesStartedCallbacksOnly)
{
    FakeMidiPorts ports ({}, {"Footswitch"});

    struct Counter : juce::MidiInputCallback
    {
        std::atomic<int> count{0};
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override { ++count; }
    } counter;

    auto input = midiPorts().openInput ("Footswitch", &counter);
    ASSERT_NE (input, nullptr);

    ports.inject ("Footswitch", juce::MidiMessage::noteOn (1, 36, (juce::uint8)127));
    EXPECT_EQ (counter.count, 0);

    input->start();
    std::thread driver ([&] { ports.inject ("Footswitch", juce::MidiMessage::noteOn (1, 36, (juce::uint8)127)); });
    driver.join();
    EXPECT_EQ (counter.count, 1);
}
