#include "platform/qclipboard/ClipboardPasteboard.h"

#include "platform/mime/ClipboardFileList.h"
#include "platform/mime/PasteboardMime.h"
#include "platform/x11/X11Property.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

namespace zv {

// Who asks for the selection content Qt is serving: the requestor window of each selection request, seen before
// Qt handles the request, and whether it belongs to the application that has the keyboard focus.
class SelectionRequests final : public QAbstractNativeEventFilter
{
public:
    SelectionRequests()
    {
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            m_connection = x11->connection();
        if (m_connection)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SelectionRequests() override
    {
        if (m_connection && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // Qt claims a selection with the last server time it has seen. A program that sees few events of its own
    // would claim it with a time older than another client's claim, which the server refuses without a word, and
    // the paste would bring the other client's content. A zero-length append to a property of a window of ours
    // brings a PropertyNotify, from which Qt takes the current server time on its next turn of the event loop.
    bool timePending() const { return m_timePending; }

    void refreshServerTime()
    {
        if (!m_connection)
            return;
        if (!m_timeWindow) {
            m_timeWindow = std::make_unique<QWindow>();
            m_timeWindow->create();
            static const char name[] = "_LUMENO_ZIVADARI_TIME";
            xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof(name) - 1, name), nullptr);
            m_timeAtom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
        }
        if (m_timeAtom == XCB_ATOM_NONE)
            return;
        m_timePending = true;
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, xcb_window_t(m_timeWindow->winId()), m_timeAtom,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            m_requestor = reinterpret_cast<const xcb_selection_request_event_t*>(event)->requestor;
        // Qt takes the server time from this event right after the filters have seen it.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && m_timeWindow) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == xcb_window_t(m_timeWindow->winId()) && notify->atom == m_timeAtom)
                m_timePending = false;
        }
        return false;
    }

    // Whether the request being served comes from the focused application: its requestor window and the focused
    // (or active) window were made by the same client, whose id base the window ids carry. True when there is no
    // X11 connection to ask.
    bool fromFocusedApplication()
    {
        if (!m_connection)
            return true;
        if (!m_requestor)
            return false;
        const uint32_t mask = xcb_get_setup(m_connection)->resource_id_mask;
        const auto client = [mask](xcb_window_t window) { return window & ~mask; };
        for (const xcb_window_t window : {inputFocus(), activeWindow()}) {
            // 0 is None and 1 PointerRoot: no window to compare.
            if (window > 1 && client(window) == client(m_requestor))
                return true;
        }
        return false;
    }

    // Qt has queued its answer to a request (the property, then the notice to the requestor) but the server may
    // not have handled it yet: it reads its clients in its own order, so keys posted now on another connection
    // could reach the requestor before the notice, and the application would handle them before inserting the
    // content. A round trip on Qt's connection returns once the server has handled everything queued before it.
    void waitUntilAnswerHandled() const
    {
        if (m_connection)
            free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_window_t inputFocus() const
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t focus = reply ? reply->focus : 0;
        free(reply);
        return focus;
    }

    // The window manager's idea of the active window, for setups where the input focus is PointerRoot.
    xcb_window_t activeWindow()
    {
        if (!m_activeAtom) {
            static const char name[] = "_NET_ACTIVE_WINDOW";
            xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, sizeof(name) - 1, name), nullptr);
            m_activeAtom = reply ? reply->atom : 0;
            free(reply);
            if (!m_activeAtom)
                return 0;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        return x11::readProperty32(m_connection, root, m_activeAtom, XCB_ATOM_WINDOW).value_or(0);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_requestor = 0;
    xcb_atom_t m_activeAtom = 0;
    std::unique_ptr<QWindow> m_timeWindow;
    bool m_timePending = false;
    xcb_atom_t m_timeAtom = xcb_atom_t(XCB_ATOM_NONE);
};

namespace {

// Clipboard content that tells who reads it: the clipboard serves other clients' requests from it.
class WatchedMimeData final : public QMimeData
{
public:
    std::function<void(const QString& mimeType)> onRead;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (onRead)
            onRead(mimeType);
        return QMimeData::retrieveData(mimeType, type);
    }
};

// Sets a flag for the lifetime of the guard.
struct Flag
{
    explicit Flag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Flag() { m_flag = false; }
    bool& m_flag;
};

} // namespace

