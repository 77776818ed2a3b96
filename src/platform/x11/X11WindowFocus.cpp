#include "platform/x11/X11WindowFocus.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Property.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace zv {

namespace {

// EWMH: "all desktops".
constexpr unsigned long allDesktops = 0xFFFFFFFF;
// EWMH source indication of a request the user made through a pager-like tool: window managers honour it without
// applying their focus-stealing prevention.
constexpr long userRequest = 2;

} // namespace

X11WindowFocus::X11WindowFocus(X11Display& display, SessionType session)
    : m_display(display)
    , m_session(session)
{
    if (!display.isOpen())
        return;
    m_activeAtom = XInternAtom(display.display(), "_NET_ACTIVE_WINDOW", False);
    m_checkAtom = XInternAtom(display.display(), "_NET_SUPPORTING_WM_CHECK", False);
    m_desktopAtom = XInternAtom(display.display(), "_NET_WM_DESKTOP", False);
}

bool X11WindowFocus::hasWindowManager() const
{
    Display* dpy = m_display.display();
    const auto check = x11::readProperty32(XGetXCBConnection(dpy), DefaultRootWindow(dpy), m_checkAtom, XA_WINDOW);
    return check && *check != None;
}

std::optional<WindowFocus::WindowId> X11WindowFocus::activeWindow() const
{
    if (!m_display.isOpen())
        return std::nullopt;
    Display* dpy = m_display.display();
    if (const auto window =
            x11::readProperty32(XGetXCBConnection(dpy), DefaultRootWindow(dpy), m_activeAtom, XA_WINDOW);
        window && *window != None)
        return WindowId(*window);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return std::nullopt;
    return WindowId(focus);
}

std::optional<QRect> X11WindowFocus::windowGeometry(WindowId window) const
{
    if (!m_display.isOpen() || window == None || m_session == SessionType::Wayland)
        return std::nullopt;
    // A window that is gone fails both calls; the display's error handler ignores the error.
    Display* dpy = m_display.display();
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(dpy, Window(window), &attributes))
        return std::nullopt;
    Window child = None;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(dpy, Window(window), DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QRect(x, y, attributes.width, attributes.height);
}

void X11WindowFocus::activate(WindowId window)
{
    if (!m_display.isOpen() || window == None)
        return;
    Display* dpy = m_display.display();
    if (hasWindowManager()) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = m_activeAtom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = userRequest;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        // A window that is gone gives BadMatch/BadWindow, which the display's error handler ignores.
        XSetInputFocus(dpy, Window(window), RevertToParent, CurrentTime);
    }
    m_display.flush();
}

void X11WindowFocus::showOnAllDesktops(WindowId window)
{
    if (!m_display.isOpen() || window == None)
        return;
    // The window was mapped on the toolkit's connection and this request goes out on another one: a round trip there
    // makes sure the server has passed the map on to the window manager first, so that it manages the window before
    // it reads the request (a request for a window it does not manage yet is dropped).
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* toolkit = x11->connection())
            std::free(xcb_get_input_focus_reply(toolkit, xcb_get_input_focus(toolkit), nullptr));
    Display* dpy = m_display.display();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = m_desktopAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(allDesktops);
    event.xclient.data.l[1] = userRequest;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    m_display.flush();
}

} // namespace zv
