#include "platform/x11/X11Display.h"

#include <QAbstractEventDispatcher>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>

Q_LOGGING_CATEGORY(lcX11, "zv.platform.x11")

namespace zv {

namespace {

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);

// Xlib has one error handler per process, and its default ends the process on any protocol error. A failed
// request of ours (a key code that vanished with a layout change, a window that closed) must only fail that
// request, so errors on our own connections are logged and dropped; errors on any other Xlib connection in the
// process go to the handler that was there before ours, as if ours did not exist.
struct ErrorRouting
{
    std::mutex mutex;
    std::vector<Display*> ours;
    XErrorHandlerFunction previous = nullptr;
};

ErrorRouting& errorRouting()
{
    static ErrorRouting routing;
    return routing;
}

int routeXError(Display* display, XErrorEvent* error)
{
    ErrorRouting& routing = errorRouting();
    XErrorHandlerFunction previous = nullptr;
    {
        const std::lock_guard lock(routing.mutex);
        if (std::find(routing.ours.begin(), routing.ours.end(), display) == routing.ours.end())
            previous = routing.previous;
    }
    if (previous)
        return previous(display, error);
    qCDebug(lcX11) << "X error" << error->error_code << "in request" << error->request_code;
    return 0;
}

void routeErrors(Display* display)
{
    // Whoever set a handler since (or before) our first connection keeps the errors of their connections.
    // Xlib's own lock is taken outside ours: the handler runs under Xlib's lock and then takes ours.
    const XErrorHandlerFunction current = XSetErrorHandler(routeXError);
    ErrorRouting& routing = errorRouting();
    const std::lock_guard lock(routing.mutex);
    routing.ours.push_back(display);
    if (current != routeXError)
        routing.previous = current;
}

void stopRoutingErrors(Display* display)
{
    XErrorHandlerFunction previous = nullptr;
    {
        ErrorRouting& routing = errorRouting();
        const std::lock_guard lock(routing.mutex);
        std::erase(routing.ours, display);
        if (!routing.ours.empty())
            return;
        previous = std::exchange(routing.previous, nullptr);
    }
    // The last of our connections closes: the earlier handler comes back, unless someone replaced ours meanwhile.
    if (!previous)
        return;
    if (const XErrorHandlerFunction current = XSetErrorHandler(previous); current != routeXError)
        XSetErrorHandler(current);
}

} // namespace

void X11Display::routeErrorsOf(Display* connection)
{
    routeErrors(connection);
}

void X11Display::stopRoutingErrorsOf(Display* connection)
{
    stopRoutingErrors(connection);
}

X11Display::X11Display(const QString& name)
{
    const QByteArray displayName = name.isEmpty() ? qgetenv("DISPLAY") : name.toLocal8Bit();
    m_name = QString::fromLocal8Bit(displayName);
    if (displayName.isEmpty()) {
        m_failure = QStringLiteral("no X display");
        return;
    }
    m_display = XOpenDisplay(displayName.constData());
    if (!m_display) {
        m_failure = QStringLiteral("cannot open X display %1").arg(m_name);
        return;
    }
    routeErrors(m_display);
    m_clientIdBase = xcb_get_setup(XGetXCBConnection(m_display))->resource_id_base;
    checkExtensions();

    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { processEvents(); });
    // A round trip of ours (a property read, XSync) moves events into Xlib's queue without the socket becoming
    // readable again; hand them out before the event loop sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        m_beforeSleep = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (XEventsQueued(m_display, QueuedAlready) > 0)
                processEvents();
        });
    }
}

X11Display::~X11Display()
{
    QObject::disconnect(m_beforeSleep);
    m_notifier.reset();
    if (m_display) {
        XCloseDisplay(m_display);
        stopRoutingErrors(m_display);
    }
}

void X11Display::checkExtensions()
{
    int major = 0, minor = 0, firstEvent = 0, firstError = 0;
    m_hasRecord = XRecordQueryVersion(m_display, &major, &minor);
    m_hasXTest = XTestQueryExtension(m_display, &firstEvent, &firstError, &major, &minor);
    int opcode = 0, xkbEvent = 0, xkbError = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    if (XkbQueryExtension(m_display, &opcode, &xkbEvent, &xkbError, &major, &minor))
        m_xkbEventBase = xkbEvent;

    QStringList missing;
    if (!m_hasRecord)
        missing << QStringLiteral("RECORD");
    if (!m_hasXTest)
        missing << QStringLiteral("XTEST");
    if (m_xkbEventBase < 0)
        missing << QStringLiteral("XKEYBOARD");
    if (!missing.isEmpty())
        m_failure = QStringLiteral("X server lacks %1").arg(missing.join(QStringLiteral(", ")));
}

int X11Display::addEventHandler(EventHandler handler)
{
    m_handlers[m_nextHandler] = std::move(handler);
    return m_nextHandler++;
}

void X11Display::removeEventHandler(int id)
{
    m_handlers.erase(id);
}

void X11Display::processEvents()
{
    if (!m_display)
        return;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        auto handlers = m_handlers;
        for (auto& [id, handler] : handlers) {
            if (m_handlers.count(id))
                handler(event);
        }
    }
}

void X11Display::flush()
{
    if (m_display)
        XFlush(m_display);
}

} // namespace zv
