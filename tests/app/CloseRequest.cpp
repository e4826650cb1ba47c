// Asks a window to close the way a window manager's close button does: a WM_DELETE_WINDOW
// message. xdotool can only destroy a window, which skips the program's own close path.
//
// "--intern" only creates the two atoms. A bare X server without a window manager has none
// of them, and a program that only looks atoms up (JUCE does) then never takes part in the
// close protocol; run it before the program starts.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s WINDOW-ID | --intern\n", argv[0]);
        return 2;
    }

    const bool internOnly = std::strcmp (argv[1], "--intern") == 0;

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the display\n");
        return 1;
    }

    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

    if (internOnly)
    {
        XCloseDisplay (display);
        return 0;
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window)std::strtoul (argv[1], nullptr, 0);
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)deleteWindow;
    event.xclient.data.l[1] = CurrentTime;

    const Status sent = XSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    XSync (display, False);
    XCloseDisplay (display);
    return sent != 0 ? 0 : 1;
}
