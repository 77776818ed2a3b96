#pragma once

#include "SettingsSection.h"

#include <QObject>

namespace zv {

// The section the settings window shows. It lives for the whole run and is never stored: closing the window keeps
// it, a new run starts on General.
class SettingsNavigation : public QObject
{
    Q_OBJECT
public:
    explicit SettingsNavigation(QObject* parent = nullptr);

    SettingsSection section() const { return m_section; }
    // Notifies only when the section changes.
    void setSection(SettingsSection section);

Q_SIGNALS:
    void sectionChanged();

private:
    SettingsSection m_section = SettingsSection::General;
};

} // namespace zv
