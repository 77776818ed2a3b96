#include "UpdateSettingsSection.h"

#include "ServiceViews.h"
#include "Updates.h"

#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXLabel.h"
#include "uikit/UXToggleRow.h"
#include "uikit/UXTrailingRow.h"

#include <QDateTime>
#include <QLayout>
#include <QProgressBar>

namespace zv {

namespace { } // namespace

UpdateSettingsSection::UpdateSettingsSection(Updates& updates, ServiceEnvironment environment,
                                             std::function<void(const UpdateManifest&)> install, QWidget* parent)
    : UXGroup(ServiceViews::tr("Updates", "Settings › General: section header"), parent)
    , m_updates(updates)
    , m_env(std::move(environment))
    , m_install(std::move(install))
    , m_toggle(new UXToggleRow(ServiceViews::tr("Check for updates automatically")))
{
    setObjectName(QStringLiteral("updateSettings"));
    m_toggle->setObjectName(QStringLiteral("checkAutomatically"));
    m_toggle->bind(&m_updates, &Updates::checkAutomatically, &Updates::checkAutomaticallyChanged,
                   &Updates::setCheckAutomatically);
    add(m_toggle);

    auto* content = new UXTrailingRow(10);
    content->setObjectName(QStringLiteral("updateStatusRow"));
    m_status = new UXLabel({}, 13);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    content->addContent(m_status);
    m_indicator = ServiceViews::busyIndicator();
    content->addControl(m_indicator);
    m_updateNow =
        new UXButton(ServiceViews::tr("Update Now", "Settings › General › Updates: installs the new version"));
    m_updateNow->setObjectName(QStringLiteral("updateNow"));
    m_updateNow->setFont(UXFont::system(13, QFont::Medium));
    connect(m_updateNow, &QAbstractButton::clicked, this, &UpdateSettingsSection::takeUpdate);
    content->addControl(m_updateNow);
    m_checkNow = new UXButton(ServiceViews::tr("Check Now"));
    m_checkNow->setObjectName(QStringLiteral("checkNow"));
    m_checkNow->setFont(UXFont::system(13, QFont::Medium));
    connect(m_checkNow, &QAbstractButton::clicked, this, [this] { m_updates.check(true); });
    content->addControl(m_checkNow);
    auto* freeRow = add(new UXFreeRow(content));
    freeRow->layout()->setAlignment(content, Qt::AlignVCenter);
    content->setSpanning();

    //: Settings › General › Updates, under the switch; the value is the vendor's host name
    addFooterText(ServiceViews::tr("Lumeno Zivadari asks %1 once a day whether there is a new version. The request "
                                   "contains nothing about you or this computer.")
                      .arg(m_env.siteHost()));

    connect(&m_updates, &Updates::availableChanged, this, &UpdateSettingsSection::showStatus);
    connect(&m_updates, &Updates::isCheckingChanged, this, &UpdateSettingsSection::showStatus);
    connect(&m_updates, &Updates::lastCheckedChanged, this, &UpdateSettingsSection::showStatus);
    showStatus();
}

void UpdateSettingsSection::takeUpdate()
{
    const auto& available = m_updates.available();
    if (!available)
        return;
    if (m_updates.route() == UpdateRoute::InPlace) {
        if (m_install)
            m_install(*available);
    } else if (const auto page = available->manualDownload(m_env.siteHost())) {
        m_env.open(*page);
    }
}

QString UpdateSettingsSection::statusText(const QString& shortVersion, std::optional<Date> lastChecked,
                                          const QLocale& locale)
{
    if (!lastChecked) {
        return ServiceViews::tr("Zivadari %1",
                                "Settings › General › Updates: the running version, before any check. "
                                "The app's name without Lumeno. Do not translate the app's name.")
            .arg(shortVersion);
    }
    const QTime time = QDateTime::fromMSecsSinceEpoch(qint64(lastChecked->seconds * 1000)).toLocalTime().time();
    //: Settings › General › Updates after a check; the values are the running version and the time of the check
    return ServiceViews::tr("Lumeno Zivadari %1 is up to date. Checked %2.")
        .arg(shortVersion, locale.toString(time, QLocale::ShortFormat));
}

void UpdateSettingsSection::showStatus()
{
    const auto& available = m_updates.available();
    if (available) {
        m_status->setText(ServiceViews::tr("Zivadari %1 is available",
                                           "Settings › General › Updates, and the title of the update alert. The "
                                           "app's name without Lumeno. Do not translate the app's name.")
                              .arg(available->version));
        m_status->setColorRole(&UXColors::text);
    } else {
        m_status->setText(statusText(m_env.shortVersion(), m_updates.lastChecked()));
        m_status->setColorRole(&UXColors::secondaryText);
    }
    // Only a build that can install the update itself offers to; one without keys offers the download page, and
    // where the system's packages bring updates there is nothing to press.
    const UpdateRoute route = m_updates.route();
    m_updateNow->setText(
        route == UpdateRoute::ManualDownload
            ? ServiceViews::tr("Download…", "Settings › General › Updates: opens the download page")
            : ServiceViews::tr("Update Now", "Settings › General › Updates: installs the new version"));
    m_updateNow->setVisible(available.has_value() && route != UpdateRoute::SystemPackages);
    m_checkNow->setVisible(!available);
    m_indicator->setVisible(!available && m_updates.isChecking());
    m_checkNow->setEnabled(!m_updates.isChecking());
}

} // namespace zv
