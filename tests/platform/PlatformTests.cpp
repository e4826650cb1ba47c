#include "FakeMidiPorts.h"
#include "InputWindowTypist.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "platform/JuceDialogs.h"
#include "platform/Launcher.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessExit.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

TEST (PlatformPaths, CommonDataFolderIsWritableByTheUser)
{
    // The folder is made if needed, then must be writable and lie somewhere under the user's home
    // folder.
    auto folder = PlatformPaths::commonDataFolder().getChildFile ("Kestrune");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (folder.hasWriteAccess());
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST (PlatformPaths, OverridesApplyUntilCleared)
{
    // These folders need not exist: an override is returned as given, with nothing checked.
    const juce::File exe ("/tmp/exe-folder"), user ("/tmp/user-folder"), common ("/tmp/common-folder");
    PlatformPaths::overrideExecutableFolder (exe);
    PlatformPaths::overrideUserDataFolder (user);
    PlatformPaths::overrideCommonDataFolder (common);

    EXPECT_EQ (PlatformPaths::executableFolder(), exe);
    EXPECT_EQ (PlatformPaths::userDataFolder(), user);
    EXPECT_EQ (PlatformPaths::commonDataFolder(), common);

    // Clearing the overrides brings back the real lookup, here the folder holding the running
    // executable.
    PlatformPaths::clearOverrides();
    EXPECT_EQ (PlatformPaths::executableFolder(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
}

TEST (JuceDialogs, EveryWindowIsRedrawnOnceABoxHasClosed)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    juce::ScopedJuceInitialiser_GUI gui;

    struct CountingWindow final : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::grey);
            ++paints;
        }
        int paints = 0;
    };

    // In a corner, away from the box centred on the screen: nothing but the fix redraws it.
    CountingWindow window;
    // The window sits in the screen's corner so the centred box never covers it; any repaint it
    // gets comes from the box closing.
    window.setBounds (0, 0, 40, 40);
    window.addToDesktop (0);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // Scheduled before the box opens, because showMessageBox does not return until the timer
    // dismisses the box.
    juce::Timer::callAfterDelay (300,
                                 []
                                 {
                                     if (auto* box = juce::Component::getCurrentlyModalComponent())
                                         box->exitModalState (0);
                                 });
    const int paintsBefore = window.paints;
    JuceDialogs().showMessageBox (Dialogs::Icon::info, "Box", "Text", "OK", nullptr);
    // The repaints that follow the box's closing arrive as messages, so the loop runs before the
    // count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    EXPECT_GT (window.paints, paintsBefore);
}

TEST (JuceDialogs, ABoxIsCentredOnItsParentOnceShownElseOnTheScreen)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    juce::ScopedJuceInitialiser_GUI gui;
    // The user area leaves out panels and docks, and it is what the expected centre is measured
    // against.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // The box's bounds while it is up, then it is dismissed.
    const auto boxCentre = [] (juce::Component* parent)
    {
        juce::Point<int> centre;
        // The timer fires while showMessageBox is still running, so the reference to centre is
        // still valid when it is written.
        juce::Timer::callAfterDelay (300,
                                     [&centre]
                                     {
                                         if (auto* box = juce::Component::getCurrentlyModalComponent())
                                         {
                                             centre = box->getScreenBounds().getCentre();
                                             box->exitModalState (0);
                                         }
                                     });
        JuceDialogs().showMessageBox (Dialogs::Icon::info, "Box", "Text", "OK", parent);
        return centre;
    };

    // A main window before it is shown: JUCE sizes it 128 x 128 in the screen's corner.
    juce::DocumentWindow hidden ("Main", juce::Colours::grey, juce::DocumentWindow::allButtons, false);
    // With a parent that is not yet on screen, the box centres on the screen, within one pixel for
    // rounding.
    EXPECT_LE (boxCentre (&hidden).getDistanceFrom (screen.getCentre()), 1);

    juce::DocumentWindow shown ("Main", juce::Colours::grey, juce::DocumentWindow::allButtons, true);
    shown.setBounds (100, 100, 600, 400);
    shown.setVisible (true);
    // Gives the window time to reach the screen before its bounds are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_LE (boxCentre (&shown).getDistanceFrom (shown.getScreenBounds().getCentre()), 1);
}

