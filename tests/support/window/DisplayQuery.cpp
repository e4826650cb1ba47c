#include "DisplayQuery.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
