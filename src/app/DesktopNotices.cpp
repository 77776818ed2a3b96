#include "DesktopNotices.h"

namespace zv {

DesktopNotices::DesktopNotices(DesktopNotifications* desktop, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    if (m_desktop)
        connect(m_desktop, &DesktopNotifications::activated, this, &DesktopNotices::activated);
}

void DesktopNotices::tell(Cause cause, const QString& occurrence, const DesktopNotifications::Notice& notice,
                          std::function<void(bool shown)> told, std::function<void()> clicked)
{
    const auto last = m_told.constFind(cause);
    if (last != m_told.cend() && last->occurrence == occurrence)
        return;
    if (!m_desktop) {
        if (told)
            told(false);
        return;
    }
    const quint32 replaces = last != m_told.cend() ? last->id : 0;
    m_told.insert(cause, {occurrence, replaces, std::move(clicked)});
    QPointer<DesktopNotices> self(this);
    m_desktop->show(notice, replaces, [self, cause, occurrence, told = std::move(told)](quint32 id) {
        if (self) {
            auto entry = self->m_told.find(cause);
            // A later occurrence may have been told meanwhile: its id is the one to replace.
            if (entry != self->m_told.end() && entry->occurrence == occurrence)
                entry->id = id;
        }
        if (told)
            told(id != 0);
    });
}

void DesktopNotices::end(Cause cause)
{
    const auto entry = m_told.find(cause);
    if (entry != m_told.end())
        entry->occurrence.clear();
}

void DesktopNotices::activated(quint32 id)
{
    for (const Told& entry : std::as_const(m_told)) {
        if (entry.id == id && entry.clicked) {
            const std::function<void()> clicked = entry.clicked;
            clicked();
            return;
        }
    }
}

} // namespace zv
