#pragma once

#include "platform/PlatformServices.h"
#include "platform/SessionRoute.h"
#include "platform/SessionType.h"
#include "platform/atspi/AtspiQueries.h"
#include "platform/canberra/CanberraSound.h"
#include "platform/desktop/InputMethodChoice.h"
#include "platform/desktop/X11DesktopSettings.h"
#include "platform/gnome/GnomeInputSources.h"
#include "platform/ibus/IBusInputMethod.h"
#include "platform/linux/BootTimeScheduler.h"
#include "platform/linux/EtcMachineId.h"
#include "platform/network/QtHttpTransport.h"
#include "platform/openssl/OpenSslCrypto.h"
#include "platform/portal/PortalDesktopSettings.h"
#include "platform/portal/PortalFileChooser.h"
#include "platform/portal/PortalRemoteKeyboard.h"
#include "platform/qclipboard/ClipboardPasteboard.h"
#include "platform/secret/SecretKeychain.h"
#include "platform/wayland/DataControlPasteboard.h"
#include "platform/waylandim/WaylandInputMethod.h"
#include "platform/wlroots/ForeignToplevels.h"
#include "platform/wlroots/WaylandWorkspace.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Compositor.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyEventTap.h"
#include "platform/x11/X11KeyPoster.h"
#include "platform/x11/X11KeyboardHold.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11WindowFocus.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/X11XSettings.h"

#include <QString>

#include <memory>

namespace zv {

class Scheduler;

// Every desktop service of the session, X11 or Wayland, built once and in the order they need each other: the X
// control connection (XWayland's in a Wayland session), the keyboard on it, the accessibility bus, then the
// clipboard, keyring, cipher, sound, desktop settings and compositor, the network with its boot-time clock and the
// machine id, the input method engines, and the session's route, which says which of them carries the typing.
// src/main.cpp builds one for the application, and the end-to-end programs build the same one, so what they test is
// what users run. A missing display or bus makes the services answer "not available"; building never fails.
class DesktopPlatform
{
public:
    // `displayName` empty: $DISPLAY. Needs a QGuiApplication for the clipboard. In a Wayland `session` the X
    // server is XWayland, and the key tap is not offered.
    explicit DesktopPlatform(Scheduler& scheduler, const QString& displayName = {},
                             SessionType session = SessionType::X11);
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // The services the application takes, all from this bundle.
    PlatformServices services();

    X11Display& display() { return m_display; }
    X11KeyboardLayout& layout() { return m_layout; }
    X11KeyEventTap& tap() { return m_tap; }
    X11KeyPoster& poster() { return m_poster; }
    X11Workspace& workspace() { return m_workspace; }
    // In a Wayland session: the application in front from the compositor's window list where it offers one.
    WaylandWorkspace* waylandWorkspace() { return m_waylandWorkspace.get(); }
    X11HotKeys& hotKeys() { return m_hotKeys; }
    X11WindowFocus& windowFocus() { return m_windowFocus; }
    AtspiQueries& queries() { return m_queries; }
    X11Accessibility& accessibility() { return m_accessibility; }
    ClipboardPasteboard& pasteboard() { return m_pasteboard; }
    // The clipboard the services hand out: in a Wayland session whose compositor offers data control, that one,
    // which sees every copy without the focus; else the toolkit's (XWayland's under an X11 platform plugin).
    Pasteboard& generalPasteboard();
    // Why a Wayland session goes without data control; empty in an X11 session or with it.
    const QString& dataControlProblem() const { return m_dataControlProblem; }
    CanberraSound& sound() { return m_sound; }
    SecretKeychain& keychain() { return m_keychain; }
    OpenSslCrypto& crypto() { return m_crypto; }
    X11DesktopSettings& desktop() { return m_desktop; }
    X11XSettings& xsettings() { return m_xsettings; }
    X11Compositor& compositor() { return m_compositor; }
    SessionRoute& route() { return m_route; }
    // Some client took the request to expose toolkit text on the accessibility bus.
    bool toolkitAccessibilityEnabled() const { return m_toolkitAccessibility; }

private:
    // Asks toolkits to expose their text before the queries start (a member initialiser, for the order).
    static bool enableToolkitAccessibility();

    SessionType m_session;
    X11Display m_display;
    X11KeyboardLayout m_layout {m_display};
    X11KeyEventTap m_tap;
    X11KeyPoster m_poster;
    X11KeyboardHold m_keyboardHold {m_display};
    X11Workspace m_workspace {m_display};
    X11HotKeys m_hotKeys;
    X11WindowFocus m_windowFocus {m_display, m_session};
    bool m_toolkitAccessibility = enableToolkitAccessibility();
    AtspiQueries m_queries;
    X11Accessibility m_accessibility;
    ClipboardPasteboard m_pasteboard;
    QString m_dataControlProblem;
    std::unique_ptr<DataControlPasteboard> m_dataControl;
    CanberraSound m_sound;
    SecretKeychain m_keychain;
    OpenSslCrypto m_crypto;
    PortalDesktopSettings m_portal;
    PortalFileChooser m_fileChooser;
    X11XSettings m_xsettings {m_display};
    X11DesktopSettings m_desktop {m_portal, m_xsettings};
    X11Compositor m_compositor;
    BootTimeScheduler m_continuous;
    QtHttpTransport m_transport {m_continuous};
    EtcMachineId m_machineId;
    GnomeInputSources m_inputSources;
    // After the input sources: it offers one entry per layout the user has there.
    IBusInputMethod m_inputMethod;
    std::unique_ptr<ForeignToplevels> m_toplevels;
    std::unique_ptr<WaylandWorkspace> m_waylandWorkspace;
    // A Wayland session without IBus: the compositor's own input method protocol, where it offers one.
    WaylandInputMethod m_compositorInputMethod;
    InputMethodChoice m_inputMethodChoice;
    // How this session types: the key tap, or the engine on IBus or on the compositor.
    SessionRoute m_route {m_session, m_accessibility, &m_inputMethodChoice};
    PortalRemoteKeyboard m_remoteKeyboard;
};

} // namespace zv
