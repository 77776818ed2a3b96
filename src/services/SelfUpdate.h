#pragma once

#include "InstallLocation.h"
#include "SelfUpdatePanel.h"
#include "SelfUpdateProgress.h"
#include "ServiceEnvironment.h"
#include "UpdateAlert.h"
#include "UpdateAlerts.h"
#include "UpdateFeed.h"
#include "UpdateManifest.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "platform/HttpTransport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// Installs a newer build in place. It installs only what the signed feed describes: the feed's Ed25519
// signature must verify under a built-in key, it must not have expired, the build must be the announced one,
// newer and for this build's target, and the download must have exactly the signed length and SHA-256 before the
// installed program is touched, which then happens by one atomic rename. The old program is kept until the new
// one reports that it runs. Any failure leaves the installed program as it was, removes what was staged, and
// offers the manual download instead.
class SelfUpdate : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        HttpTransport& transport;
        // The download's overall time limit: a clock that keeps counting while the computer sleeps.
        Scheduler& scheduler;
        // Wall time, against the signed feed's expiry.
        Clock& clock;
        UpdateAlerts& alerts;
        SelfUpdatePanel& panel;
    };

    // All optional: without them the new program is not started and this one stays.
    struct Ports
    {
        // Starts a program by its absolute path with an argument list (no shell); its process id, nothing when it
        // did not start.
        std::function<std::optional<qint64>(const QString& program, const QStringList& arguments)> launch;
        // Ends a started program that never reported that it runs.
        std::function<void(qint64 pid)> stop;
        // Ends this instance once the new one runs.
        std::function<void()> quit;
    };

    struct Config
    {
        QString programPath;
        QList<QByteArray> publicKeys = UpdateFeed::builtInKeys();
        QStringList relaunchArguments;
        // The system this build was made for; only a build for the same target is installed.
        QString target = UpdateFeed::builtInTarget();
    };

    SelfUpdate(Deps deps, Ports ports, Config config, ServiceEnvironment environment, QObject* parent = nullptr);
    ~SelfUpdate() override;

    static constexpr double feedTimeout = 20;
    // Each wait for the download's next bytes, and the whole download: a server that lets a byte through now and
    // then cannot hold the update open for ever.
    static constexpr double downloadTimeout = 60;
    static constexpr double downloadLimit = 1800;
    static constexpr qint64 maxFeedBytes = 64 * 1024;
    // How long the new program has to report that it runs before the old one is put back.
    static constexpr double readyTimeout = 30;

    SelfUpdateProgress& progress() { return m_progress; }
    std::optional<QUrl> fallback() const { return m_fallback; }
    bool isPanelOpen() const { return m_panelOpen; }
    // Whether the check or download under way can still be stopped (not once the program is being replaced).
    bool canCancel() const { return bool(m_cancellation); }
    // How this build takes a newer version: in place only with a built-in key and where the user may replace the
    // program; else by hand from the site, or with the system's packages where the user may not.
    UpdateRoute route() const;
    QUrl feedUrl() const;
    QUrl signatureUrl() const;

    void start(const UpdateManifest& manifest);
    // The panel's Cancel: closes it and stops the check or download; no alert follows.
    void cancel();
    // The panel's Restart: starts the new program, which must report that it runs (newProgramReady) within
    // readyTimeout; only then does this instance quit. Otherwise the old program is put back and this one stays.
    void restart();
    void newProgramReady();

private:
    struct Download;

    void show(SelfUpdateProgress::Phase phase);
    void fail();
    void dismiss();
    void fetchFeed();
    void feedArrived(const QByteArray& feedBytes, const QByteArray& signatureText);
    void download(const UpdateFeed& feed);
    void chunkArrived(const QByteArray& chunk);
    void downloadEnded(const HttpReply& reply);
    void install();
    void relaunch();
    void newProgramFailed();
    void stopTransfers();

    Deps m_deps;
    Ports m_ports;
    Config m_config;
    ServiceEnvironment m_env;
    InstallLocation m_location;
    SelfUpdateProgress m_progress;
    bool m_panelOpen = false;
    std::optional<QUrl> m_fallback;
    qint64 m_announcedBuild = 0;
    std::function<void()> m_cancellation;
    std::function<void()> m_retryQuitting;
    quint64 m_expectedLength = 0;
    quint64 m_receivedLength = 0;
    HttpTransport::RequestId m_request = 0;
    Scheduler::TimerId m_downloadDeadline = 0;
    Scheduler::TimerId m_readyDeadline = 0;
    qint64 m_launched = 0;
    std::unique_ptr<Download> m_download;
};

} // namespace zv
