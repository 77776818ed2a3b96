#include "ForeignToplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <cstring>

namespace zv {

// The connection, its objects and the protocol's callbacks, which reach the owner's list through `owner`.
struct ForeignToplevels::Connection
{
    ForeignToplevels* owner = nullptr;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    QSocketNotifier* notifier = nullptr;

    ~Connection()
    {
        delete notifier;
        if (manager)
            zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    static ToplevelList::Id idOf(zwlr_foreign_toplevel_handle_v1* handle) { return ToplevelList::Id(handle); }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<Connection*>(data);
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0 || self->manager)
            return;
        self->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
        zwlr_foreign_toplevel_manager_v1_add_listener(self->manager, &managerListener, self);
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* self = static_cast<Connection*>(data);
        self->owner->m_list.add(idOf(handle));
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, self);
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*)
    {
        // The compositor destroys the manager with this event.
        static_cast<Connection*>(data)->manager = nullptr;
    }

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) { }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId)
    {
        static_cast<Connection*>(data)->owner->m_list.setAppId(idOf(handle), QString::fromUtf8(appId));
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states)
    {
        bool activated = false;
        const auto* begin = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            activated = activated || begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        static_cast<Connection*>(data)->owner->m_list.setActivated(idOf(handle), activated);
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*)
    {
        static_cast<Connection*>(data)->owner->toplevelDone();
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* self = static_cast<Connection*>(data);
        self->owner->m_list.remove(idOf(handle));
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        self->owner->toplevelDone();
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) { }

    static constexpr wl_registry_listener registryListener {global, globalRemove};
    static constexpr zwlr_foreign_toplevel_manager_v1_listener managerListener {toplevel, finished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handleListener {title, appId, outputEnter, outputLeave,
                                                                              state, done,  closed,      parent};
};

ForeignToplevels::ForeignToplevels(QObject* parent)
    : QObject(parent)
    , m_connection(std::make_unique<Connection>())
{
    Connection& c = *m_connection;
    c.owner = this;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    c.display = wl_display_connect(nullptr);
    if (!c.display)
        return;
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &Connection::registryListener, &c);
    // The first round trip brings the globals, the second the toplevels that exist already.
    wl_display_roundtrip(c.display);
    if (!c.manager)
        return;
    wl_display_roundtrip(c.display);
    m_lastActive = m_list.activeAppId();
    c.notifier = new QSocketNotifier(wl_display_get_fd(c.display), QSocketNotifier::Read);
    connect(c.notifier, &QSocketNotifier::activated, this, &ForeignToplevels::readEvents);
}

ForeignToplevels::~ForeignToplevels() = default;

bool ForeignToplevels::isAvailable() const
{
    return m_connection->manager != nullptr;
}

void ForeignToplevels::readEvents()
{
    Connection& c = *m_connection;
    // The compositor went away: nothing more will come.
    if (wl_display_dispatch(c.display) < 0) {
        c.notifier->setEnabled(false);
        return;
    }
    wl_display_flush(c.display);
}

void ForeignToplevels::toplevelDone()
{
    std::optional<QString> active = m_list.activeAppId();
    if (active == m_lastActive)
        return;
    m_lastActive = std::move(active);
    Q_EMIT activeChanged();
}

} // namespace zv
