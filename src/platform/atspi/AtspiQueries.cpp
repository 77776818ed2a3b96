#include "platform/atspi/AtspiQueries.h"

#include "platform/atspi/AccessibilityBus.h"
#include "platform/atspi/ContextStandstill.h"
#include "platform/atspi/TextOffsets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <atspi/atspi.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

// Debug messages (how the focused element was found, in how long) only on request.
Q_LOGGING_CATEGORY(lcAtspi, "zv.platform.atspi", QtInfoMsg)

namespace zv {

namespace {

// An application whose direct connection the worker waits to serve; it may quit meanwhile.
struct WatchedApplication
{
    explicit WatchedApplication(AtspiApplication* app) { g_weak_ref_init(&ref, app); }
    ~WatchedApplication() { g_weak_ref_clear(&ref); }
    WatchedApplication(const WatchedApplication&) = delete;
    WatchedApplication& operator=(const WatchedApplication&) = delete;

    GWeakRef ref;
};

} // namespace

struct AtspiQueries::Worker
{
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;
    std::atomic<std::thread::id> id;
    std::atomic<bool> running {false};
    std::atomic<bool>* passwordFocused = nullptr;
    std::atomic<bool>* passwordCheckPending = nullptr;
    // Worker thread only:
    AtspiEventListener* listener = nullptr;
    AtspiAccessible* focused = nullptr; // the element that last got the keyboard focus, in any application
    AtspiAccessible* foreignFocused = nullptr; // the same among other applications: where the user types
    std::map<std::string, bool> ownByBus; // whether an application's connection is this process's own
    // Applications talked to over the accessibility bus until their direct connection opens, if they offer one.
    std::vector<std::unique_ptr<WatchedApplication>> awaitingConnection;
    gint64 nextMoveAt = 0; // after a move the main thread did not stand still for, in GLib's monotonic time
    GSource* connectionWatch = nullptr;
    ContextStandstill mainContext {g_main_context_default()};

    bool isCurrent() const { return std::this_thread::get_id() == id.load(); }

    void post(std::function<void()> job)
    {
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(job)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }
};

namespace {

struct AtspiElement final : AccessibleElement
{
    AtspiElement(AtspiAccessible* a, AtspiText* t, std::weak_ptr<AtspiQueries::Worker> w)
        : accessible(a)
        , text(t)
        , worker(std::move(w))
    { }
    ~AtspiElement() override
    {
        // libatspi's objects belong to the worker; let it drop them.
        AtspiAccessible* a = accessible;
        AtspiText* t = text;
        auto drop = [a, t] {
            if (t)
                g_object_unref(t);
            if (a)
                g_object_unref(a);
        };
        const auto w = worker.lock();
        if (w && w->running && !w->isCurrent())
            w->post(drop);
        else
            drop();
    }

