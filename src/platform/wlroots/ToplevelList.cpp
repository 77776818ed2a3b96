#include "ToplevelList.h"

namespace zv {

void ToplevelList::add(Id toplevel)
{
    m_appIds.insert(toplevel, QString());
}

void ToplevelList::setAppId(Id toplevel, const QString& appId)
{
    if (m_appIds.contains(toplevel))
        m_appIds[toplevel] = appId;
}

// One toplevel is activated at a time; the compositor may tell the new one before the old one has lost it.
void ToplevelList::setActivated(Id toplevel, bool activated)
{
    if (!m_appIds.contains(toplevel))
        return;
    if (activated)
        m_active = toplevel;
    else if (m_active == toplevel)
        m_active.reset();
}

void ToplevelList::remove(Id toplevel)
{
    m_appIds.remove(toplevel);
    if (m_active == toplevel)
        m_active.reset();
}

std::optional<QString> ToplevelList::activeAppId() const
{
    if (!m_active)
        return std::nullopt;
    const QString appId = m_appIds.value(*m_active);
    if (appId.isEmpty())
        return std::nullopt;
    return appId;
}

} // namespace zv
