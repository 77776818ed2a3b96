#include "platform/x11/X11Workspace.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zv {

X11Workspace::X11Workspace(X11Display& display)
    : m_display(display)
{
    if (!display.isOpen())
        return;
    Display* dpy = display.display();
    m_activeAtom = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    m_pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    m_applicationIdAtom = XInternAtom(dpy, "_GTK_APPLICATION_ID", False);
    m_utf8Atom = XInternAtom(dpy, "UTF8_STRING", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
    m_lastFront = frontApplication();
    m_handler = display.addEventHandler([this](XEvent& event) {
        if (event.type == PropertyNotify && event.xproperty.atom == m_activeAtom)
            activeWindowChanged();
    });
}

X11Workspace::~X11Workspace()
{
    if (m_handler)
        m_display.removeEventHandler(m_handler);
}

unsigned long X11Workspace::activeWindow() const
{
    Display* dpy = m_display.display();
    if (const auto window =
            x11::readProperty32(XGetXCBConnection(dpy), DefaultRootWindow(dpy), m_activeAtom, XA_WINDOW);
        window && *window)
        return *window;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus == PointerRoot ? None : focus;
}

std::optional<RunningApplication> X11Workspace::applicationOfWindow(unsigned long window) const
{
    Display* dpy = m_display.display();
    // The focus may sit on a child of the application's top-level window: walk up to the one that says who it is.
    for (int depth = 0; window != None && depth < 16; ++depth) {
        const auto pid = x11::readProperty32(XGetXCBConnection(dpy), window, m_pidAtom, XA_CARDINAL);
        XClassHint hint {};
        const bool hasClass = XGetClassHint(dpy, window, &hint);
        std::optional<QString> identifier;
        std::optional<QString> instance;
        if (hasClass) {
            if (hint.res_class)
                identifier = QString::fromLocal8Bit(hint.res_class);
            if (hint.res_name && *hint.res_name)
                instance = QString::fromLocal8Bit(hint.res_name);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (pid || identifier)
            return RunningApplication {pid ? qint64(*pid) : 0, identifier, applicationId(window), instance};
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, window, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        window = parent;
    }
    return std::nullopt;
}

// GTK announces its application's id on the window; a Flatpak's is the Flatpak id, which the picker of excluded
// applications takes from the desktop entry.
std::optional<QString> X11Workspace::applicationId(unsigned long window) const
{
    const std::optional<QByteArray> id =
        x11::readProperty8(XGetXCBConnection(m_display.display()), window, m_applicationIdAtom, m_utf8Atom);
    if (!id || id->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*id);
}

std::optional<RunningApplication> X11Workspace::frontApplication() const
{
    if (!m_display.isOpen())
        return std::nullopt;
    const unsigned long window = activeWindow();
    if (window == None)
        return std::nullopt;
    if (!m_known || m_known->first != window)
        m_known.emplace(window, applicationOfWindow(window));
    return m_known->second;
}

void X11Workspace::activeWindowChanged()
{
    m_known.reset();
    auto front = frontApplication();
    if (front == m_lastFront)
        return;
    m_lastFront = std::move(front);
    Q_EMIT frontApplicationChanged();
}

} // namespace zv
