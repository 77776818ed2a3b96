#pragma once

// The focus changes the accessibility bus announces, as a screen reader hears them.

#include <QString>
#include <QStringList>

#include <atspi/atspi.h>

namespace zv::e2e {

// The names of the elements that the accessibility bus announced as gaining the focus, in order.
class FocusAnnouncements
{
public:
    FocusAnnouncements()
    {
        m_listener = atspi_event_listener_new(
            [](AtspiEvent* event, void* data) {
                if (event->detail1 == 1 && event->source) {
                    gchar* name = atspi_accessible_get_name(event->source, nullptr);
                    static_cast<QStringList*>(data)->append(QString::fromUtf8(name ? name : ""));
                    g_free(name);
                }
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            &m_names, nullptr);
        atspi_event_listener_register(m_listener, "object:state-changed:focused", nullptr);
    }
    ~FocusAnnouncements()
    {
        atspi_event_listener_deregister(m_listener, "object:state-changed:focused", nullptr);
        g_object_unref(m_listener);
    }
    FocusAnnouncements(const FocusAnnouncements&) = delete;
    FocusAnnouncements& operator=(const FocusAnnouncements&) = delete;

    const QStringList& names() const { return m_names; }

private:
    AtspiEventListener* m_listener = nullptr;
    QStringList m_names;
};

} // namespace zv::e2e