ClipboardPasteboard::ClipboardPasteboard(QClipboard* clipboard, QObject* parent)
    : ClipboardPasteboard(clipboard, QClipboard::Clipboard, std::make_shared<SelectionRequests>(), parent)
{
    if (clipboard->supportsSelection())
        m_selection.reset(new ClipboardPasteboard(clipboard, QClipboard::Selection, m_requests, nullptr));
}

ClipboardPasteboard::ClipboardPasteboard(QClipboard* clipboard, QClipboard::Mode mode,
                                         std::shared_ptr<SelectionRequests> requests, QObject* parent)
    : Pasteboard(parent)
    , m_clipboard(clipboard)
    , m_mode(mode)
    , m_requests(std::move(requests))
{
    connect(clipboard, &QClipboard::changed, this, &ClipboardPasteboard::clipboardChanged);
}

ClipboardPasteboard::~ClipboardPasteboard() = default;

void ClipboardPasteboard::prepareToWrite()
{
    m_requests->refreshServerTime();
}

bool ClipboardPasteboard::isReadyToWrite() const
{
    return !m_requests->timePending();
}

QList<PasteboardItem> ClipboardPasteboard::items() const
{
    const Flag own(m_readingOwn);
    const QMimeData* data = m_clipboard->mimeData(m_mode);
    if (!data)
        return {};
    PasteboardItem item = pasteboard_mime::itemForMimeData(*data);
    if (item.isEmpty())
        return {};
    return clipboard_file_list::split(item);
}

std::optional<QString> ClipboardPasteboard::string() const
{
    const Flag own(m_readingOwn);
    const QMimeData* data = m_clipboard->mimeData(m_mode);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void ClipboardPasteboard::clear()
{
    {
        const QScopedValueRollback writing(m_writing, true);
        m_ownData = nullptr;
        m_clipboard->clear(m_mode);
    }
    countChange();
}

void ClipboardPasteboard::write(const QList<PasteboardItem>& items)
{
    const QScopedValueRollback writing(m_writing, true);
    if (items.isEmpty()) {
        m_ownData = nullptr;
        m_clipboard->clear(m_mode);
    } else {
        // The X11 clipboard holds one item: the first one, with the files of all items in its file list.
        auto* data = new WatchedMimeData;
        pasteboard_mime::fillMimeData(*data, clipboard_file_list::join(items));
        // The clipboard may outlive us and serve the content while the application quits.
        data->onRead = [self = QPointer(this)](const QString& mimeType) {
            if (self)
                self->contentRead(mimeType);
        };
        m_ownData = data;
        m_clipboard->setMimeData(data, m_mode);
    }
    countChange();
}

void ClipboardPasteboard::whenContentTaken(std::function<void(const QString& type)> taken)
{
    m_taken = std::move(taken);
}

void ClipboardPasteboard::contentRead(const QString& mimeType)
{
    if (m_readingOwn || !m_taken || mimeType == pasteboard_mime::PasswordHintType ||
        !m_requests->fromFocusedApplication())
        return;
    // The answer (property and notice) goes out after this read returns; the caller's keys must come after it.
    QTimer::singleShot(0, this,
                       [requests = m_requests, taken = std::exchange(m_taken, nullptr),
                        type = pasteboard_mime::typeForMimeType(mimeType)] {
                           requests->waitUntilAnswerHandled();
                           taken(type);
                       });
}

void ClipboardPasteboard::countChange()
{
    ++m_changeCount;
    Q_EMIT changed();
}

bool ClipboardPasteboard::ownsContent() const
{
    return m_mode == QClipboard::Selection ? m_clipboard->ownsSelection() : m_clipboard->ownsClipboard();
}

void ClipboardPasteboard::clipboardChanged(QClipboard::Mode mode)
{
    // Our own write, reported now or once the server confirms the ownership, counts once (in write()).
    if (mode != m_mode || m_writing)
        return;
    if (m_ownData && ownsContent() && m_clipboard->mimeData(m_mode) == m_ownData)
        return;
    m_ownData = nullptr;
    countChange();
}

} // namespace zv
