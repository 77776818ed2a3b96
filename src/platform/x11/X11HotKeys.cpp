#include "platform/x11/X11HotKeys.h"

#include "platform/KeyCodes.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcHotKeys, "zv.platform.x11.hotkeys")

namespace zv {

namespace {

constexpr quint16 relevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr quint8 badAccess = 10;

} // namespace

X11HotKeys::X11HotKeys()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display())
        return;
    m_connection = x11->connection();
    m_root = quint32(XDefaultRootWindow(x11->display()));
    // Num Lock sits on whichever modifier the keymap gives it (Mod2 almost everywhere).
    m_numLockMask = quint16(XkbKeysymToModifiers(x11->display(), XK_Num_Lock));
    if (m_numLockMask == 0)
        m_numLockMask = XCB_MOD_MASK_2;
    qGuiApp->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys()
{
    if (!m_connection)
        return;
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    for (const auto& [id, g] : m_grabs)
        ungrab(g);
    xcb_flush(m_connection);
}

quint16 X11HotKeys::xModifiers(quint64 flags)
{
    quint16 mask = 0;
    if (flags & keys::ShiftFlag)
        mask |= XCB_MOD_MASK_SHIFT;
    if (flags & keys::CtrlFlag)
        mask |= XCB_MOD_MASK_CONTROL;
    if (flags & keys::SuperFlag)
        mask |= XCB_MOD_MASK_4;
    if (flags & keys::AltFlag)
        mask |= XCB_MOD_MASK_1;
    return mask;
}

QList<quint16> X11HotKeys::lockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask)};
}

bool X11HotKeys::registerHotKey(int id, int keyCode, quint64 flags)
{
    unregisterHotKey(id);
    const std::optional<int> xKey = keys::xKeyCode(keyCode);
    if (!m_connection || !xKey || *xKey < 8 || *xKey > 255)
        return false;
    const Grab g {quint8(*xKey), xModifiers(flags)};
    if (!grab(g))
        return false;
    m_grabs[id] = g;
    return true;
}

bool X11HotKeys::grab(const Grab& g)
{
    // Checked requests: each error comes back to this call instead of Qt's event queue, which would log it.
    QList<xcb_void_cookie_t> cookies;
    for (quint16 lock : lockVariants())
        cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, quint16(g.modifiers | lock), g.xKey,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool ok = true;
    for (xcb_void_cookie_t cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            if (error->error_code != badAccess)
                qCWarning(lcHotKeys) << "grabbing a hot key failed with X error" << error->error_code;
            ok = false;
            std::free(error);
        }
    }
    if (!ok)
        ungrab(g); // gives back the variants that did succeed; those another client holds are untouched
    return ok;
}

void X11HotKeys::ungrab(const Grab& g)
{
    // Ungrabbing a combination another client holds does nothing: a client releases only its own grabs.
    for (quint16 lock : lockVariants())
        xcb_ungrab_key(m_connection, g.xKey, m_root, quint16(g.modifiers | lock));
    xcb_flush(m_connection);
}

void X11HotKeys::unregisterHotKey(int id)
{
    const auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    ungrab(it->second);
    m_grabs.erase(it);
}

void X11HotKeys::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.empty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event another client sent; it never counts as the user's press.
    if (event->response_type != XCB_KEY_PRESS)
        return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (press->event != m_root)
        return false;
    const std::optional<int> id = idOfPress(press->detail, press->state);
    if (!id)
        return false;
    giveKeyboardBack();
    if (m_handler)
        m_handler(*id);
    return true;
}

// The press of a grabbed key makes the server grab the whole keyboard for this process until the key is released.
// Toolkits take that grab as losing the focus (GTK reports its focused text as unfocused and its window as inactive),
// so the accessibility queries that follow the press would find no caret. The server has processed the release of
// the grab once the round trip returns: the application in front has its focus back before anyone asks it.
void X11HotKeys::giveKeyboardBack()
{
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool X11HotKeys::isHotKeyPress(int xKeyCode, unsigned state) const
{
    return idOfPress(xKeyCode, state).has_value();
}

std::optional<int> X11HotKeys::idOfPress(int xKeyCode, unsigned state) const
{
    const quint16 modifiers = state & relevantModifiers;
    for (const auto& [id, g] : m_grabs) {
        if (g.xKey == xKeyCode && g.modifiers == modifiers)
            return id;
    }
    return std::nullopt;
}

} // namespace zv
