#include "WaylandInputMethod.h"

#include "GrabbedKeyboard.h"
#include "platform/KeyCodes.h"
#include "platform/SurroundingText.h"

#include "input-method-unstable-v2-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cstring>
#include <deque>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(logInputMethod, "zv.platform.waylandim", QtInfoMsg)

// The protocol's limit for one string: a longer snippet goes in as several commits.
constexpr qsizetype longestCommitBytes = 4000;

// zwp_text_input_v3's content purposes and change causes, which the input method protocol refers to.
constexpr quint32 purposePassword = 8;
constexpr quint32 purposePin = 9;
constexpr quint32 causeOther = 1;

// How long after the engine's own edit a change of the field's text may still be its echo.
constexpr qint64 echoMilliseconds = 250;
// How long the report of a key passed to the field is waited for at most: GTK reports with its next frame, later
// on a busy machine. A report of a typed character ends the wait sooner (see applyDone).
constexpr qint64 caretKeyReportMilliseconds = 1000;

// The text in pieces of at most `bytes` UTF-8 bytes, never splitting a code point.
QList<QByteArray> piecesOf(const QString& text, qsizetype bytes)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    for (const char32_t c : text.toStdU32String()) {
        const QByteArray encoded = QString::fromUcs4(&c, 1).toUtf8();
        if (piece.size() + encoded.size() > bytes) {
            pieces.append(piece);
            piece.clear();
        }
        piece += encoded;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

std::optional<QByteArray> readKeymap(int fd, quint32 size)
{
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return std::nullopt;
    const QByteArray keymap(static_cast<const char*>(mapped), qsizetype(strnlen(static_cast<char*>(mapped), size)));
    munmap(mapped, size);
    return keymap;
}

} // namespace

struct WaylandInputMethod::Private
{
    Private(WaylandInputMethod& engine, QString name)
        : owner(engine)
        , displayName(std::move(name))
    {
        clock.start();
    }

    WaylandInputMethod& owner;
    QString displayName;
    QString failure;
    Handler handler;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwp_input_method_manager_v2* manager = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
    zwp_input_method_v2* inputMethod = nullptr;
    zwp_input_method_keyboard_grab_v2* grab = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    bool keyboardHasKeymap = false;
    std::unique_ptr<QSocketNotifier> notifier;
    bool unavailable = false;
    // Since the engine last edited the field.
    QElapsedTimer sinceEdit;
    // Since the latest key press came, until the first edit after it: the debug log's key-to-edit time.
    QElapsedTimer sinceKey;
    // When each key passed to the field that makes its toolkit report a change of its own (BackSpace, the arrows,
    // Ctrl+A), and each edit of the engine's, went out, until the report comes (on `clock`).
    std::deque<qint64> caretKeysAwaitingReport;
    QElapsedTimer clock;
    // The done events so far: every commit names the state it answers.
    quint32 serial = 0;

    // What the field has told since the last done event; applied together on the next.
    struct Pending
    {
        std::optional<bool> active;
        std::optional<QString> textBeforeCaret;
        std::optional<quint32> purpose;
        std::optional<quint32> cause;
    } pending;
    bool active = false;
    InputField field;

    GrabbedKeyboard keys {GrabbedKeyboard::Ports {
                              [this](quint32 time, quint32 key, bool pressed) { passKey(time, key, pressed); },
                              [this](const GrabbedKeyboard::Modifiers& m) { passModifiers(m); },
                              [this](const QString& text) { commitText(text); },
                          },
                          KeysymCompose::composeLocale()};

    void deliver(InputMethodEvent::Type type) const
    {
        if (handler)
            handler({type, {}});
    }
    void passKey(quint32 time, quint32 key, bool pressed);
    void passModifiers(const GrabbedKeyboard::Modifiers& modifiers);
    void commitText(const QString& text);
    void edited()
    {
        sinceEdit.start();
        // GTK 3 reports the engine's own deletion or commit as a change of its own too.
        caretKeysAwaitingReport.push_back(clock.elapsed());
        if (sinceKey.isValid())
            qCDebug(logInputMethod) << "key to edit" << double(sinceKey.nsecsElapsed()) / 1e6 << "ms";
        sinceKey.invalidate();
    }
    bool recentlyEdited() const { return sinceEdit.isValid() && sinceEdit.elapsed() < echoMilliseconds; }
    void flush() const
    {
        if (display)
            wl_display_flush(display);
    }
    void readEvents();
    void applyDone();
    void resetByField();
    bool reportsCaretKey();
    bool connect();
    bool takeSeat();
    void disconnect();

