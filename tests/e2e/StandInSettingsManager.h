#pragma once

// A settings manager of the test's own, for the programs under test to find on the private X server.
// Include after Qt headers: Xlib's macros break them.

#include "support/XSettingsBytes.h"

#include <X11/Xlib.h>

namespace zv::e2e {

// A settings manager of the test's own, as xfsettingsd is one: it owns the screen's _XSETTINGS_S selection with a
// window that carries the settings, and announces itself to the root window's listeners.
class StandInSettingsManager
{
public:
    explicit StandInSettingsManager(const QByteArray& settings)
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_property = XInternAtom(m_display, "_XSETTINGS_SETTINGS", False);
        const Window root = DefaultRootWindow(m_display);
        m_window = XCreateSimpleWindow(m_display, root, -10, -10, 1, 1, 0, 0, 0);
        publish(settings);
        const Atom selection =
            XInternAtom(m_display, ("_XSETTINGS_S" + QByteArray::number(DefaultScreen(m_display))).constData(), False);
        XSetSelectionOwner(m_display, selection, m_window, CurrentTime);
        XEvent announce {};
        announce.xclient.type = ClientMessage;
        announce.xclient.window = root;
        announce.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
        announce.xclient.format = 32;
        announce.xclient.data.l[0] = CurrentTime;
        announce.xclient.data.l[1] = long(selection);
        announce.xclient.data.l[2] = long(m_window);
        XSendEvent(m_display, root, False, StructureNotifyMask, &announce);
        XSync(m_display, False);
    }
    ~StandInSettingsManager() { quit(); }

    void publish(const QByteArray& settings)
    {
        XChangeProperty(m_display, m_window, m_property, m_property, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(settings.constData()), int(settings.size()));
        XSync(m_display, False);
    }
    // The manager ends as a session's does: its window goes with its connection.
    void quit()
    {
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
    }

private:
    Display* m_display;
    Window m_window = 0;
    Atom m_property = 0;
};

} // namespace zv::e2e