    AtspiAccessible* accessible;
    AtspiText* text;
    std::weak_ptr<AtspiQueries::Worker> worker;
    std::optional<QString> content; // the whole text, read once per element, for offset conversions
};

// GError out-parameter that frees itself.
struct Error
{
    GError* error = nullptr;
    ~Error()
    {
        if (error)
            g_error_free(error);
    }
    GError** operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
};

AtspiElement* asElement(const AccessibleElementRef& element)
{
    auto* e = dynamic_cast<AtspiElement*>(element.get());
    return e && e->text ? e : nullptr;
}

// The whole text, read once per element for the offset conversions. It is read by GetText to the end, whose failure
// libatspi reports; the CharacterCount property is not asked: when the application does not answer it in time,
// libatspi gives 0 without an error, and the text would read as empty.
const QString* contentOf(AtspiElement& element)
{
    if (!element.content) {
        Error error;
        gchar* text = atspi_text_get_text(element.text, 0, -1, &error);
        if (error || !text) {
            g_free(text);
            return nullptr;
        }
        element.content = QString::fromUtf8(text);
        g_free(text);
    }
    return &*element.content;
}

// The range between two of the application's offsets in UTF-16 units. An offset past the end of the text read
// before means that text is out of date (typed into since, or an error reply read as an empty text): it is read
// once more.
std::optional<TextRange> rangeInText(AtspiElement& element, int startPoints, int endPoints)
{
    for (int read = 0; read < 2; ++read) {
        const QString* content = contentOf(element);
        if (!content)
            return std::nullopt;
        const auto start = TextOffsets::toUtf16(*content, startPoints);
        const auto end = TextOffsets::toUtf16(*content, endPoints);
        if (start && end)
            return TextRange {*start, *end - *start};
        qCDebug(lcAtspi) << "an offset past the end of the text read: reading it again";
        element.content.reset();
    }
    return std::nullopt;
}

std::optional<QRectF> rectOf(AtspiRect* rect)
{
    if (!rect)
        return std::nullopt;
    const QRectF result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

std::optional<QRectF> characterExtents(AtspiText* text, int offset)
{
    Error error;
    auto rect = rectOf(atspi_text_get_character_extents(text, offset, ATSPI_COORD_TYPE_SCREEN, &error));
    if (error || !rect || rect->height() <= 0)
        return std::nullopt;
    return rect;
}

// The ancestor whose parent is the application: the top-level window. The walk is bounded, since the parents come
// from another process that may answer in a loop.
AtspiAccessible* topLevelOf(AtspiAccessible* accessible)
{
    constexpr int MaxDepth = 64;
    AtspiAccessible* current = ATSPI_ACCESSIBLE(g_object_ref(accessible));
    for (int depth = 0; depth < MaxDepth; ++depth) {
        Error error;
        AtspiAccessible* parent = atspi_accessible_get_parent(current, &error);
        if (error || !parent) {
            if (parent)
                g_object_unref(parent);
            break;
        }
        Error roleError;
        const bool parentIsApplication = atspi_accessible_get_role(parent, &roleError) == ATSPI_ROLE_APPLICATION;
        if (parentIsApplication) {
            g_object_unref(parent);
            return current;
        }
        g_object_unref(current);
        current = parent;
    }
    g_object_unref(current);
    return nullptr;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

// libatspi talks to an application that offers a direct connection over that connection, and opens it on GLib's
// global default context, which Qt's main thread runs: that thread then read the application's messages and ran
// libatspi's handlers for them beside the worker, which libatspi does not allow, and a question asked as a panel
// opened now and then went unanswered until it timed out. Only the worker serves the connection, as it serves the
// accessibility bus. The move replaces the hooks the main thread dispatches, so it is made while that thread
// stands still; when it does not within the patience below, the move waits and is tried again.
constexpr std::chrono::milliseconds MoveNeedsMainThreadWithin {50};
constexpr gint64 MoveRetryAfterUs = 250'000;
dbus_int32_t servedSlot = -1; // set on a direct connection the worker serves
char servedMark;

// Whether the application talks over a direct connection of its own that the worker does not serve yet.
bool hasUnservedConnection(const AtspiApplication* app)
{
    return app->bus && app->bus != atspi_get_a11y_bus() && !dbus_connection_get_data(app->bus, servedSlot);
}

// True when the application is served by the worker: over the accessibility bus, over its direct connection moved
// here, or no longer at all. False while it may still open its direct connection, or when the move must wait.
bool serveDirectConnection(AtspiQueries::Worker& worker, AtspiApplication* app)
{
    DBusConnection* bus = app->bus;
    if (!bus || dbus_connection_get_data(bus, servedSlot))
        return true;
    if (bus == atspi_get_a11y_bus() || g_get_monotonic_time() < worker.nextMoveAt)
        return false;
    const bool moved = worker.mainContext.run(
        [&] {
            atspi_dbus_connection_setup_with_g_main(bus, worker.context);
            dbus_connection_set_data(bus, servedSlot, &servedMark, nullptr);
        },
        MoveNeedsMainThreadWithin);
    if (moved) {
        qCDebug(lcAtspi) << "serving the direct connection of" << app->bus_name << "here";
    } else {
        qCDebug(lcAtspi) << "the main thread did not stand still for a connection's move: trying again later";
        worker.nextMoveAt = g_get_monotonic_time() + MoveRetryAfterUs;
    }
    return moved;
}

void serveOnWorker(AtspiQueries::Worker& worker, AtspiAccessible* accessible)
{
    AtspiApplication* app = accessible ? accessible->parent.app : nullptr;
    if (!app || serveDirectConnection(worker, app))
        return;
    for (const auto& watched : worker.awaitingConnection) {
        if (gpointer known = g_weak_ref_get(&watched->ref)) {
            g_object_unref(known);
            if (known == app)
                return;
        }
    }
    worker.awaitingConnection.push_back(std::make_unique<WatchedApplication>(app));
}

// Whether a watched application's direct connection opened (libatspi opens it when the application answers a
// question on the worker), or one that quit is to be forgotten.
bool connectionToServe(AtspiQueries::Worker& worker)
{
    for (const auto& watched : worker.awaitingConnection) {
        auto* app = static_cast<AtspiApplication*>(g_weak_ref_get(&watched->ref));
        if (!app)
            return true;
        const bool opened = hasUnservedConnection(app);
        g_object_unref(app);
        if (opened)
            return true;
    }
    return false;
}

void serveOpenedConnections(AtspiQueries::Worker& worker)
{
    auto& watched = worker.awaitingConnection;
    for (auto it = watched.begin(); it != watched.end();) {
        auto* app = static_cast<AtspiApplication*>(g_weak_ref_get(&(*it)->ref));
        const bool done = !app || (app->bus != atspi_get_a11y_bus() && serveDirectConnection(worker, app));
        if (app)
            g_object_unref(app);
        it = done ? watched.erase(it) : it + 1;
    }
}

// Moves a direct connection as soon as it opens, before the main thread runs libatspi's handlers for its first
// answers. A source of the worker's context, checked before each of its rounds.
struct ConnectionWatch
{
    GSource source;
    AtspiQueries::Worker* worker;
};

gboolean connectionWatchPrepare(GSource* source, gint* timeout)
{
    auto& worker = *reinterpret_cast<ConnectionWatch*>(source)->worker;
    *timeout = -1;
    if (worker.awaitingConnection.empty())
        return FALSE;
    const gint64 wait = worker.nextMoveAt - g_source_get_time(source);
    if (wait > 0) {
        *timeout = int((wait + 999) / 1000);
        return FALSE;
    }
    return connectionToServe(worker);
}

gboolean connectionWatchCheck(GSource* source)
{
    gint timeout = 0;
    return connectionWatchPrepare(source, &timeout);
}

gboolean connectionWatchDispatch(GSource* source, GSourceFunc, gpointer)
{
    serveOpenedConnections(*reinterpret_cast<ConnectionWatch*>(source)->worker);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs connectionWatchFuncs = {
    connectionWatchPrepare, connectionWatchCheck, connectionWatchDispatch, nullptr, nullptr, nullptr};

void watchConnections(AtspiQueries::Worker& worker)
{
    dbus_connection_allocate_data_slot(&servedSlot);
    GSource* source = g_source_new(&connectionWatchFuncs, sizeof(ConnectionWatch));
    reinterpret_cast<ConnectionWatch*>(source)->worker = &worker;
    g_source_attach(source, worker.context);
    worker.connectionWatch = source;
}

void stopWatchingConnections(AtspiQueries::Worker& worker)
{
    g_source_destroy(worker.connectionWatch);
    g_source_unref(worker.connectionWatch);
    worker.connectionWatch = nullptr;
    worker.awaitingConnection.clear();
}

// This process's own elements (the panels) are never where the user types: their focus events must not replace
// the element of the application the user works in, and the search skips them. Asked of the bus once per
// application.
bool isOwn(AtspiQueries::Worker& worker, AtspiAccessible* accessible)
{
    const AtspiApplication* app = accessible->parent.app;
    if (!app || !app->bus_name)
        return false;
    const auto [known, added] = worker.ownByBus.try_emplace(app->bus_name, false);
    if (added) {
        Error error;
        const guint pid = atspi_accessible_get_process_id(accessible, &error);
        known->second = !error && qint64(pid) == QCoreApplication::applicationPid();
    }
    return known->second;
}

AtspiAccessible* focusedIn(AtspiAccessible* window)
{
    AtspiCollection* collection = atspi_accessible_get_collection_iface(window);
    if (!collection)
        return nullptr;
    AtspiStateSet* states = atspi_state_set_new(nullptr);
    atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
    AtspiMatchRule* rule =
        atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
                             ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE);
    Error error;
    GArray* matches =
        atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    AtspiAccessible* found = nullptr;
    if (matches) {
        for (guint i = 0; i < matches->len; ++i) {
            auto* match = g_array_index(matches, AtspiAccessible*, i);
            if (!found)
                found = match;
            else
                g_object_unref(match);
        }
        g_array_free(matches, TRUE);
    }
    g_object_unref(rule);
    g_object_unref(states);
    g_object_unref(collection);
    return found;
}

// The focused element of the active window of any application (the focus events may have been missed, when the
// element got the focus before the worker started listening).
AtspiAccessible* searchFocused(AtspiQueries::Worker& worker)
{
    Error error;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    AtspiAccessible* found = nullptr;
    const int apps = atspi_accessible_get_child_count(desktop, &error);
    for (int a = 0; a < apps && !found; ++a) {
        Error appError;
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, a, &appError);
        if (!app)
            continue;
        serveOnWorker(worker, app);
        if (isOwn(worker, app)) {
            g_object_unref(app);
            continue;
        }
        Error countError;
        const int windows = atspi_accessible_get_child_count(app, &countError);
        for (int w = 0; w < windows && !found; ++w) {
            Error windowError;
            AtspiAccessible* window = atspi_accessible_get_child_at_index(app, w, &windowError);
            if (!window)
                continue;
            if (hasState(window, ATSPI_STATE_ACTIVE))
                found = focusedIn(window);
            g_object_unref(window);
        }
        g_object_unref(app);
        // Before the worker's loop runs, libatspi opens direct connections within the calls above.
        serveOpenedConnections(worker);
    }
    g_object_unref(desktop);
    return found;
}

// Keeps a reference to `accessible` (or none) in `slot`.
void hold(AtspiAccessible*& slot, AtspiAccessible* accessible)
{
    if (slot)
        g_object_unref(slot);
    slot = accessible ? ATSPI_ACCESSIBLE(g_object_ref(accessible)) : nullptr;
}

void focusChanged(AtspiEvent* event, void* data)
{
    auto* worker = static_cast<AtspiQueries::Worker*>(data);
    if (!event || !event->source)
        return;
    serveOnWorker(*worker, event->source);
    const bool own = isOwn(*worker, event->source);
    if (event->detail1) {
        hold(worker->focused, event->source);
        Error error;
        worker->passwordFocused->store(atspi_accessible_get_role(event->source, &error) == ATSPI_ROLE_PASSWORD_TEXT);
        if (!own)
            hold(worker->foreignFocused, event->source);
        return;
    }
    if (event->source == worker->focused) {
        hold(worker->focused, nullptr);
        worker->passwordFocused->store(false);
    }
    if (event->source == worker->foreignFocused)
        hold(worker->foreignFocused, nullptr);
}

// Asked of the application itself, past libatspi's cache of states, which keeps "focused" for an element whose
// application quit. A call that fails (the application is gone) gives the defunct state.
bool isStillFocused(AtspiAccessible* accessible)
{
    atspi_accessible_clear_cache(accessible);
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool focused =
        atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) && !atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
    g_object_unref(states);
    return focused;
}

void checkPasswordField(AtspiQueries::Worker& worker)
{
    worker.passwordCheckPending->store(false);
    if (!worker.passwordFocused->load() || !worker.focused)
        return;
    if (isStillFocused(worker.focused))
        return;
    worker.passwordFocused->store(false);
    if (worker.foreignFocused == worker.focused)
        hold(worker.foreignFocused, nullptr);
    hold(worker.focused, nullptr);
}

// The element that had the focus before the worker listened sent no event; the first lookup should not have to
// search every application for it.
void rememberCurrentFocus(AtspiQueries::Worker& worker)
{
    if (worker.foreignFocused)
        return;
    if (AtspiAccessible* found = searchFocused(worker)) {
        hold(worker.foreignFocused, found);
        g_object_unref(found);
    }
}

void runWorker(AtspiQueries::Worker* worker, std::promise<bool>* started)
{
    worker->id = std::this_thread::get_id();
    g_main_context_push_thread_default(worker->context);
    const int status = atspi_init();
    if (status != 0 && status != 1) {
        qCWarning(lcAtspi) << "cannot start AT-SPI";
        g_main_context_pop_thread_default(worker->context);
        started->set_value(false);
        return;
    }
    // Replies and events of the accessibility bus are dispatched here, not on the application's main loop.
    atspi_set_main_context(worker->context);
    atspi_set_timeout(AtspiQueries::QueryTimeoutMs, AtspiQueries::QueryTimeoutMs);
    watchConnections(*worker);
    worker->listener = atspi_event_listener_new(focusChanged, worker, nullptr);
    Error error;
    atspi_event_listener_register(worker->listener, "object:state-changed:focused", &error);
    worker->running = true;
    started->set_value(true);
    rememberCurrentFocus(*worker);

    g_main_loop_run(worker->loop);

    worker->running = false;
    Error deregisterError;
    atspi_event_listener_deregister(worker->listener, "object:state-changed:focused", &deregisterError);
    g_object_unref(worker->listener);
    hold(worker->focused, nullptr);
    hold(worker->foreignFocused, nullptr);
    stopWatchingConnections(*worker);
    // Run what is still queued (elements being dropped) before the context goes.
    while (g_main_context_iteration(worker->context, FALSE)) { }
    g_main_context_pop_thread_default(worker->context);
}

} // namespace

AtspiQueries::AtspiQueries()
{
    if (!AccessibilityBus::isReachable()) {
        qCInfo(lcAtspi) << "no accessibility bus; the caret cannot be located";
        return;
    }
    m_worker = std::make_shared<Worker>();
    m_worker->context = g_main_context_new();
    m_worker->loop = g_main_loop_new(m_worker->context, FALSE);
    m_worker->passwordFocused = &m_passwordFocused;
    m_worker->passwordCheckPending = &m_passwordCheckPending;
    std::promise<bool> started;
    auto result = started.get_future();
    m_worker->thread = std::thread(runWorker, m_worker.get(), &started);
    m_available = result.get();
    if (!m_available)
        m_worker->thread.join();
}

AtspiQueries::~AtspiQueries()
{
    if (!m_worker)
        return;
    if (m_worker->thread.joinable()) {
        GMainLoop* loop = m_worker->loop;
        m_worker->post([loop] { g_main_loop_quit(loop); });
        const auto waiting = m_worker->mainContext.waitHere();
        m_worker->thread.join();
    }
    g_main_loop_unref(m_worker->loop);
    g_main_context_unref(m_worker->context);
}

bool AtspiQueries::isPasswordFocused()
{
    const bool focused = m_passwordFocused.load();
    if (focused)
        checkPasswordFieldAgain();
    return focused;
}

void AtspiQueries::checkPasswordFieldAgain()
{
    if (!m_available || !m_passwordFocused.load() || m_passwordCheckPending.exchange(true))
        return;
    Worker* worker = m_worker.get();
    m_worker->post([worker] { checkPasswordField(*worker); });
}

template <class R> R AtspiQueries::onWorker(std::function<R()> query, R fallback)
{
    if (!m_available)
        return fallback;
    if (m_worker->isCurrent())
        return query();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    m_worker->post([promise, query = std::move(query)] { promise->set_value(query()); });
    const auto waiting = m_worker->mainContext.waitHere();
    if (future.wait_for(std::chrono::milliseconds(HandOverTimeoutMs)) != std::future_status::ready)
        return fallback;
    return future.get();
}

void AtspiQueries::perform(std::function<void()> job)
{
    if (!m_available) {
        job();
        return;
    }
    m_worker->post(std::move(job));
}

AccessibleElementRef AtspiQueries::focusedElement()
{
    return onWorker<AccessibleElementRef>(
        [this]() -> AccessibleElementRef {
            QElapsedTimer timer;
            timer.start();
            // A reference of its own: a focus event that arrives while a call below waits for its answer may
            // replace the remembered element.
            AtspiAccessible* focused = nullptr;
            hold(focused, m_worker->foreignFocused);
            serveOnWorker(*m_worker, focused);
            const bool stillFocused = focused && hasState(focused, ATSPI_STATE_FOCUSED);
            if (!stillFocused) {
                if (focused)
                    g_object_unref(focused);
                focused = searchFocused(*m_worker);
            }
            qCDebug(lcAtspi) << "focused element" << (stillFocused ? "from the focus events" : "searched for")
                             << (focused ? "found" : "not found") << "in" << timer.elapsed() << "ms";
            if (!focused)
                return nullptr;
            AtspiText* text = atspi_accessible_get_text_iface(focused);
            return std::make_shared<AtspiElement>(focused, text, m_worker);
        },
        nullptr);
}

std::optional<TextRange> AtspiQueries::selectedTextRange(const AccessibleElementRef& ref)
{
    return onWorker<std::optional<TextRange>>(
        [ref]() -> std::optional<TextRange> {
            AtspiElement* element = asElement(ref);
            if (!element)
                return std::nullopt;
            Error error;
            const int selections = atspi_text_get_n_selections(element->text, &error);
            if (selections > 0) {
                Error selectionError;
                AtspiRange* range = atspi_text_get_selection(element->text, 0, &selectionError);
                if (range) {
                    const int start = std::min(range->start_offset, range->end_offset);
                    const int end = std::max(range->start_offset, range->end_offset);
                    g_free(range);
                    if (end > start)
                        return rangeInText(*element, start, end);
                }
            }
            Error caretError;
            const int caret = atspi_text_get_caret_offset(element->text, &caretError);
            if (caretError || caret < 0)
                return std::nullopt;
            return rangeInText(*element, caret, caret);
        },
        std::nullopt);
}

std::optional<QRectF> AtspiQueries::boundsForRange(const AccessibleElementRef& ref, TextRange range)
{
    return onWorker<std::optional<QRectF>>(
        [ref, range]() -> std::optional<QRectF> {
            AtspiElement* element = asElement(ref);
            const QString* content = element ? contentOf(*element) : nullptr;
            if (!content || range.location < 0 || range.length < 0 || range.location + range.length > content->size())
                return std::nullopt;
            const int start = TextOffsets::toCodePoints(*content, range.location);
            if (range.length == 0) {
                // The caret: the left edge of the character after it, or the right edge of the one before it.
                if (const auto after = characterExtents(element->text, start); after && start < content->size())
                    return QRectF(after->x(), after->y(), 0, after->height());
                if (start > 0) {
                    if (const auto before = characterExtents(element->text, start - 1))
                        return QRectF(before->right(), before->y(), 0, before->height());
                }
                auto at = characterExtents(element->text, start);
                if (at)
                    at->setWidth(0);
                return at;
            }
            const int end = TextOffsets::toCodePoints(*content, range.location + range.length);
            Error error;
            auto rect =
                rectOf(atspi_text_get_range_extents(element->text, start, end, ATSPI_COORD_TYPE_SCREEN, &error));
            return error ? std::nullopt : rect;
        },
        std::nullopt);
}

std::optional<QString> AtspiQueries::stringForRange(const AccessibleElementRef& ref, TextRange range)
{
    return onWorker<std::optional<QString>>(
        [ref, range]() -> std::optional<QString> {
            AtspiElement* element = asElement(ref);
            const QString* content = element ? contentOf(*element) : nullptr;
            if (!content || range.location < 0 || range.length < 0 || range.location + range.length > content->size())
                return std::nullopt;
            return content->mid(range.location, range.length);
        },
        std::nullopt);
}

std::optional<TextRange> AtspiQueries::lineRangeForIndex(const AccessibleElementRef& ref, int index)
{
    return onWorker<std::optional<TextRange>>(
        [ref, index]() -> std::optional<TextRange> {
            AtspiElement* element = asElement(ref);
            const QString* content = element ? contentOf(*element) : nullptr;
            if (!content || index < 0 || index > content->size())
                return std::nullopt;
            Error error;
            AtspiTextRange* line = atspi_text_get_string_at_offset(
                element->text, TextOffsets::toCodePoints(*content, index), ATSPI_TEXT_GRANULARITY_LINE, &error);
            if (error || !line)
                return std::nullopt;
            const auto start = TextOffsets::toUtf16(*content, line->start_offset);
            const auto end = TextOffsets::toUtf16(*content, line->end_offset);
            g_free(line->content);
            g_free(line);
            if (!start || !end || *end < *start)
                return std::nullopt;
            return TextRange {*start, *end - *start};
        },
        std::nullopt);
}

std::optional<FontAttributes> AtspiQueries::fontAtIndex(const AccessibleElementRef& ref, int index)
{
    return onWorker<std::optional<FontAttributes>>(
        [ref, index]() -> std::optional<FontAttributes> {
            AtspiElement* element = asElement(ref);
            const QString* content = element ? contentOf(*element) : nullptr;
            if (!content || index < 0 || index >= content->size())
                return std::nullopt;
            Error error;
            gint start = 0, end = 0;
            GHashTable* attributes = atspi_text_get_attribute_run(
                element->text, TextOffsets::toCodePoints(*content, index), TRUE, &start, &end, &error);
            if (error || !attributes)
                return std::nullopt;
            FontAttributes font;
            bool ok = false;
            if (const auto* size = static_cast<const char*>(g_hash_table_lookup(attributes, "size"))) {
                const double points = QByteArray(size).toDouble(&ok);
                if (ok)
                    font.size = points;
            }
            if (const auto* family = static_cast<const char*>(g_hash_table_lookup(attributes, "family-name")))
                font.name = QString::fromUtf8(family);
            g_hash_table_unref(attributes);
            return font;
        },
        std::nullopt);
}

std::optional<QRectF> AtspiQueries::windowBounds(const AccessibleElementRef& ref)
{
    return onWorker<std::optional<QRectF>>(
        [ref]() -> std::optional<QRectF> {
            auto* element = dynamic_cast<AtspiElement*>(ref.get());
            if (!element || !element->accessible)
                return std::nullopt;
            AtspiAccessible* window = topLevelOf(element->accessible);
            if (!window)
                return std::nullopt;
            std::optional<QRectF> bounds;
            if (AtspiComponent* component = atspi_accessible_get_component_iface(window)) {
                Error error;
                bounds = rectOf(atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error));
                if (error || (bounds && bounds->isEmpty()))
                    bounds.reset();
                g_object_unref(component);
            }
            g_object_unref(window);
            return bounds;
        },
        std::nullopt);
}

} // namespace zv