    static const wl_registry_listener registryListener;
    static const zwp_input_method_v2_listener inputMethodListener;
    static const zwp_input_method_keyboard_grab_v2_listener grabListener;
};

const wl_registry_listener WaylandInputMethod::Private::registryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto* d = static_cast<Private*>(data);
            if (!d->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
                d->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            else if (std::strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0)
                d->manager = static_cast<zwp_input_method_manager_v2*>(
                    wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
            else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
                d->keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                    wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

const zwp_input_method_v2_listener WaylandInputMethod::Private::inputMethodListener = {
    .activate = [](void* data, zwp_input_method_v2*) { static_cast<Private*>(data)->pending.active = true; },
    .deactivate = [](void* data, zwp_input_method_v2*) { static_cast<Private*>(data)->pending.active = false; },
    .surrounding_text =
        [](void* data, zwp_input_method_v2*, const char* text, uint32_t cursor, uint32_t) {
            // The cursor counts bytes; only the end before it is kept, whatever the field reports.
            static_cast<Private*>(data)->pending.textBeforeCaret = surrounding_text::beforeByteCaret(text, cursor);
        },
    .text_change_cause = [](void* data, zwp_input_method_v2*,
                            uint32_t cause) { static_cast<Private*>(data)->pending.cause = cause; },
    .content_type = [](void* data, zwp_input_method_v2*, uint32_t,
                       uint32_t purpose) { static_cast<Private*>(data)->pending.purpose = purpose; },
    .done = [](void* data, zwp_input_method_v2*) { static_cast<Private*>(data)->applyDone(); },
    .unavailable =
        [](void* data, zwp_input_method_v2*) {
            auto* d = static_cast<Private*>(data);
            d->unavailable = true;
            qCDebug(logInputMethod) << "another input method serves the seat";
            Q_EMIT d->owner.changed();
        },
};

const zwp_input_method_keyboard_grab_v2_listener WaylandInputMethod::Private::grabListener = {
    .keymap =
        [](void* data, zwp_input_method_keyboard_grab_v2*, uint32_t format, int32_t fd, uint32_t size) {
            auto* d = static_cast<Private*>(data);
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
                if (const std::optional<QByteArray> keymap = readKeymap(fd, size);
                    keymap && d->keys.setKeymap(*keymap)) {
                    // The field gets the keys it is passed with the same keymap the user types on.
                    zwp_virtual_keyboard_v1_keymap(d->keyboard, format, fd, size);
                    d->keyboardHasKeymap = true;
                }
            }
            close(fd);
        },
    .key =
        [](void* data, zwp_input_method_keyboard_grab_v2*, uint32_t, uint32_t time, uint32_t key, uint32_t state) {
            auto* d = static_cast<Private*>(data);
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
                d->sinceKey.start();
            d->keys.key(time, key, state == WL_KEYBOARD_KEY_STATE_PRESSED, d->handler);
        },
    .modifiers =
        [](void* data, zwp_input_method_keyboard_grab_v2*, uint32_t, uint32_t depressed, uint32_t latched,
           uint32_t locked, uint32_t group) {
            static_cast<Private*>(data)->keys.setModifiers({depressed, latched, locked, group});
        },
    .repeat_info = [](void*, zwp_input_method_keyboard_grab_v2*, int32_t, int32_t) {},
};

void WaylandInputMethod::Private::passKey(quint32 time, quint32 key, bool pressed)
{
    if (!keyboardHasKeymap)
        return;
    zwp_virtual_keyboard_v1_key(keyboard, time, key,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (pressed && keys.movesCaretOrText(key))
        caretKeysAwaitingReport.push_back(clock.elapsed());
    flush();
}

void WaylandInputMethod::Private::passModifiers(const GrabbedKeyboard::Modifiers& modifiers)
{
    if (!keyboardHasKeymap)
        return;
    zwp_virtual_keyboard_v1_modifiers(keyboard, modifiers.depressed, modifiers.latched, modifiers.locked,
                                      modifiers.group);
    flush();
}

void WaylandInputMethod::Private::commitText(const QString& text)
{
    if (!inputMethod || unavailable)
        return;
    for (const QByteArray& piece : piecesOf(text, longestCommitBytes)) {
        zwp_input_method_v2_commit_string(inputMethod, piece.constData());
        zwp_input_method_v2_commit(inputMethod, serial);
    }
    flush();
    edited();
}

// The field's state changes all at once: a field that gains the input method, with its text and purpose, is a
// new field; one that loses it leaves the keys to pass untouched.
void WaylandInputMethod::Private::applyDone()
{
    ++serial;
    Pending state = std::exchange(pending, {});
    qCDebug(logInputMethod) << "done" << serial << "active" << state.active.value_or(active) << "cause"
                            << state.cause.value_or(0) << "text" << state.textBeforeCaret.has_value();
    if (state.active && !*state.active) {
        active = false;
        keys.setActive(false);
        deliver(InputMethodEvent::Type::FocusOut);
        return;
    }
    const bool entered = state.active && *state.active;
    if (entered) {
        field = {};
        // A field that supports its text reports it before the first done event.
        field.surroundingText = state.textBeforeCaret.has_value();
    }
    if (state.textBeforeCaret)
        field.textBeforeCaret = state.textBeforeCaret;
    if (state.purpose)
        field.secret = *state.purpose == purposePassword || *state.purpose == purposePin;
    if (entered) {
        active = true;
        keys.setActive(true);
        caretKeysAwaitingReport.clear();
        deliver(InputMethodEvent::Type::FocusIn);
        return;
    }
    // The field reports its changes in order: once a change of its text by typing (or by the engine) is reported,
    // a key passed before it whose report has not come never gets one of its own (it changed nothing, or the field
    // folded it into this one), and a later report of the field's own is a click's.
    if (state.cause != causeOther) {
        caretKeysAwaitingReport.clear();
    } else if (!reportsCaretKey()) {
        qCDebug(logInputMethod) << "reset by the field";
        resetByField();
    }
}

// Whether a change the field reports as its own answers a key passed to it, which the handler has seen already:
// GTK resets its input method for each BackSpace, arrow or selection, and the report of it reaches the engine
// after the next keys the user typed, which it would forget.
bool WaylandInputMethod::Private::reportsCaretKey()
{
    const qint64 now = clock.elapsed();
    while (!caretKeysAwaitingReport.empty() && now - caretKeysAwaitingReport.front() > caretKeyReportMilliseconds)
        caretKeysAwaitingReport.pop_front();
    if (caretKeysAwaitingReport.empty())
        return false;
    caretKeysAwaitingReport.pop_front();
    return true;
}

// The field's text or caret changed other than by typing (a click, a text change of the application's own): what
// was typed before may no longer precede the caret. A dead key typed right after the engine's edit stays begun,
// as the change may be that edit's echo arriving behind it.
void WaylandInputMethod::Private::resetByField()
{
    if (!recentlyEdited())
        keys.resetCompose();
    deliver(InputMethodEvent::Type::Reset);
}

void WaylandInputMethod::Private::readEvents()
{
    if (wl_display_dispatch(display) < 0) {
        qCDebug(logInputMethod) << "the compositor closed the connection";
        failure = QStringLiteral("the compositor closed the connection");
        disconnect();
        Q_EMIT owner.changed();
        return;
    }
    flush();
}

bool WaylandInputMethod::Private::connect()
{
    const QByteArray name = displayName.toLocal8Bit();
    display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!display) {
        failure = QStringLiteral("no Wayland compositor answers");
        return false;
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    wl_display_roundtrip(display);
    if (!seat || !manager || !keyboardManager) {
        failure = QStringLiteral("the compositor offers no input method protocol");
        disconnect();
        return false;
    }
    return true;
}

// The compositor answers a second input method of a seat with `unavailable` and nothing else.
bool WaylandInputMethod::Private::takeSeat()
{
    inputMethod = zwp_input_method_manager_v2_get_input_method(manager, seat);
    zwp_input_method_v2_add_listener(inputMethod, &inputMethodListener, this);
    wl_display_roundtrip(display);
    if (unavailable)
        return false;
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager, seat);
    grab = zwp_input_method_v2_grab_keyboard(inputMethod);
    zwp_input_method_keyboard_grab_v2_add_listener(grab, &grabListener, this);
    wl_display_roundtrip(display);
    return true;
}

void WaylandInputMethod::Private::disconnect()
{
    notifier.reset();
    if (grab)
        zwp_input_method_keyboard_grab_v2_release(grab);
    if (keyboard)
        zwp_virtual_keyboard_v1_destroy(keyboard);
    if (inputMethod)
        zwp_input_method_v2_destroy(inputMethod);
    if (keyboardManager)
        zwp_virtual_keyboard_manager_v1_destroy(keyboardManager);
    if (manager)
        zwp_input_method_manager_v2_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    if (display)
        wl_display_disconnect(display);
    grab = nullptr;
    keyboard = nullptr;
    inputMethod = nullptr;
    keyboardManager = nullptr;
    manager = nullptr;
    seat = nullptr;
    registry = nullptr;
    display = nullptr;
    keyboardHasKeymap = false;
    active = false;
    keys.setActive(false);
    field = {};
}

WaylandInputMethod::WaylandInputMethod(QString display)
    : d(std::make_unique<Private>(*this, std::move(display)))
{ }

// Whoever listens may be going too: nothing is said on the way out.
WaylandInputMethod::~WaylandInputMethod()
{
    blockSignals(true);
    stop();
}

bool WaylandInputMethod::start(Handler handler)
{
    d->handler = std::move(handler);
    if (d->display)
        return true;
    d->unavailable = false;
    if (!d->connect())
        return false;
    if (!d->takeSeat())
        qCDebug(logInputMethod) << "not the seat's input method: another one serves it";
    d->notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(d->display), QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [this] { d->readEvents(); });
    Q_EMIT changed();
    return true;
}

