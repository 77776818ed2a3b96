#pragma once

#include "platform/PlatformServices.h"
#include "services/SelfUpdate.h"
#include "services/ServiceEnvironment.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class Defaults;
class HttpTransport;
class InstallCount;
class InstallCountSettingsSection;
class MachineId;
class Pasteboard;
class Review;
class ReviewSettingsSection;
class ReviewWindow;
class Scheduler;
class SelfUpdatePanel;
class SingleInstance;
class UpdateAlerts;
class UpdateSettingsSection;
class Updates;

// The exchanges with the vendor's site, wired for the application: the update check and its installer, the
// installation count and the review, with their alerts, panel, window and settings sections. The menus call the
// commands below; the settings window places the sections.
class Services : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        HttpTransport& transport;
        // The loops' waits: a clock that keeps counting while the computer sleeps.
        Scheduler& continuous;
        // Short view timers ("Copied").
        Scheduler& scheduler;
        Clock& clock;
        Defaults& defaults;
        Pasteboard& pasteboard;
        UpdateAlerts& alerts;
        SelfUpdatePanel& panel;
        // None: the installation number is a stored random one.
        const MachineId* machineId = nullptr;
    };

    // All optional.
    struct Ports
    {
        // Starts a program (absolute path, argument list, no shell) and gives its process id; SelfUpdate's
        // relaunch. Empty: the relaunch fails as a program that cannot start.
        std::function<std::optional<qint64>(const QString&, const QStringList&)> launch;
        // Ends a relaunched program that never reported that it runs.
        std::function<void(qint64)> stop;
        // Empty: the update installs but the running copy stays.
        std::function<void()> quit;
    };

    // `mayCount` false (inside a test): the installation count never sends.
    Services(Deps deps, Ports ports, ServiceEnvironment environment, SelfUpdate::Config config, bool mayCount = true,
             QObject* parent = nullptr);
    ~Services() override;

    // The desktop's own: HTTP, the boot-time clock and the machine id of `platform`, the alerts as dialogs and the
    // progress panel as a window; the vendor's site and the application's information of this build.
    static std::unique_ptr<Services> createForDesktop(const PlatformServices& platform, Defaults& defaults,
                                                      Scheduler& scheduler, Clock& clock, bool insideTest);
    static ServiceEnvironment desktopEnvironment();

    // The relaunch after an update: the new program is told which instance it replaces, reports to it that it runs
    // (SingleInstance::reportReady), and waits until that one has ended before it claims the single-instance
    // socket and the keyboard.
    static QStringList relaunchArguments(qint64 replacedPid);
    static std::optional<qint64> replacedInstance(const QStringList& arguments);
    // Waits (up to `timeout` seconds) for the instance named by `arguments` to end; true at once when there is
    // none. Runs before the event loop.
    static bool awaitReplacedInstance(const QStringList& arguments, double timeout = 10);
    // The start of a program that an update launched, before it claims `instance`: the toolkit is up, so this build
    // runs here; the instance it replaces is told, and ends first, so that only one copy ever holds the keyboard.
    static void takeOver(SingleInstance& instance, const QStringList& arguments);

    // At launch: removes what an update left (the replaced program, staging folders), then starts the update
    // loop and the installation count.
    void start();
    // The two halves of `start`, for the start-up order: what an update left behind and the update loop; the count.
    void startUpdates();
    void startInstallCount();

    Updates& updates() { return *m_updates; }
    SelfUpdate& selfUpdate() { return *m_selfUpdate; }
    Review& review() { return *m_review; }
    ReviewWindow& reviewWindow() { return *m_reviewWindow; }
    const ServiceEnvironment& environment() const { return m_env; }

    // Where the automatic update check tells of a new version on the desktop instead of in the alert (see
    // Updates::Ports::notify); unset: in the alert.
    void setUpdateNotifier(std::function<void(const UpdateAlert&, std::function<void(bool shown)>)> notify)
    {
        m_notifyUpdate = std::move(notify);
    }

    // The menu commands; the menus spell their own titles from the update's and the review's state, read each
    // time a menu opens.
    void showAvailableUpdate();
    bool canCheckForUpdates() const;
    void checkForUpdates();
    void openReviewWindow();
    void openIdeasPage();

    // The three groups of the General settings page.
    UpdateSettingsSection* makeUpdateSection(QWidget* parent = nullptr);
    InstallCountSettingsSection* makeInstallCountSection(QWidget* parent = nullptr);
    ReviewSettingsSection* makeReviewSection(QWidget* parent = nullptr);

private:
    struct Desktop;

    Deps m_deps;
    Ports m_ports;
    ServiceEnvironment m_env;
    QString m_programPath;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<SelfUpdate> m_selfUpdate;
    std::unique_ptr<Updates> m_updates;
    std::unique_ptr<InstallCount> m_installCount;
    std::unique_ptr<Review> m_review;
    std::unique_ptr<ReviewWindow> m_reviewWindow;
    std::function<void(const UpdateAlert&, std::function<void(bool)>)> m_notifyUpdate;
};

} // namespace zv
