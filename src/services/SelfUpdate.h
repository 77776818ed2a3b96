#pragma once

#include "InstallLocation.h"
#include "SelfUpdatePanel.h"
#include "SelfUpdateProgress.h"
#include "ServiceEnvironment.h"
#include "UpdateAlerts.h"
#include "UpdateFeed.h"
#include "UpdateManifest.h"
#include "platform/HttpTransport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// Installs a newer build in place. It installs only what the signed feed describes: the feed's Ed25519
// signature must verify under a built-in key, the build must be newer and for this system, and the download
// must have exactly the signed length and SHA-256 before the installed program is touched, which then happens
// by one atomic rename. Any failure leaves the installed program as it was, removes what was staged, and offers
// the manual download instead.
class SelfUpdate : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        HttpTransport& transport;
        UpdateAlerts& alerts;
        SelfUpdatePanel& panel;
    };

    // Both optional: without them the new program is not started and this one stays.
    struct Ports
    {
        // Starts a program by its absolute path with an argument list (no shell); false when it did not start.
        std::function<bool(const QString& program, const QStringList& arguments)> launch;
        // Ends this instance once the new one runs.
        std::function<void()> quit;
    };

    struct Config
    {
        QString programPath;
        QList<QByteArray> publicKeys = UpdateFeed::builtInKeys();
        QStringList relaunchArguments;
    };

    SelfUpdate(Deps deps, Ports ports, Config config, ServiceEnvironment environment, QObject* parent = nullptr);
    ~SelfUpdate() override;

    static constexpr double feedTimeout = 20;
    static constexpr double downloadTimeout = 60;
    static constexpr qint64 maxFeedBytes = 64 * 1024;

    SelfUpdateProgress& progress() { return m_progress; }
    std::optional<QUrl> fallback() const { return m_fallback; }
    bool isPanelOpen() const { return m_panelOpen; }
    QUrl feedUrl() const;
    QUrl signatureUrl() const;

    void start(const UpdateManifest& manifest);
    // The panel's Cancel: closes it and stops the check or download; no alert follows.
    void cancel();
    // The panel's Restart: starts the new program and quits.
    void restart();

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
    void stopTransfers();

    Deps m_deps;
    Ports m_ports;
    Config m_config;
    ServiceEnvironment m_env;
    InstallLocation m_location;
    SelfUpdateProgress m_progress;
    bool m_panelOpen = false;
    std::optional<QUrl> m_fallback;
    std::function<void()> m_cancellation;
    std::function<void()> m_retryQuitting;
    quint64 m_expectedLength = 0;
    quint64 m_receivedLength = 0;
    HttpTransport::RequestId m_request = 0;
    std::unique_ptr<Download> m_download;
};

} // namespace zv
