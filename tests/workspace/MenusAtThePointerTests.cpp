// Pop-up menus open where the pointer is, not under the component that asked for them. These
// tests move the real pointer, which on the display the whole suite shares would reach the
// windows of the tests running beside them: suites named "...OnOwnDisplay" run on a display of
// their own (tests/CMakeLists.txt).
#include "TrackFixture.h"
#include "Waiting.h"

#include "datastore/AudioFileModel.h"
#include "datastore/LightShowModel.h"
#include "datastore/SetModel.h"
#include "workspace/setplayer/SetPlayer.h"
#include "workspace/setplayer/SetTimeline.h"
#include "workspace/songeditor/MemoOptionsSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class MenusAtThePointerOnOwnDisplay : public TrackFixture
{
protected:
    MenusAtThePointerOnOwnDisplay()
    {
        // The program's own menus, not the recorded ones.
        setDialogs (nullptr);

        // In the upper left of the screen, where a menu opens to the right of and below the
        // pointer.
        window.setBounds (50, 50, 600, 400);
        window.addToDesktop (0);
        window.setVisible (true);

        // A menu closes itself at its first look at the pointer while the program is not the
        // one in front, as when the user has gone to another program. A user's click brings
        // the window to the front; without a window manager nothing does, so the window takes
        // the keyboard itself, once the display shows it.
        const bool inFront = pumpUntil (
            [this]
            {
                window.toFront (true);
                auto* peer = window.getPeer();
                return juce::Process::isForegroundProcess() && peer != nullptr && peer->isFocused();
            });
        EXPECT_TRUE (inFront) << "the window never took the keyboard";
    }

    ~MenusAtThePointerOnOwnDisplay() override { setDialogs (&dialogs); }

    // The screen bounds of the menu that `open` shows with the pointer at `pointer`; the menu
    // is dismissed once seen. It is waited for however long a loaded machine takes to show it;
    // empty only when none opened within a minute, which no machine takes.
    juce::Rectangle<int> menuOpenedAt (juce::Point<int> pointer, const std::function<void()>& open)
    {
        juce::Desktop::setMousePosition (pointer);
        EXPECT_TRUE (pumpUntil ([pointer] { return juce::Desktop::getMousePosition() == pointer; }))
            << "the pointer never reached " << pointer.toString();
        // The menu seen last has closed, and the program is still the one in front.
        EXPECT_TRUE (pumpUntil (
            [] {
                return juce::Component::getCurrentlyModalComponent() == nullptr && juce::Process::isForegroundProcess();
            }));

        struct Watch
        {
            juce::Rectangle<int> bounds;
            bool done = false;
        };
        auto watch = std::make_shared<Watch>();
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 60000;
        auto poll = std::make_shared<std::function<void()>>();
        // The poll knows itself only weakly, or it would hold itself forever: the timer that is
        // to run it next keeps it alive.
        const std::weak_ptr<std::function<void()>> self = poll;
        *poll = [this, watch, self, giveUpAt]
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal != nullptr && modal != &window)
            {
                watch->bounds = modal->getScreenBounds();
                juce::PopupMenu::dismissAllActiveMenus();
                watch->done = true;
            }
            else if (juce::Time::getMillisecondCounter() < giveUpAt)
                juce::Timer::callAfterDelay (20, [poll = self.lock()] { (*poll)(); });
            else
                watch->done = true;
        };
        juce::Timer::callAfterDelay (20, [poll] { (*poll)(); });

        open();
        while (!watch->done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return watch->bounds;
    }

    // The menu's corner is at the pointer, give or take its border.
    static bool opensAt (juce::Rectangle<int> menu, juce::Point<int> pointer)
    {
        return !menu.isEmpty() && menu.getTopLeft().getDistanceFrom (pointer) <= 4;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
};
} // namespace

TEST_F (MenusAtThePointerOnOwnDisplay, TheMemoOptionsAndTheLightShowChoiceOnADropOpenAtThePointer)
{
    // The memo options' menus: the pointer on the right of a button, away from its left edge,
    // where a menu placed under the button would start.
    MemoOptionsSelector selector (0, 0, -1, -1);
    selector.setBounds (10, 10, 500, 50);
    window.addAndMakeVisible (selector);

    for (auto* button : {&selector.styleButton, &selector.countInButton, &selector.startChunkButton})
    {
        const auto pointer = button->getScreenBounds().getBottomRight() - juce::Point<int> (8, 4);
        const auto menu = menuOpenedAt (pointer, [button] { button->triggerClick(); });
        EXPECT_FALSE (menu.isEmpty()) << button->getButtonText();
        EXPECT_TRUE (opensAt (menu, pointer))
            << button->getButtonText() << ": menu at " << menu.toString() << ", pointer at " << pointer.toString();
    }
    window.removeChildComponent (&selector);

    // The light-show choice when a track with two light shows is dropped onto the show: at the
    // pointer, where the track was let go, not under the whole show.
    SetModel show;
    show.create ("Friday", "Club");
    const int trackId = addTrack ("Two Shows");
    for (auto* name : {"Default lightshow", "Acoustic"})
    {
        LightShowModel lights;
        lights.create (trackId, name, "", "", 120.0f);
    }

    SetPlayer player;
    player.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (player);
    SetPlayer::loadSet (show.getId());
    auto& timeline = *player.timeline;

    const auto pointer = timeline.getScreenBounds().getCentre();
    const auto menu = menuOpenedAt (pointer, [&timeline, trackId] { timeline.songsDropped ({trackId}); });
    EXPECT_FALSE (menu.isEmpty());
    EXPECT_TRUE (opensAt (menu, pointer)) << "menu at " << menu.toString() << ", pointer at " << pointer.toString();
    EXPECT_TRUE (show.getElements().empty()) << "the dismissed menu adds nothing";
    window.removeChildComponent (&player);
}
