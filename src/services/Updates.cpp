#include "Updates.h"

#include "UpdateAnnouncement.h"
#include "core/Defaults.h"
#include "core/Settings.h"

#include <QPointer>

namespace zv {

namespace {
void call(const std::function<void()>& f)
{
    if (f)
        f();
}
} // namespace

Updates::Updates(Deps deps, Ports ports, ServiceEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_ports(std::move(ports))
    , m_env(std::move(environment))
{ }

Updates::~Updates()
{
    m_deps.scheduler.cancel(m_loopTimer);
    m_deps.transport.cancel(m_fetch);
}

bool Updates::checkAutomatically() const
{
    return settings::checkForUpdates.read(m_deps.defaults);
}

void Updates::setCheckAutomatically(bool on)
{
    settings::checkForUpdates.write(m_deps.defaults, on);
    Q_EMIT checkAutomaticallyChanged();
}

void Updates::start()
{
    m_deps.scheduler.cancel(m_loopTimer);
    m_loopTimer = m_deps.scheduler.after(firstTickDelay, [this] { runLoopTick(); });
}

void Updates::runLoopTick()
{
    m_loopTimer = 0;
    QPointer<Updates> self(this);
    tick([self] {
        // The next wait starts when the tick has ended, alerts included.
        if (self)
            self->m_loopTimer = self->m_deps.scheduler.after(tickInterval, [self] {
                if (self)
                    self->runLoopTick();
            });
    });
}

void Updates::tick(std::function<void()> done)
{
    if (!checkAutomatically()) {
        call(done);
        return;
    }
    const Date now = m_deps.clock.now();
    if (!m_lastChecked || now.seconds - m_lastChecked->seconds >= checkInterval) {
        check(false, std::move(done));
        return;
    }
    if (m_available && m_available->critical) {
        UpdateAnnouncement a = UpdateAnnouncement::load(m_deps.defaults);
        const auto& alert = a.criticalAlert;
        if (!alert || alert->build != m_available->build || now.seconds - alert->date.seconds >= criticalRepeat) {
            a.announcedBuild = m_available->build;
            a.criticalAlert = UpdateAnnouncement::CriticalAlert {m_available->build, now};
            a.save(m_deps.defaults);
            showUpdateAlert(*m_available, std::move(done));
            return;
        }
    }
    call(done);
}

void Updates::check(bool userInitiated, std::function<void()> done)
{
    if (m_isChecking) {
        call(done);
        return;
    }
    setIsChecking(true);
    QPointer<Updates> self(this);
    auto finish = [self, done = std::move(done)] {
        if (self)
            self->setIsChecking(false);
        call(done);
    };
    fetchManifest([self, userInitiated, finish](std::optional<UpdateManifest> manifest) {
        if (self)
            self->checkFetched(userInitiated, std::move(manifest), finish);
        else
            finish();
    });
}

void Updates::checkFetched(bool userInitiated, std::optional<UpdateManifest> manifest, std::function<void()> finish)
{
    if (!manifest) {
        if (userInitiated)
            showCheckFailedAlert(std::move(finish));
        else
            finish();
        return;
    }
    setLastChecked(m_deps.clock.now());
    const bool checkedBefore = m_checkedSinceLaunch;
    m_checkedSinceLaunch = true;
    if (!manifest->isNewer(m_env.buildNumber(), m_env.libraryLevel)) {
        setAvailable(std::nullopt);
        if (userInitiated)
            showUpToDateAlert(std::move(finish));
        else
            finish();
        return;
    }
    setAvailable(manifest);
    announceFound(userInitiated, checkedBefore, *manifest, std::move(finish));
}

void Updates::announceFound(bool userInitiated, bool checkedBefore, const UpdateManifest& manifest,
                            std::function<void()> finish)
{
    const UpdateAnnouncement a = UpdateAnnouncement::load(m_deps.defaults);
    bool skip = false;
    if (!userInitiated && manifest.critical) {
        const auto& alert = a.criticalAlert;
        skip = checkedBefore && alert && alert->build == manifest.build &&
            m_deps.clock.now().seconds - alert->date.seconds < criticalRepeat;
    } else if (!userInitiated) {
        skip = a.announcedBuild == manifest.build;
    }
    if (skip)
        finish();
    else if (!userInitiated && !manifest.critical && m_ports.notify)
        announceOnDesktop(manifest, std::move(finish));
    else
        announce(manifest, std::move(finish));
}

void Updates::announceOnDesktop(const UpdateManifest& manifest, std::function<void()> done)
{
    UpdateAnnouncement a = UpdateAnnouncement::load(m_deps.defaults);
    a.announcedBuild = manifest.build;
    a.save(m_deps.defaults);
    QPointer<Updates> self(this);
    m_ports.notify(UpdateAlert::updateAvailable(manifest, m_env.shortVersion(), m_env.siteHost(), route()),
                   [self, manifest, done = std::move(done)](bool shown) {
                       if (shown || !self)
                           call(done);
                       else
                           self->showUpdateAlert(manifest, done);
                   });
}

void Updates::announce(const UpdateManifest& manifest, std::function<void()> done)
{
    UpdateAnnouncement a = UpdateAnnouncement::load(m_deps.defaults);
    a.announcedBuild = manifest.build;
    if (manifest.critical)
        a.criticalAlert = UpdateAnnouncement::CriticalAlert {manifest.build, m_deps.clock.now()};
    a.save(m_deps.defaults);
    showUpdateAlert(manifest, std::move(done));
}

QUrl Updates::manifestUrl() const
{
    return m_env.siteAddress(QStringLiteral("updates/zivadari-linux.json"));
}

void Updates::fetchManifest(std::function<void(std::optional<UpdateManifest>)> done)
{
    HttpRequest request;
    request.url = manifestUrl();
    request.reloadIgnoringCache = true;
    request.timeout = fetchTimeout;
    request.maxBytes = maxManifestBytes;
    request.headers = {{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Lumeno Zivadari")}};
    QPointer<Updates> self(this);
    m_fetch = m_deps.transport.send(std::move(request), [self, done = std::move(done)](HttpReply reply) {
        if (self)
            self->m_fetch = 0;
        if (!reply.arrived() || reply.status != 200)
            done(std::nullopt);
        else
            done(UpdateManifest::decode(reply.body));
    });
}

void Updates::showUpdateAlert(const UpdateManifest& manifest, std::function<void()> done)
{
    QPointer<Updates> self(this);
    const QString site = m_env.siteHost();
    m_deps.alerts.show(UpdateAlert::updateAvailable(manifest, m_env.shortVersion(), site, route()),
                       [self, manifest, site, done = std::move(done)](UpdateAlert::Button answer) {
                           if (self)
                               self->actOnUpdateAlert(answer, manifest, site);
                           call(done);
                       });
}

void Updates::actOnUpdateAlert(UpdateAlert::Button answer, const UpdateManifest& manifest, const QString& site)
{
    std::optional<QUrl> page;
    if (answer == UpdateAlert::Button::Update && m_ports.install)
        m_ports.install(manifest);
    else if (answer == UpdateAlert::Button::Download)
        page = manifest.manualDownload(site);
    else if (answer == UpdateAlert::Button::WhatsNew)
        page = manifest.openableNotes(site);
    if (page)
        m_env.open(*page);
}

void Updates::showUpToDateAlert(std::function<void()> done)
{
    m_deps.alerts.show(UpdateAlert::upToDate(m_env.shortVersion()),
                       [done = std::move(done)](UpdateAlert::Button) { call(done); });
}

void Updates::showCheckFailedAlert(std::function<void()> done)
{
    m_deps.alerts.show(UpdateAlert::checkFailed(m_env.siteHost()),
                       [done = std::move(done)](UpdateAlert::Button) { call(done); });
}

void Updates::setAvailable(std::optional<UpdateManifest> manifest)
{
    if (m_available == manifest)
        return;
    m_available = std::move(manifest);
    Q_EMIT availableChanged();
}

void Updates::setIsChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    Q_EMIT isCheckingChanged();
}

void Updates::setLastChecked(std::optional<Date> date)
{
    if (m_lastChecked == date)
        return;
    m_lastChecked = date;
    Q_EMIT lastCheckedChanged();
}

} // namespace zv
