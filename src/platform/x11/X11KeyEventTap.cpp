#include "platform/x11/X11KeyEventTap.h"

#include "platform/KeyCodes.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11RecordDecoder.h"
#include "platform/x11/XkbKeyDecoder.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSocketNotifier>

#include <poll.h>

#include <cmath>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/extensions/xtestconst.h>

Q_DECLARE_LOGGING_CATEGORY(lcX11)

namespace zv {

namespace {

void recordCallback(XPointer closure, XRecordInterceptData* data)
{
    auto* tap = reinterpret_cast<X11KeyEventTap*>(closure);
    if (data->data && (data->category == XRecordFromServer || data->category == XRecordFromClient))
        tap->handleRecorded(data->category, data->id_base, data->data, data->data_len * 4);
    XRecordFreeData(data);
}

} // namespace

X11KeyEventTap::X11KeyEventTap(X11Display& display, X11KeyboardLayout& layout, Scheduler& scheduler)
    : m_display(display)
    , m_layout(layout)
    , m_scheduler(scheduler)
    , m_keyText(std::make_unique<XkbKeyDecoder>(layout.context(), XkbKeyDecoder::composeLocale()))
{ }

X11KeyEventTap::~X11KeyEventTap()
{
    stop();
}

bool X11KeyEventTap::start(Handler handler)
{
    if (m_context) {
        m_stopPending = false;
        m_handler = std::move(handler);
        return true;
    }
    if (!m_display.isOpen() || !m_display.hasRecord() || !m_display.hasXTest())
        return false;
    Display* control = m_display.display();
    int firstEvent = 0, firstError = 0;
    if (!XQueryExtension(control, XTestExtensionName, &m_xtestOpcode, &firstEvent, &firstError))
        return false;

    m_data = XOpenDisplay(m_display.displayName().toLocal8Bit().constData());
    if (!m_data) {
        qCWarning(lcX11) << "cannot open the recording connection";
        return false;
    }

    XRecordRange* events = XRecordAllocRange();
    XRecordRange* requests = XRecordAllocRange();
    if (!events || !requests) {
        XFree(events);
        XFree(requests);
        XCloseDisplay(m_data);
        m_data = nullptr;
        return false;
    }
    events->device_events.first = KeyPress;
    events->device_events.last = ButtonPress;
    requests->ext_requests.ext_major.first = m_xtestOpcode;
    requests->ext_requests.ext_major.last = m_xtestOpcode;
    requests->ext_requests.ext_minor.first = X11RecordDecoder::compareCursorRequest;
    requests->ext_requests.ext_minor.last = X11RecordDecoder::fakeInputRequest;
    XRecordRange* ranges[] = {events, requests};
    XRecordClientSpec clients = XRecordAllClients;
    m_context = XRecordCreateContext(control, 0, &clients, 1, ranges, 2);
    XFree(events);
    XFree(requests);
    XSync(control, False);
    if (!m_context || !XRecordEnableContextAsync(m_data, m_context, recordCallback, reinterpret_cast<XPointer>(this))) {
        qCWarning(lcX11) << "cannot enable recording";
        if (m_context)
            XRecordFreeContext(control, m_context);
        m_context = 0;
        XCloseDisplay(m_data);
        m_data = nullptr;
        return false;
    }
    m_decoder = std::make_unique<X11RecordDecoder>(m_xtestOpcode, m_display.clientIdBase());
    m_handler = std::move(handler);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_data), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readRecorded(); });
    readRecorded();
    return true;
}

void X11KeyEventTap::stop()
{
    m_handler = nullptr;
    if (m_dispatching) {
        // Inside the recording callback the recording connection is in use; close it once the callback returns.
        m_stopPending = true;
        return;
    }
    m_stopPending = false;
    m_scheduler.cancel(m_roundTrips);
    m_roundTrips = 0;
    m_notifier.reset();
    if (m_context) {
        XRecordDisableContext(m_display.display(), m_context);
        XRecordFreeContext(m_display.display(), m_context);
        XSync(m_display.display(), False);
        m_context = 0;
    }
    if (m_data) {
        XCloseDisplay(m_data);
        m_data = nullptr;
    }
}

void X11KeyEventTap::readRecorded()
{
    if (!m_data)
        return;
    {
        const QScopedValueRollback dispatching(m_dispatching, true);
        // The events of this read reached the process by now: the start of the timing log's figures.
        m_readAt = m_scheduler.elapsed();
        XRecordProcessReplies(m_data);
    }
    if (m_stopPending)
        stop();
}

// A request of ours that the recording reports like any other marks the point up to which everything is
// delivered: what the server recorded before it comes before it. The request is a query without effect, and its
// reply makes the server flush the recording in the same pass.
void X11KeyEventTap::deliverPending()
{
    if (!m_data || m_dispatching)
        return;
    Display* control = m_display.display();
    m_markPending = true;
    XTestCompareCursorWithWindow(control, DefaultRootWindow(control), None);
    const double deadline = m_scheduler.elapsed() + MarkWaitLimit;
    while (m_markPending && m_data) {
        readRecorded();
        const int left = int(std::ceil((deadline - m_scheduler.elapsed()) * 1000));
        if (!m_markPending || !m_data || left <= 0)
            break;
        pollfd data {ConnectionNumber(m_data), POLLIN, 0};
        poll(&data, 1, left);
    }
    m_markPending = false;
}

void X11KeyEventTap::keepFlushing()
{
    m_lastData = m_scheduler.elapsed();
    if (m_roundTrips)
        return;
    m_roundTrips = m_scheduler.every(RoundTripInterval, [this] {
        if (!m_data || m_scheduler.elapsed() - m_lastData > RoundTripIdleTime) {
            m_scheduler.cancel(m_roundTrips);
            m_roundTrips = 0;
            return;
        }
        XSync(m_display.display(), False);
        readRecorded();
    });
}

void X11KeyEventTap::handleRecorded(int category, unsigned long idBase, const unsigned char* data, unsigned long length)
{
    if (!m_decoder)
        return;
    const auto press = m_decoder->decode(category == XRecordFromClient ? X11RecordDecoder::Category::FromClient
                                                                       : X11RecordDecoder::Category::FromServer,
                                         idBase, data, length);
    if (!press)
        return;
    if (press->kind == X11RecordDecoder::Press::Kind::Mark) {
        m_markPending = false;
        return;
    }
    keepFlushing();
    if (press->kind == X11RecordDecoder::Press::Kind::Click) {
        // Applications drop a half-typed dead-key sequence when the text field is clicked.
        m_keyText->reset();
        deliver({TapEvent::Type::MouseDown, 0, 0, {}, false, m_readAt});
        return;
    }
    if (!press->own && m_isHotKey && m_isHotKey(press->xKeyCode, press->state))
        return;
    // Our own keys never reach the user's sequence: applications see them only after it.
    const QString text = press->own ? XkbKeyDecoder::plainText(m_layout.keymap(), press->xKeyCode, press->state)
                                    : m_keyText->textForPress(m_layout.keymap(), press->xKeyCode, press->state);
    deliver({TapEvent::Type::KeyDown, keys::keyCodeForXKeyCode(press->xKeyCode),
             X11RecordDecoder::flagsOfState(press->state), text, press->own, m_readAt,
             press->own ? TapEvent::Sequence::Clear : m_keyText->lastSequence()});
}

void X11KeyEventTap::deliver(const TapEvent& event)
{
    // A copy: the handler may stop the tap, which drops m_handler.
    if (auto handler = m_handler)
        handler(event);
}

} // namespace zv
