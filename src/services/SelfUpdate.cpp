#include "SelfUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace zv {

// The download in progress: its staging folder, file and running digest, all gone when it ends.
struct SelfUpdate::Download
{
    UpdateFeed feed;
    QString folder;
    QFile file;
    QCryptographicHash hash {QCryptographicHash::Sha256};
    qint64 written = 0;
    bool broken = false;

    ~Download()
    {
        file.close();
        InstallLocation::removeStagingFolder(folder);
    }
};

using Kind = SelfUpdateProgress::Phase::Kind;

SelfUpdate::SelfUpdate(Deps deps, Ports ports, Config config, ServiceEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_ports(std::move(ports))
    , m_config(std::move(config))
    , m_env(std::move(environment))
    , m_location(m_config.programPath)
{ }

SelfUpdate::~SelfUpdate()
{
    stopTransfers();
}

QUrl SelfUpdate::feedUrl() const
{
    return m_env.siteAddress(QStringLiteral("updates/zivadari-linux-feed.json"));
}

QUrl SelfUpdate::signatureUrl() const
{
    return m_env.siteAddress(QStringLiteral("updates/zivadari-linux-feed.json.sig"));
}

UpdateRoute SelfUpdate::route() const
{
    switch (m_location.check()) {
    case InstallLocation::Refusal::None:
        // Without a key nothing could be trusted, and without a target no build is known to run here.
        return m_config.publicKeys.isEmpty() || m_config.target.isEmpty() ? UpdateRoute::ManualDownload
                                                                          : UpdateRoute::InPlace;
    case InstallLocation::Refusal::PackageManaged:
    case InstallLocation::Refusal::NotWritable:
        return UpdateRoute::SystemPackages;
    case InstallLocation::Refusal::Missing:
    case InstallLocation::Refusal::SharedFolder:
        break;
    }
    return UpdateRoute::ManualDownload;
}

void SelfUpdate::start(const UpdateManifest& manifest)
{
    // The manifest is not signed: an address elsewhere than the site gives way to the site itself.
    m_fallback = manifest.manualDownload(m_env.siteHost()).value_or(m_env.siteRoot);
    if (m_panelOpen) {
        m_deps.panel.raise();
        return;
    }
    if (route() != UpdateRoute::InPlace) {
        fail();
        return;
    }
    m_announcedBuild = manifest.build;
    show({Kind::Preparing, std::nullopt});
    m_cancellation = [this] { stopTransfers(); };
    fetchFeed();
}

void SelfUpdate::fetchFeed()
{
    auto get = [](const QUrl& url, qint64 maxBytes) {
        HttpRequest r;
        r.url = url;
        r.reloadIgnoringCache = true;
        r.timeout = feedTimeout;
        r.maxBytes = maxBytes;
        return r;
    };
    QPointer<SelfUpdate> self(this);
    m_request = m_deps.transport.send(get(feedUrl(), maxFeedBytes), [self, get](HttpReply feed) {
        if (!self)
            return;
        self->m_request = 0;
        if (!feed.arrived() || feed.status != 200) {
            self->fail();
            return;
        }
        self->m_request = self->m_deps.transport.send(get(self->signatureUrl(), 1024),
                                                      [self, feedBytes = feed.body](HttpReply signature) {
                                                          if (!self)
                                                              return;
                                                          self->m_request = 0;
                                                          if (!signature.arrived() || signature.status != 200)
                                                              self->fail();
                                                          else
                                                              self->feedArrived(feedBytes, signature.body.trimmed());
                                                      });
    });
}

void SelfUpdate::feedArrived(const QByteArray& feedBytes, const QByteArray& signatureText)
{
    const auto signature = QByteArray::fromBase64Encoding(signatureText, QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || !UpdateFeed::isSigned(feedBytes, signature.decoded, m_config.publicKeys)) {
        fail();
        return;
    }
    const auto feed = UpdateFeed::decode(feedBytes);
    if (!feed || !feed->suits(m_env.buildNumber(), m_announcedBuild, m_deps.clock.now().seconds, m_config.target)) {
        fail();
        return;
    }
    download(*feed);
}

void SelfUpdate::download(const UpdateFeed& feed)
{
    auto d = std::make_unique<Download>();
    d->feed = feed;
    d->folder = m_location.makeStagingFolder();
    d->file.setFileName(QDir(d->folder).filePath(QStringLiteral("program")));
    if (d->folder.isEmpty() || !d->file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail();
        return;
    }
    m_download = std::move(d);
    m_expectedLength = 0;
    m_receivedLength = 0;
    show({Kind::Downloading, std::nullopt});

    HttpRequest r;
    r.url = feed.url;
    r.timeout = downloadTimeout;
    // The download's own limit (downloadLimit) ends it with its own message first.
    r.deadline = downloadLimit + downloadTimeout;
    // Nothing past the signed length is taken.
    r.maxBytes = feed.length;
    r.onChunk = [this](const QByteArray& chunk) { chunkArrived(chunk); };
    QPointer<SelfUpdate> self(this);
    m_request = m_deps.transport.send(std::move(r), [self](HttpReply reply) {
        if (self) {
            self->m_request = 0;
            self->downloadEnded(reply);
        }
    });
    m_downloadDeadline = m_deps.scheduler.after(downloadLimit, [self] {
        if (self) {
            self->m_downloadDeadline = 0;
            self->fail();
        }
    });
}

void SelfUpdate::chunkArrived(const QByteArray& chunk)
{
    Download& d = *m_download;
    if (d.broken)
        return;
    if (d.file.write(chunk) != chunk.size()) {
        d.broken = true;
        return;
    }
    d.hash.addData(chunk);
    d.written += chunk.size();
    // The signed length is the total; the bar shows it from the first bytes on.
    m_expectedLength = quint64(d.feed.length);
    m_receivedLength += quint64(chunk.size());
    const double fraction = std::min(1.0, double(m_receivedLength) / double(m_expectedLength));
    show({Kind::Downloading, fraction});
}

void SelfUpdate::downloadEnded(const HttpReply& reply)
{
    m_deps.scheduler.cancel(m_downloadDeadline);
    m_downloadDeadline = 0;
    Download& d = *m_download;
    const bool complete = reply.arrived() && reply.status == 200 && !d.broken && d.file.flush();
    d.file.close();
    if (!complete || d.written != d.feed.length || d.hash.result() != d.feed.sha256) {
        fail();
        return;
    }
    install();
}

void SelfUpdate::install()
{
    m_cancellation = nullptr;
    show({Kind::Installing, std::nullopt});
    if (!m_location.replace(m_download->file.fileName())) {
        fail();
        return;
    }
    m_download.reset();
    m_retryQuitting = [this] { relaunch(); };
    show({Kind::WaitingToQuit, std::nullopt});
}

void SelfUpdate::relaunch()
{
    const auto pid =
        m_ports.launch ? m_ports.launch(m_location.programPath(), m_config.relaunchArguments) : std::nullopt;
    if (!pid) {
        newProgramFailed();
        return;
    }
    // A process that exists is not yet a program that runs here (a build linked against other libraries ends at
    // once): this instance stays until the new one says it runs.
    m_launched = *pid;
    m_retryQuitting = nullptr;
    show({Kind::Installing, std::nullopt});
    QPointer<SelfUpdate> self(this);
    m_readyDeadline = m_deps.scheduler.after(readyTimeout, [self] {
        if (self) {
            self->m_readyDeadline = 0;
            self->newProgramFailed();
        }
    });
}

void SelfUpdate::newProgramReady()
{
    if (!m_readyDeadline)
        return;
    m_deps.scheduler.cancel(m_readyDeadline);
    m_readyDeadline = 0;
    m_launched = 0;
    if (m_ports.quit)
        m_ports.quit();
}

void SelfUpdate::newProgramFailed()
{
    if (m_launched && m_ports.stop)
        m_ports.stop(m_launched);
    m_launched = 0;
    // The kept program goes back in its place, and this instance keeps running.
    m_location.restorePrevious();
    fail();
}

void SelfUpdate::restart()
{
    if (m_retryQuitting) {
        auto retry = m_retryQuitting;
        retry();
    }
}

void SelfUpdate::cancel()
{
    auto cancellation = std::move(m_cancellation);
    dismiss();
    if (cancellation)
        cancellation();
}

void SelfUpdate::show(SelfUpdateProgress::Phase phase)
{
    m_progress.setPhase(phase);
    if (!m_panelOpen) {
        m_panelOpen = true;
        m_deps.panel.open();
    }
}

void SelfUpdate::dismiss()
{
    if (m_panelOpen) {
        m_panelOpen = false;
        m_deps.panel.close();
    }
    m_cancellation = nullptr;
    m_retryQuitting = nullptr;
}

void SelfUpdate::stopTransfers()
{
    m_deps.transport.cancel(m_request);
    m_request = 0;
    m_deps.scheduler.cancel(m_downloadDeadline);
    m_downloadDeadline = 0;
    m_download.reset();
}

void SelfUpdate::fail()
{
    stopTransfers();
    dismiss();
    QPointer<SelfUpdate> self(this);
    m_deps.alerts.show(UpdateAlert::installFailed(m_env.siteHost()), [self](UpdateAlert::Button answer) {
        if (!self)
            return;
        if (answer == UpdateAlert::Button::Download && self->m_fallback)
            self->m_env.open(*self->m_fallback);
    });
}

} // namespace zv