TEST (JuceDialogs, AChooserOpensInTheNearestFolderThatExists)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    juce::ScopedJuceInitialiser_GUI gui;

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto remembered = home.getChildFile ("Gigs/Songs");
    // Makes the whole Gigs/Songs path, so the remembered folder exists for the cases that need it.
    ASSERT_TRUE (remembered.createDirectory());
    // The folder shown, and the name the chooser proposes to open (none for a folder).
    struct Case
    {
        const char* name;
        juce::File wanted, shown;
        juce::String proposed;
    };
    const Case cases[] = {
        {"a documents folder the user never made", home.getChildFile ("Documents"), home, {}},
        {"a file chosen before whose folder has gone", home.getChildFile ("Gone/Deeper/Intro.wav"), home, {}},
        {"a file chosen before and gone since", remembered.getChildFile ("Intro.wav"), remembered, {}},
        {"a folder that is there", remembered, remembered, {}},
    };

    for (const auto& c : cases)
    {
        juce::File shown;
        juce::String proposed;
        juce::Timer::callAfterDelay (
            100,
            [&shown, &proposed]
            {
                auto* modal = juce::Component::getCurrentlyModalComponent();
                // A depth-first search through the modal's children for the first file browser;
                // std::function lets the lambda call itself.
                std::function<juce::FileBrowserComponent*(juce::Component&)> find = [&] (juce::Component& parent)
                {
                    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&parent))
                        return browser;
                    for (auto* child : parent.getChildren())
                        if (auto* browser = find (*child))
                            return browser;
                    // The cast gives this return the same type as the one above, so the lambda's
                    // return type can be deduced.
                    return (juce::FileBrowserComponent*)nullptr;
                };
                if (auto* browser = modal != nullptr ? find (*modal) : nullptr)
                {
                    shown = browser->getRoot();
                    // With nothing selected, proposed stays empty, which is what every case
                    // expects.
                    proposed = browser->getNumSelectedFiles() > 0 ? browser->getSelectedFile (0).getFileName() : "";
                }
                // The modal is dismissed even when no browser was found, so chooseFiles returns
                // and the expectations fail instead of hanging.
                if (modal != nullptr)
                    modal->exitModalState (0);
            });
        Dialogs::ChooserRequest request;
        request.mode = Dialogs::ChooserMode::openFiles;
        request.title = "Choose an audio file...";
        request.initialLocation = c.wanted;
        request.patterns = "*.*";
        JuceDialogs().chooseFiles (request);
        EXPECT_EQ (shown, c.shown) << c.name;
        EXPECT_EQ (proposed, c.proposed) << c.name;
    }
}

TEST (Launcher, TargetIsOneArgumentWhateverItHolds)
{
    // Spaces, semicolons, substitutions and a pipe: commandFor must hand all of it on as one
    // argument.
    const juce::String hostile = "http://example.invalid/a b;rm -rf ~ $(id) `id` | cat";
    auto command = DesktopLauncher::commandFor (hostile);

    ASSERT_EQ (command.size(), 2);
    EXPECT_EQ (command[0], "xdg-open");
    EXPECT_EQ (command[1], hostile);
}

TEST (Launcher, AnOpenerThatIsMissingOrFindsNoBrowserCountsAsNotStarted)
{
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // PATH holds only the empty temporary folder, so no real opener can be found; it is put back
    // after the last check.
    setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);

    const auto openWithOpenerExiting = [&] (int exitCode)
    {
        auto opener = folder.getChildFile ("xdg-open");
        opener.replaceWithText ("#!/bin/sh\nexit " + juce::String (exitCode) + "\n", false, false, "\n");
        opener.setExecutePermission (true);
        return DesktopLauncher().openUrl ("https://www.kestrune.example/downloads");
    };

    EXPECT_FALSE (DesktopLauncher().openUrl ("https://www.kestrune.example/downloads")) << "no opener installed";
    EXPECT_FALSE (openWithOpenerExiting (3)) << "the opener found no browser";
    EXPECT_TRUE (openWithOpenerExiting (0));

    setenv ("PATH", previousPath.toRawUTF8(), 1);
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

    // The handler throws to unwind out of terminate, so the test process keeps running.
    ProcessExit::setHandler ([] (int code) { throw Exited{code}; });

    try
    {
        ProcessExit::terminate (1);
    }
    catch (const Exited& e)
    {
        EXPECT_EQ (e.code, 1);
    }

    // Puts the default handler back so later calls really end the process.
    ProcessExit::setHandler (nullptr);
}

TEST (ProcessExit, DefaultEndsTheProcessWithTheCode)
{
    // A death test: terminate runs in a child process, which must exit with code 3.
    EXPECT_EXIT (ProcessExit::terminate (3), testing::ExitedWithCode (3), "");
}

