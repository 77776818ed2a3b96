#include "Services.h"

#include "AppInfo.h"
#include "SingleInstance.h"
#include "WebPage.h"

#include "platform/Pasteboard.h"
#include "services/InstallCount.h"
#include "services/InstallCountSettingsSection.h"
#include "services/InstallLocation.h"
#include "services/Review.h"
#include "services/ReviewSettingsSection.h"
#include "services/ReviewWindow.h"
#include "services/SelfUpdateWindow.h"
#include "services/UpdateAlertDialogs.h"
#include "services/UpdateSettingsSection.h"
#include "services/Updates.h"
#include "uikit/UXKit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zv {

namespace {

const QString replacingOption = QStringLiteral("--replacing");

// Whether process `pid` still exists; a process of another user counts as existing.
bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Waits on a pidfd where the kernel has them (no chance of mistaking a new process with a reused id for the old
// one), else polls.
bool waitForExit(qint64 pid, double timeout)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd >= 0) {
        pollfd p {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(timeout * 1000));
        ::close(fd);
        return ready > 0;
    }
    if (errno == ESRCH)
        return true;
    QElapsedTimer elapsed;
    elapsed.start();
    while (processExists(pid)) {
        if (elapsed.elapsed() > qint64(timeout * 1000))
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

// The desktop windows that createForDesktop builds and the services hold for their whole life.
struct Services::Desktop
{
    UpdateAlertDialogs alerts;
    SelfUpdateWindow panel;
};

Services::Services(Deps deps, Ports ports, ServiceEnvironment environment, SelfUpdate::Config config, bool mayCount,
                   QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_ports(std::move(ports))
    , m_env(std::move(environment))
    , m_programPath(config.programPath)
{
    m_selfUpdate = std::make_unique<SelfUpdate>(
        SelfUpdate::Deps {m_deps.transport, m_deps.continuous, m_deps.clock, m_deps.alerts, m_deps.panel},
        SelfUpdate::Ports {m_ports.launch, m_ports.stop, m_ports.quit}, std::move(config), m_env);
    m_updates = std::make_unique<Updates>(
        Updates::Deps {m_deps.transport, m_deps.continuous, m_deps.clock, m_deps.defaults, m_deps.alerts},
        Updates::Ports {[this](const UpdateManifest& manifest) { m_selfUpdate->start(manifest); },
                        [this] { return m_selfUpdate->route(); },
                        [this](const UpdateAlert& alert, std::function<void(bool)> told) {
                            if (m_notifyUpdate)
                                m_notifyUpdate(alert, std::move(told));
                            else
                                told(false);
                        }},
        m_env);
    const InstallCount::Deps countDeps {m_deps.transport, m_deps.continuous, m_deps.clock, m_deps.defaults,
                                        m_deps.machineId};
    m_installCount = std::make_unique<InstallCount>(countDeps, m_env, mayCount);
    m_review = std::make_unique<Review>(countDeps, m_env);
    m_reviewWindow = std::make_unique<ReviewWindow>(*m_review, m_env);
}

Services::~Services() = default;

ServiceEnvironment Services::desktopEnvironment()
{
    ServiceEnvironment e;
    e.siteRoot = siteRoot();
    e.appBuildNumber = [] { return appBuildNumber(); };
    e.appShortVersion = [] { return appShortVersion(); };
    e.preferredLanguage = []() -> std::optional<QString> {
        const QString language = UXKit::preferredLanguage();
        return language.isEmpty() ? std::nullopt : std::optional(language);
    };
    e.supportPage = [] { return webPageUrl(WebPage::Support); };
    e.openUrl = [](const QUrl& url) { UXKit::openUrl(url); };
    return e;
}

std::unique_ptr<Services> Services::createForDesktop(const PlatformServices& platform, Defaults& defaults,
                                                     Scheduler& scheduler, Clock& clock, bool insideTest)
{
    auto desktop = std::make_unique<Desktop>();
    const Deps deps {platform.transport, platform.continuous, scheduler,         clock, defaults, platform.pasteboard,
                     desktop->alerts,    desktop->panel,      platform.machineId};
    Ports ports;
    ports.launch = [](const QString& program, const QStringList& arguments) -> std::optional<qint64> {
        qint64 pid = 0;
        if (!QProcess::startDetached(program, arguments, {}, &pid))
            return std::nullopt;
        return pid;
    };
    ports.stop = [](qint64 pid) { ::kill(pid_t(pid), SIGKILL); };
    ports.quit = [] { QCoreApplication::quit(); };
    SelfUpdate::Config config;
    config.programPath = QCoreApplication::applicationFilePath();
    config.relaunchArguments = relaunchArguments(QCoreApplication::applicationPid());
    auto services =
        std::make_unique<Services>(deps, std::move(ports), desktopEnvironment(), std::move(config), !insideTest);
    desktop->panel.attach(&services->selfUpdate());
    services->m_desktop = std::move(desktop);
    return services;
}

QStringList Services::relaunchArguments(qint64 replacedPid)
{
    return {replacingOption, QString::number(replacedPid)};
}

std::optional<qint64> Services::replacedInstance(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(replacingOption);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    bool ok = false;
    const qint64 pid = arguments[at + 1].toLongLong(&ok);
    if (!ok || pid <= 1)
        return std::nullopt;
    return pid;
}

bool Services::awaitReplacedInstance(const QStringList& arguments, double timeout)
{
    const auto pid = replacedInstance(arguments);
    return !pid || waitForExit(*pid, timeout);
}

void Services::takeOver(SingleInstance& instance, const QStringList& arguments)
{
    if (replacedInstance(arguments))
        instance.reportReady();
    awaitReplacedInstance(arguments);
}

void Services::start()
{
    startUpdates();
    startInstallCount();
}

void Services::startUpdates()
{
    InstallLocation(m_programPath).removeLeftovers();
    m_updates->start();
}

void Services::startInstallCount()
{
    m_installCount->start();
}

void Services::showAvailableUpdate()
{
    if (m_updates->available())
        m_updates->showUpdateAlert(*m_updates->available());
}

bool Services::canCheckForUpdates() const
{
    return !m_updates->isChecking();
}

void Services::checkForUpdates()
{
    m_updates->check(true);
}

void Services::openReviewWindow()
{
    m_reviewWindow->show();
}

void Services::openIdeasPage()
{
    m_installCount->openIdeasPage();
}

UpdateSettingsSection* Services::makeUpdateSection(QWidget* parent)
{
    return new UpdateSettingsSection(
        *m_updates, m_env, [this](const UpdateManifest& manifest) { m_selfUpdate->start(manifest); }, parent);
}

InstallCountSettingsSection* Services::makeInstallCountSection(QWidget* parent)
{
    Pasteboard& pasteboard = m_deps.pasteboard;
    auto copy = [&pasteboard](const QString& text) {
        pasteboard.clear();
        pasteboard.write({PasteboardItem {{pasteboard_type::PlainText, text.toUtf8()}}});
    };
    return new InstallCountSettingsSection({*m_installCount, m_deps.scheduler}, {copy}, m_env, parent);
}

ReviewSettingsSection* Services::makeReviewSection(QWidget* parent)
{
    return new ReviewSettingsSection(
        *m_review, m_env, [this] { openReviewWindow(); }, parent);
}

} // namespace zv
