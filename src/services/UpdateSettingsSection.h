#pragma once

#include "ServiceEnvironment.h"
#include "UpdateManifest.h"
#include "core/Date.h"

#include "uikit/UXGroup.h"

#include <QLocale>

#include <functional>
#include <optional>

class QProgressBar;

namespace zv {

class UXButton;
class UXLabel;
class UXToggleRow;
class Updates;

// The "Updates" group of the General settings page: the automatic-check switch and a status row that offers
// "Update Now" while a newer version is available ("Download…" in a build that cannot install it itself, nothing
// where the system's packages bring it), else the status with "Check Now" (disabled, with a turning indicator,
// while a check runs).
class UpdateSettingsSection : public UXGroup
{
    Q_OBJECT
public:
    UpdateSettingsSection(Updates& updates, ServiceEnvironment environment,
                          std::function<void(const UpdateManifest&)> install, QWidget* parent = nullptr);

    // "Zivadari <version>" before any successful check, else "Lumeno Zivadari <version> is up to date. Checked
    // <time>." with the time in the locale's short form.
    static QString statusText(const QString& shortVersion, std::optional<Date> lastChecked,
                              const QLocale& locale = QLocale());

private:
    void showStatus();
    void takeUpdate();

    Updates& m_updates;
    ServiceEnvironment m_env;
    std::function<void(const UpdateManifest&)> m_install;
    UXToggleRow* m_toggle;
    UXLabel* m_status = nullptr;
    QProgressBar* m_indicator = nullptr;
    UXButton* m_updateNow = nullptr;
    UXButton* m_checkNow = nullptr;
};

} // namespace zv
