#include "SettingsNavigation.h"

namespace zv {

SettingsNavigation::SettingsNavigation(QObject* parent)
    : QObject(parent)
{ }

void SettingsNavigation::setSection(SettingsSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    Q_EMIT sectionChanged();
}

} // namespace zv