void WaylandInputMethod::stop()
{
    d->handler = nullptr;
    const bool wasRunning = isRunning();
    d->disconnect();
    if (wasRunning)
        Q_EMIT changed();
}

bool WaylandInputMethod::isRunning() const
{
    return d->display;
}

bool WaylandInputMethod::isChosen() const
{
    return isRunning() && d->grab && !d->unavailable;
}

bool WaylandInputMethod::anotherHoldsTheSeat() const
{
    return isRunning() && d->unavailable;
}

InputField WaylandInputMethod::field() const
{
    return d->field;
}

// The protocol counts bytes of UTF-8; the field's reported text says how many the characters take.
void WaylandInputMethod::deleteBeforeCaret(int characters)
{
    if (!d->inputMethod || d->unavailable || characters <= 0)
        return;
    if (!d->field.textBeforeCaret) {
        for (int i = 0; i < characters; ++i)
            postKey(keys::Delete, 0);
        return;
    }
    const std::u32string before = d->field.textBeforeCaret->toStdU32String();
    const size_t count = std::min<size_t>(size_t(characters), before.size());
    const QByteArray removed = QString::fromStdU32String(before.substr(before.size() - count)).toUtf8();
    zwp_input_method_v2_delete_surrounding_text(d->inputMethod, quint32(removed.size()), 0);
    zwp_input_method_v2_commit(d->inputMethod, d->serial);
    d->flush();
    d->edited();
}

void WaylandInputMethod::commit(const QString& text)
{
    d->commitText(text);
}

void WaylandInputMethod::postKey(int keyCode, quint64 flags)
{
    const std::optional<int> xKeyCode = keys::xKeyCode(keyCode);
    if (!xKeyCode)
        return;
    // The key itself awaits the field's report, like a key typed.
    d->keys.post(quint32(*xKeyCode - keys::evdevToX), flags);
    d->sinceEdit.start();
}

void WaylandInputMethod::replay(const InputMethodKey& key)
{
    d->keys.replay(key);
}

QString WaylandInputMethod::failure() const
{
    return d->failure;
}

} // namespace zv
