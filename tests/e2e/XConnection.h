#pragma once

// A connection of the test's own to the X server, to read what it says of the program's windows.
// Include after Qt headers: Xlib's macros break them.

#include <QRect>

#include <X11/Xlib.h>

namespace zv::e2e {

struct XConnection
{
    XConnection()
        : display(XOpenDisplay(nullptr))
    { }
    ~XConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool isMapped(Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }
    // The window that has the keyboard is `window` or one of its children.
    bool hasFocus(Window window) const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        for (int depth = 0; focus && depth < 8; ++depth) {
            if (focus == window)
                return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent == root ? 0 : parent;
        }
        return false;
    }
    QRect geometry(Window window) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(display, window, &attributes);
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }
    Display* display;
};

} // namespace zv::e2e
