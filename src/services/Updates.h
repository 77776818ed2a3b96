#pragma once

#include "ServiceEnvironment.h"
#include "UpdateAlerts.h"
#include "UpdateManifest.h"
#include "core/Clock.h"
#include "core/Date.h"
#include "core/Scheduler.h"
#include "platform/HttpTransport.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zv {

class Defaults;

// The update check: fetches the manifest once a day (and when the user asks), keeps a newer one as `available`,
// and announces it under the announcement rules. It installs nothing itself: the alert's "Update" hands the
// manifest to the installer.
class Updates : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        HttpTransport& transport;
        // Waits of the loop: a clock that keeps counting while the computer sleeps.
        Scheduler& scheduler;
        // Wall time, for the day between checks and the hours between critical alerts.
        Clock& clock;
        Defaults& defaults;
        UpdateAlerts& alerts;
    };

    struct Ports
    {
        // The installer (SelfUpdate::start). Optional: empty, the alert's "Update" only closes the alert.
        std::function<void(const UpdateManifest&)> install;
        // How this build takes an update (SelfUpdate::route); in place when not given.
        std::function<UpdateRoute()> route;
        // Tells of an update that the automatic check found on the desktop, where the user may be busy elsewhere,
        // instead of in the alert (a click there opens the alert); `told` learns whether the desktop showed it, and
        // the alert shows when it did not. A critical update still gets the alert. Empty: the alert.
        std::function<void(const UpdateAlert& alert, std::function<void(bool shown)> told)> notify = {};
    };

    Updates(Deps deps, Ports ports, ServiceEnvironment environment, QObject* parent = nullptr);
    ~Updates() override;

    static constexpr double firstTickDelay = 60;
    static constexpr double tickInterval = 3600;
    static constexpr double checkInterval = 86'340; // one day less a minute
    static constexpr double criticalRepeat = 14'400; // four hours
    static constexpr double fetchTimeout = 20;
    static constexpr qint64 maxManifestBytes = 64 * 1024;

    const std::optional<UpdateManifest>& available() const { return m_available; }
    bool isChecking() const { return m_isChecking; }
    std::optional<Date> lastChecked() const { return m_lastChecked; }

    // settings::checkForUpdates: true unless a Boolean false is stored. Every assignment notifies.
    bool checkAutomatically() const;
    void setCheckAutomatically(bool on);
    // The settings sync applied values from its file: views read the stored value again.
    void reloadCheckAutomatically() { Q_EMIT checkAutomaticallyChanged(); }

    // Starts (or restarts) the loop: the first tick 60 s from now, then one an hour after each tick ended.
    void start();
    // One check; `done` runs when it is over, including every alert it opened. Dropped while one runs.
    void check(bool userInitiated, std::function<void()> done = {});
    // One step of the loop.
    void tick(std::function<void()> done = {});

    UpdateRoute route() const { return m_ports.route ? m_ports.route() : UpdateRoute::InPlace; }

    QUrl manifestUrl() const;
    void fetchManifest(std::function<void(std::optional<UpdateManifest>)> done);

    // The three alerts; `done` runs when the alert was closed and its answer acted on.
    void showUpdateAlert(const UpdateManifest& manifest, std::function<void()> done = {});
    void showUpToDateAlert(std::function<void()> done = {});
    void showCheckFailedAlert(std::function<void()> done = {});

Q_SIGNALS:
    void availableChanged();
    void isCheckingChanged();
    void lastCheckedChanged();
    void checkAutomaticallyChanged();

private:
    void runLoopTick();
    void setAvailable(std::optional<UpdateManifest> manifest);
    void announceOnDesktop(const UpdateManifest& manifest, std::function<void()> done);
    void setIsChecking(bool checking);
    void setLastChecked(std::optional<Date> date);
    void checkFetched(bool userInitiated, std::optional<UpdateManifest> manifest, std::function<void()> finish);
    void announceFound(bool userInitiated, bool checkedBefore, const UpdateManifest& manifest,
                       std::function<void()> finish);
    void announce(const UpdateManifest& manifest, std::function<void()> done);
    void actOnUpdateAlert(UpdateAlert::Button answer, const UpdateManifest& manifest, const QString& site);

    Deps m_deps;
    Ports m_ports;
    ServiceEnvironment m_env;
    std::optional<UpdateManifest> m_available;
    bool m_isChecking = false;
    std::optional<Date> m_lastChecked;
    bool m_checkedSinceLaunch = false;
    Scheduler::TimerId m_loopTimer = 0;
    HttpTransport::RequestId m_fetch = 0;
};

} // namespace zv
