// Waits for a program to ask for its window to be brought to the front. A program does that by
// sending the root window a _NET_ACTIVE_WINDOW message for the window manager; on a bare X
// server nothing acts on it, but every client watching the root window's children sees it.
//
// Prints "ready" once it watches, then ends with 0 when a request for the window comes within
// the time, 1 when none does.
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s WINDOW-ID SECONDS\n", argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the display\n");
        return 2;
    }

    const Atom activeWindow = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
    const auto window = (Window)std::strtoul (argv[1], nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::atoi (argv[2]));

    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    XSync (display, False);
    std::printf ("ready\n");
    std::fflush (stdout);

    while (std::chrono::steady_clock::now() < deadline)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == activeWindow &&
                event.xclient.window == window)
            {
                XCloseDisplay (display);
                return 0;
            }
        }

        pollfd connection{ConnectionNumber (display), POLLIN, 0};
        poll (&connection, 1, 100);
    }

    XCloseDisplay (display);
    return 1;
}
