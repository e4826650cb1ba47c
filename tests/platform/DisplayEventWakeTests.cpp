#include "Waiting.h"
#include "platform/DisplayEventWake.h"

// The X library's macros would break the test framework's templates: it comes first.
#include <gtest/gtest.h>

// The X library's declarations come only with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

namespace
{
struct PressCounter final : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};
} // namespace

// A press that some wait for the display's answer has read into the X library's queue, with
// nothing arriving after it, still reaches its window. On a display of its own: any other event
// from the display, such as another test's window, would bring the press in with it.
TEST (DisplayEventWakeOnOwnDisplay, AnEventLeftWaitingInTheDisplaysQueueIsHandledWithNothingAfterIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "needs an X display";
    auto* x = juce::X11Symbols::getInstance();

    PressCounter window;
    window.setBounds (40, 40, 200, 120);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_NE (window.getPeer(), nullptr);

    // A press on the window, as the display delivers it, from a connection of its own.
    auto* other = x->xOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = (::Window)window.getPeer()->getNativeHandle();
    press.xbutton.root = x->xDefaultRootWindow (other);
    press.xbutton.button = Button1;
    press.xbutton.x = 20;
    press.xbutton.y = 20;
    press.xbutton.same_screen = True;
    x->xSendEvent (other, press.xbutton.window, False, ButtonPressMask, &press);
    x->xSync (other, False);
    x->xCloseDisplay (other);

    // Something waits for an answer from the display before the framework has read the press.
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xSync (display, False);
        ASSERT_GT (x->xEventsQueued (display, QueuedAlready), 0);
    }

    DisplayEventWake wake;
    EXPECT_TRUE (pumpUntil ([&] { return window.presses > 0; }));
    EXPECT_EQ (window.presses, 1);
}

#endif