TEST (ScriptedDialogs, ReplacesTheProgramsDialogsWhileAlive)
{
    {
        ScriptedDialogs scripted;
        // Scripts one false answer; the box after it gets true, and every title asked is recorded.
        scripted.answerOkCancel (false);

        EXPECT_FALSE (dialogs().showOkCancelBox (Dialogs::Icon::question, "Delete", "Sure?", "Yes", "No"));
        EXPECT_TRUE (dialogs().showOkCancelBox (Dialogs::Icon::question, "Delete", "Sure?", "Yes", "No"));
        EXPECT_EQ (scripted.titles(), juce::StringArray ({"Delete", "Delete"}));
        EXPECT_EQ (&dialogs(), &scripted);
    }

    // Once the scripted dialogs are gone, dialogs() answers with the JUCE-backed boxes again.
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
    // The work runs while the wait box is up, and reads the box's name and its number of buttons
    // from the first modal component.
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
    // No modal is left once showWaitBox returns.
    EXPECT_EQ (modals.getNumModalComponents(), 0);
}

// The keyboard focus is the display's, which the tests running beside this one would take.
TEST (JuceDialogsOnOwnDisplay, AnInputWindowOpensWithTheKeyboardInItsFirstField)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    juce::ScopedJuceInitialiser_GUI gui;

    // A text block of the caller's, as the memo and lyrics boxes add one.
    juce::TextEditor block ("Block");
    block.setMultiLine (true);
    block.setEscapeAndReturnKeysConsumed (false);
    block.setSize (300, 80);

    struct Case
    {
        const char* what;
        std::vector<Dialogs::TextField> fields;
        // A value of -1 still sets the block's focus order to 0 through jmax below; only the
        // customComponents step uses the -1.
        int blockFocusOrder; // -1: no text block
        const char* first;
    };
    const std::vector<Case> cases = {
        {"two fields", {{"Name", {}, "Name"}, {"Folder", {}, "Folder (optional)"}}, -1, "Name"},
        {"the second field asked first", {{"Category", {}, "Category"}, {"Name", {}, "Name", 1}}, -1, "Name"},
        {"a field and a text block asked first", {{"Name", {}, {}}}, 1, "Block"},
        {"a field above a text block", {{"Name", {}, {}}}, 0, "Name"},
        {"a text block alone", {}, 0, "Block"},
    };
    for (const auto& c : cases)
    {
        Dialogs::AlertRequest request;
        request.title = c.what;
        request.textFields = c.fields;
        block.clear();
        // The same block serves every case, so its text and focus order are reset each time.
        block.setExplicitFocusOrder (juce::jmax (0, c.blockFocusOrder));
        if (c.blockFocusOrder >= 0)
            request.customComponents = {&block};
        request.buttons = {{"OK", 1, juce::KeyPress::returnKey}, {"Cancel", 0, juce::KeyPress::escapeKey}};

        // The typist types into whatever has the keyboard when the window opens and records the
        // name of that component.
        InputWindowTypist typist ("Tour");
        JuceDialogs().runAlertWindow (request);

        ASSERT_TRUE (typist.typed) << c.what;
        EXPECT_EQ (typist.focusedName, c.first) << c.what;
        // The block's text is read directly; a field's text is read back through the request by
        // the field's name.
        const auto typedInto = juce::String (c.first) == "Block" ? block.getText() : request.getTextValue (c.first);
        EXPECT_TRUE (typedInto.startsWith ("Tour")) << c.what << ": '" << typedInto << "'";
    }
}

TEST (FakeMidiPorts, RecordsWhatWasSentAndRefusesUnknownOutputs)
{
    FakeMidiPorts ports ({"Synth", "Lights"});
    ports.failingOutputs.add ("Lights");

    // FakeMidiPorts stands in for midiPorts() while it lives, so its outputs are the ones opened
    // by index.
    auto synth = midiPorts().openOutput (0);
    ASSERT_NE (synth, nullptr);
    // Index 1 is Lights, which the test set to fail; index 2 lies beyond the two names.
    EXPECT_EQ (midiPorts().openOutput (1), nullptr);
    EXPECT_EQ (midiPorts().openOutput (2), nullptr);

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 480);
    synth->sendBlockOfMessages (block, 1000.0, 48000.0);

    auto sent = ports.sent();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].device, "Synth");
    // The sample position is recorded exactly as given, not turned into a time.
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

    // An injection before start reaches no callback.
    ports.inject ("Footswitch", juce::MidiMessage::noteOn (1, 36, (juce::uint8)127));
    EXPECT_EQ (counter.count, 0);

    input->start();
    // The injection comes from another thread; join finishes it before the count is read, and the
    // count is atomic because the callback runs on that thread.
    std::thread driver ([&] { ports.inject ("Footswitch", juce::MidiMessage::noteOn (1, 36, (juce::uint8)127)); });
    driver.join();
    EXPECT_EQ (counter.count, 1);
}
