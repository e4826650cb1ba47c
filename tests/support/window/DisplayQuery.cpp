/*
 * Asks the display itself over one connection of the test's own, opened on first use and kept for
 * the life of the process. It reads an area of the root window as opaque pixel values, sends a key
 * press and release to a window of the program, and makes the program's own connection wait for
 * the display so that its pending events are read into its queue. When the display cannot be
 * opened, each of these does nothing and gives back an empty or zero answer.
 */
#include "DisplayQuery.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// The framework's headers take this name back from the X library for its own class.
constexpr int keyPressEvent = KeyPress;
} // namespace

// The framework's X declarations (the program's own connection) come only with this switch.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace
{
struct Connection
{
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display;
};

Connection& connection()
{
    // A function-local static, so it is opened on the first call and closed at exit; if
    // XOpenDisplay failed, display stays null and every caller returns early.
    static Connection shared;
    return shared;
}
} // namespace

std::vector<std::uint32_t> screenPixels (int x, int y, int width, int height)
{
    auto* display = connection().display;
    if (display == nullptr || width <= 0 || height <= 0)
        return {};

    auto* image =
        XGetImage (display, DefaultRootWindow (display), x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;
    pixels.reserve ((size_t)width * (size_t)height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (0xff000000u | ((std::uint32_t)XGetPixel (image, column, row) & 0xffffffu));
    XDestroyImage (image);
    return pixels;
}

void sendKeyFromDisplay (void* window, const char* keyName)
{
    auto* display = connection().display;
    if (display == nullptr)
        return;

    XEvent key{};
    key.xkey.display = display;
    key.xkey.window = (::Window)window;
    key.xkey.root = DefaultRootWindow (display);
    key.xkey.time = CurrentTime;
    key.xkey.same_screen = True;
    key.xkey.keycode = XKeysymToKeycode (display, XStringToKeysym (keyName));

    // The press goes first and then the release, each with the event mask that matches its type.
    for (const int type : {keyPressEvent, KeyRelease})
    {
        key.xkey.type = type;
        XSendEvent (display, key.xkey.window, False, type == keyPressEvent ? KeyPressMask : KeyReleaseMask, &key);
    }
    // Waits until the display has handled both sends, so the key has gone through the display
    // before the caller goes on.
    XSync (display, False);
}

int readProgramsEventsIntoItsQueue()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return 0;

    // Holds the framework's X lock around the sync so that no other thread uses the connection
    // meanwhile; QueuedAlready then counts what the sync read without reading any more.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (display, False);
    return XEventsQueued (display, QueuedAlready);
}
