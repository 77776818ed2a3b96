#include "platform/x11/X11XSettings.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Property.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

namespace zv {

namespace {

// A settings list larger than this is no desktop's: it is read as none.
constexpr uint32_t longestSettings = 1 << 20;

} // namespace

X11XSettings::X11XSettings(X11Display& display, QObject* parent)
    : QObject(parent)
    , m_display(display)
{
    if (!display.isOpen())
        return;
    Display* x = display.display();
    const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(DefaultScreen(x));
    m_selection = XInternAtom(x, selection.constData(), False);
    m_property = XInternAtom(x, "_XSETTINGS_SETTINGS", False);
    m_manager = XInternAtom(x, "MANAGER", False);
    // A new manager announces itself to the root window's structure listeners; the root's other listeners of ours
    // (the active window's property) keep theirs.
    const Window root = DefaultRootWindow(x);
    XWindowAttributes attributes {};
    XGetWindowAttributes(x, root, &attributes);
    XSelectInput(x, root, attributes.your_event_mask | StructureNotifyMask);
    m_handler = display.addEventHandler([this](XEvent& event) { handle(event); });
    followOwner();
}

X11XSettings::~X11XSettings()
{
    if (m_handler)
        m_display.removeEventHandler(m_handler);
}

void X11XSettings::followOwner()
{
    Display* x = m_display.display();
    // Grabbed, so that the owner cannot go away between the question and the watch on it.
    XGrabServer(x);
    m_owner = XGetSelectionOwner(x, m_selection);
    if (m_owner)
        XSelectInput(x, m_owner, PropertyChangeMask | StructureNotifyMask);
    XUngrabServer(x);
    XFlush(x);
    readSettings();
}

void X11XSettings::readSettings()
{
    xsettings::Values now;
    if (m_owner) {
        xcb_connection_t* connection = XGetXCBConnection(m_display.display());
        if (const std::optional<QByteArray> bytes = x11::readProperty8(
                connection, xcb_window_t(m_owner), xcb_atom_t(m_property), xcb_atom_t(m_property), longestSettings))
            now = xsettings::parse(*bytes).value_or(xsettings::Values());
    }
    if (now == m_values)
        return;
    m_values = std::move(now);
    Q_EMIT changed();
}

void X11XSettings::handle(XEvent& event)
{
    switch (event.type) {
    case ClientMessage:
        if (event.xclient.message_type == m_manager && Atom(event.xclient.data.l[1]) == m_selection)
            followOwner();
        break;
    case PropertyNotify:
        if (m_owner && event.xproperty.window == m_owner && event.xproperty.atom == m_property)
            readSettings();
        break;
    case DestroyNotify:
        if (m_owner && event.xdestroywindow.window == m_owner)
            followOwner();
        break;
    default:
        break;
    }
}

} // namespace zv
