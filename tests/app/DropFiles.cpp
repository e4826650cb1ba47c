// Drops files on a window the way a file manager does, through the XDND protocol, so a test
// can import tracks as a user would. xdotool can move the pointer but cannot carry files.
//
// usage: ke_drop_files WINDOW-ID X Y FILE...
// X and Y are inside the window. Ends with 0 once the window has taken the drop, 1 when it
// refused it or did not answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>

namespace
{
Display* display = nullptr;
Window source = 0;
Window target = 0;

struct Atoms
{
    Atom aware, enter, position, status, drop, finished, selection, uriList, actionCopy;
} atoms{};

void send (Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)source;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent (display, target, False, NoEventMask, &event);
    XFlush (display);
}

std::string escaped (const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path)
    {
        if (std::isalnum (c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += (char)c;
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s WINDOW-ID X Y FILE...\n", argv[0]);
        return 2;
    }

    display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the display\n");
        return 1;
    }

    target = (Window)std::strtoul (argv[1], nullptr, 0);
    const int x = std::atoi (argv[2]);
    const int y = std::atoi (argv[3]);

    std::string uriList;
    for (int i = 4; i < argc; ++i)
        uriList += "file://" + escaped (argv[i]) + "\r\n";

    atoms.aware = XInternAtom (display, "XdndAware", False);
    atoms.enter = XInternAtom (display, "XdndEnter", False);
    atoms.position = XInternAtom (display, "XdndPosition", False);
    atoms.status = XInternAtom (display, "XdndStatus", False);
    atoms.drop = XInternAtom (display, "XdndDrop", False);
    atoms.finished = XInternAtom (display, "XdndFinished", False);
    atoms.selection = XInternAtom (display, "XdndSelection", False);
    atoms.uriList = XInternAtom (display, "text/uri-list", False);
    atoms.actionCopy = XInternAtom (display, "XdndActionCopy", False);

    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, target, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);

    source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (display, atoms.selection, source, CurrentTime);

    // The target asks for the file list while the pointer moves over it, and only a move
    // after the list has arrived tells the component under the pointer about the files: two
    // positions, one pixel apart, before the drop.
    send (atoms.enter, 3L << 24, (long)atoms.uriList, 0, 0);
    send (atoms.position, 0, (rootX << 16) | rootY, CurrentTime, (long)atoms.actionCopy);

    // The pointer stands where the files are dropped, as a hand's does, and keeps still: the
    // program must read the display's messages without a move to wake it.
    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, rootX, rootY);

    int positionsSent = 1, moves = 0;
    bool accepted = false, dropped = false, served = false;
    // A loaded machine may take its time over the import the drop starts before it answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (XPending (display) == 0)
        {
            struct timespec pause{0, 5000000};
            nanosleep (&pause, nullptr);
            continue;
        }

        XEvent event{};
        XNextEvent (display, &event);

        if (event.type == SelectionRequest)
        {
            const auto& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == atoms.uriList)
            {
                const Atom property = request.property != None ? request.property : request.target;
                XChangeProperty (display, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                                 (const unsigned char*)uriList.data(), (int)uriList.size());
                reply.xselection.property = property;
                served = true;
            }
            XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            XFlush (display);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.status)
        {
            accepted = (event.xclient.data.l[1] & 1) != 0;
            if (dropped)
                continue;
            if (served && positionsSent >= 2)
            {
                if (!accepted)
                    break;
                send (atoms.drop, 0, CurrentTime, 0, 0);
                dropped = true;
            }
            else if (served)
            {
                send (atoms.position, 0, ((rootX + 1) << 16) | rootY, CurrentTime, (long)atoms.actionCopy);
                ++positionsSent;
            }
            else
            {
                // Not asked for the list yet: keep moving until it is.
                ++moves;
                send (atoms.position, 0, ((rootX + (moves & 1)) << 16) | rootY, CurrentTime, (long)atoms.actionCopy);
            }
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished)
        {
            XCloseDisplay (display);
            return 0;
        }
    }

    if (!served)
        std::fprintf (stderr, "the window did not ask for the dropped files\n");
    else
        std::fprintf (stderr, accepted ? "the window did not finish the drop\n" : "the window refused the drop\n");
    XCloseDisplay (display);
    return 1;
}
