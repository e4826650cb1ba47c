// The X library's declarations come only with this switch; no other file of ours needs them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DisplayEventWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

struct DisplayEventWake::Connection
{
    ::Display* display = nullptr;
    // A window of the program's own that nobody sees: the framework drops what is sent to a
    // window it does not know, after reading everything queued before it.
    ::Window window = 0;
    ::Atom wakeType = 0;
};

DisplayEventWake::DisplayEventWake()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    connection = std::make_unique<Connection>();
    connection->display = display;
    connection->window =
        x->xCreateWindow (display, x->xDefaultRootWindow (display), 0, 0, 1, 1, 0, 0, InputOnly, nullptr, 0, nullptr);
    connection->wakeType = x->xInternAtom (display, "KESTRUNE_WAKE", False);
    startTimer (10);
}

DisplayEventWake::~DisplayEventWake()
{
    stopTimer();
    if (connection == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xDestroyWindow (connection->display, connection->window);
}

void DisplayEventWake::timerCallback()
{
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what already waits in the library's queue counts: reading the connection here
    // would strand the very events this looks for.
    if (x->xEventsQueued (connection->display, QueuedAlready) == 0)
        return;

    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = connection->window;
    wake.xclient.message_type = connection->wakeType;
    wake.xclient.format = 32;
    x->xSendEvent (connection->display, connection->window, False, NoEventMask, &wake);
    x->xFlush (connection->display);
}

#else

struct DisplayEventWake::Connection
{
};

DisplayEventWake::DisplayEventWake() = default;
DisplayEventWake::~DisplayEventWake() = default;
void DisplayEventWake::timerCallback() {}

#endif
