#include "platform/x11/X11Display.h"

#include <QAbstractEventDispatcher>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>

Q_LOGGING_CATEGORY(lcX11, "zv.platform.x11")

namespace zv {

namespace {

// Xlib's default handler ends the process on any protocol error; a failed request of ours (a key code that
// vanished with a layout change, a window that closed) must only fail that request.
int ignoreXError(Display*, XErrorEvent* error)
{
    qCDebug(lcX11) << "X error" << error->error_code << "in request" << error->request_code;
    return 0;
}

} // namespace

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
    XSetErrorHandler(ignoreXError);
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
    if (m_display)
        XCloseDisplay(m_display);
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
