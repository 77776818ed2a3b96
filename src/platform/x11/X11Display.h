#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
class QSocketNotifier;

namespace zv {

// The control connection to the X server shared by the X11 platform classes: keymap queries, posted keys,
// window properties. Its events (keymap changes, the active window) are read on the main thread and handed to
// whoever asked for them. When there is no display, or it lacks an extension, the object says so and every user
// degrades to "not available" instead of failing.
class X11Display
{
public:
    // Opens the display named by `name`, or $DISPLAY when empty.
    explicit X11Display(const QString& name = {});
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    Display* display() const { return m_display; }
    QString displayName() const { return m_name; }
    bool hasRecord() const { return m_hasRecord; }
    bool hasXTest() const { return m_hasXTest; }
    int xkbEventBase() const { return m_xkbEventBase; } // -1 without XKB
    // What is missing, for the log; empty when everything is there.
    QString failure() const { return m_failure; }
    // The resource id base the server gave this connection; requests recorded with it are ours.
    unsigned long clientIdBase() const { return m_clientIdBase; }

    // Protocol errors on another connection of ours (opened with XOpenDisplay) are logged and dropped too, instead
    // of ending the process as Xlib's default handler does. Thread-safe.
    static void routeErrorsOf(Display* connection);
    static void stopRoutingErrorsOf(Display* connection);

    using EventHandler = std::function<void(XEvent&)>;
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id);
    // Hands every queued event to the handlers. Runs by itself when the connection becomes readable.
    void processEvents();
    void flush();

private:
    void checkExtensions();

    Display* m_display = nullptr;
    QString m_name;
    QString m_failure;
    bool m_hasRecord = false;
    bool m_hasXTest = false;
    int m_xkbEventBase = -1;
    unsigned long m_clientIdBase = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QMetaObject::Connection m_beforeSleep;
    std::map<int, EventHandler> m_handlers;
    int m_nextHandler = 1;
};

} // namespace zv
