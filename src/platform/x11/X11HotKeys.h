#pragma once

#include "platform/HotKeys.h"

#include <QAbstractNativeEventFilter>

#include <map>
#include <optional>

typedef struct xcb_connection_t xcb_connection_t;

namespace zv {

// Hot keys as passive key grabs on the root window over Qt's own X connection, so presses arrive with Qt's
// events and are read by a native event filter on the main thread. Each combination is grabbed four times, with
// and without Caps Lock and Num Lock, so the locks do not disable it. A grab another client holds fails with
// BadAccess: the combination is taken. Events another client sent (XSendEvent) are ignored: no other program can
// open the panels. Without an X11 session every registration fails.
class X11HotKeys final : public HotKeys, public QAbstractNativeEventFilter
{
public:
    X11HotKeys();
    ~X11HotKeys() override;
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    bool isAvailable() const { return m_connection != nullptr; }

    bool registerHotKey(int id, int keyCode, quint64 flags) override;
    void unregisterHotKey(int id) override;
    void setHandler(Handler handler) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // A press of X key `xKeyCode` with core modifier `state` is one of the registered combinations: the server gives
    // it to this process, never to the application in front.
    bool isHotKeyPress(int xKeyCode, unsigned state) const;

    // The X modifier mask of the system's flags: Super is Mod4, Alt Mod1.
    static quint16 xModifiers(quint64 flags);

private:
    struct Grab
    {
        quint8 xKey = 0;
        quint16 modifiers = 0;
    };

    QList<quint16> lockVariants() const;
    std::optional<int> idOfPress(int xKeyCode, unsigned state) const;
    void giveKeyboardBack();
    bool grab(const Grab& grab);
    void ungrab(const Grab& grab);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint16 m_numLockMask = 0;
    std::map<int, Grab> m_grabs;
    Handler m_handler;
};

} // namespace zv
