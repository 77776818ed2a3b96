#include "QtHttpTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zv {

namespace {

// Every request is a throw-away exchange: nothing the server sets is kept for the next one.
class NoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

QNetworkRequest makeRequest(const HttpRequest& request)
{
    QNetworkRequest r(request.url);
    // Each hop is checked by onRedirected before it is followed.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                   request.reloadIgnoringCache ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (request.reloadIgnoringCache)
        r.setRawHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    return r;
}

} // namespace

QtHttpTransport::QtHttpTransport(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setCookieJar(new NoCookies(m_network));
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

QtHttpTransport::~QtHttpTransport()
{
    for (auto& [id, pending] : m_pending) {
        m_scheduler.cancel(pending.timer);
        if (pending.reply) {
            pending.reply->disconnect(this);
            pending.reply->abort();
            pending.reply->deleteLater();
        }
    }
}

HttpTransport::RequestId QtHttpTransport::send(HttpRequest request, std::function<void(HttpReply)> done)
{
    const RequestId id = m_nextId++;
    const bool allowed = mayFetch(request.url);
    Pending& pending = m_pending[id];
    pending.request = std::move(request);
    pending.done = std::move(done);
    if (!allowed) {
        finishLater(id, HttpReply::Error::Refused);
        return id;
    }
    const HttpRequest& r = pending.request;
    QNetworkReply* reply = m_network->sendCustomRequest(makeRequest(r), r.method, r.body);
    if (r.onChunk)
        reply->setReadBufferSize(streamBufferBytes);
    watch(id, reply);
    return id;
}

void QtHttpTransport::watch(RequestId id, QNetworkReply* reply)
{
    m_pending[id].reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { readBody(id); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, id](qint64, qint64) { armTimeout(id); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, id](qint64, qint64) { armTimeout(id); });
    connect(reply, &QNetworkReply::redirected, this, [this, id](const QUrl& to) { onRedirected(id, to); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { onFinished(id); });
    armTimeout(id);
    armDeadline(id);
}

void QtHttpTransport::armDeadline(RequestId id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    it->second.deadline = m_scheduler.after(it->second.request.deadline, [this, id] {
        auto found = m_pending.find(id);
        if (found != m_pending.end()) {
            found->second.deadline = 0;
            finish(id, HttpReply {HttpReply::Error::Timeout, 0, {}});
        }
    });
}

void QtHttpTransport::armTimeout(RequestId id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    m_scheduler.cancel(it->second.timer);
    it->second.timer = m_scheduler.after(it->second.request.timeout, [this, id] {
        auto found = m_pending.find(id);
        if (found != m_pending.end()) {
            found->second.timer = 0;
            finish(id, HttpReply {HttpReply::Error::Timeout, 0, {}});
        }
    });
}

void QtHttpTransport::readBody(RequestId id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending& p = it->second;
    // A streamed body goes on a piece at a time, the event loop running between pieces, so that its receiver
    // (hashing and writing a download) never holds the main thread for long.
    const QByteArray chunk = p.request.onChunk ? p.reply->read(streamBufferBytes) : p.reply->readAll();
    if (chunk.isEmpty())
        return;
    if (p.request.onChunk && p.reply->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            this, [this, id] { readBody(id); }, Qt::QueuedConnection);
    p.received += chunk.size();
    // Nothing past the limit is handed on: the request fails instead.
    if (p.received > p.request.maxBytes) {
        finish(id, HttpReply {HttpReply::Error::TooLarge, 0, {}});
        return;
    }
    if (p.request.onChunk)
        p.request.onChunk(chunk);
    else
        p.body += chunk;
    if (m_pending.count(id) == 0)
        return; // the chunk's receiver cancelled the request
    if (p.request.onProgress) {
        const QVariant length = p.reply->header(QNetworkRequest::ContentLengthHeader);
        p.request.onProgress(p.received, length.isValid() ? length.toLongLong() : 0);
    }
    armTimeout(id);
}

void QtHttpTransport::onRedirected(RequestId id, const QUrl& to)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const QUrl from = it->second.reply->url();
    if (!mayRedirect(from, from.resolved(to))) {
        finish(id, HttpReply {HttpReply::Error::Refused, 0, {}});
        return;
    }
    Q_EMIT it->second.reply->redirectAllowed();
}

void QtHttpTransport::onFinished(RequestId id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // What is still buffered is handed on first: the answer comes after the whole body.
    while (it != m_pending.end() && it->second.reply->bytesAvailable() > 0) {
        readBody(id);
        it = m_pending.find(id);
    }
    if (it == m_pending.end())
        return;
    QNetworkReply* reply = it->second.reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error status is an answer; only a transfer that brought no HTTP answer is a failure.
    const bool broken = reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || broken) {
        finish(id, HttpReply {HttpReply::Error::Transfer, 0, {}});
        return;
    }
    finish(id, HttpReply {HttpReply::Error::None, status.toInt(), std::move(it->second.body)});
}

std::function<void(HttpReply)> QtHttpTransport::forget(RequestId id)
{
    auto node = m_pending.extract(id);
    if (node.empty())
        return {};
    Pending& p = node.mapped();
    m_scheduler.cancel(p.timer);
    m_scheduler.cancel(p.deadline);
    if (p.reply) {
        p.reply->disconnect(this);
        p.reply->abort();
        p.reply->deleteLater();
    }
    return std::move(p.done);
}

void QtHttpTransport::finish(RequestId id, HttpReply reply)
{
    if (auto done = forget(id))
        done(std::move(reply));
}

void QtHttpTransport::finishLater(RequestId id, HttpReply::Error error)
{
    QMetaObject::invokeMethod(
        this,
        [this, id, error] {
            finish(id, HttpReply {error, 0, {}});
        },
        Qt::QueuedConnection);
}

void QtHttpTransport::cancel(RequestId id)
{
    forget(id);
}

} // namespace zv
