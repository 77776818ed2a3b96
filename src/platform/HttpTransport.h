#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <utility>

namespace zv {

struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Seconds without any progress after which the request fails (the connection, the answer's first byte, each
    // following chunk).
    double timeout = 20;
    // Seconds the whole request may take, however steadily its bytes trickle in: a server that sends a byte now and
    // then would otherwise hold the request, and whoever waits on it, for days.
    double deadline = 120;
    // An answer body longer than this fails the request as soon as the limit is passed.
    qint64 maxBytes = 1 << 20;
    // Ask every cache on the way for a fresh answer.
    bool reloadIgnoringCache = false;
    // When set, the body is handed over chunk by chunk as it arrives and not kept in the reply.
    std::function<void(const QByteArray& chunk)> onChunk;
    // Bytes received so far and the announced total (0 when the server announced none).
    std::function<void(qint64 received, qint64 total)> onProgress;
};

struct HttpReply
{
    enum class Error {
        None,
        Transfer, // no connection, a refused secure connection, a broken transfer
        Timeout,
        TooLarge, // the body passed maxBytes
        Refused, // an address or a redirect that may not be followed
    };

    Error error = Error::None;
    int status = 0; // the HTTP status when an HTTP answer arrived
    QByteArray body;

    bool arrived() const { return error == Error::None; }
};

// Asynchronous HTTP on the main thread. Only https addresses are fetched, plain http only from a loopback host;
// a redirect is followed only to such an address and never from https to http. `done` runs exactly once on the
// main thread, later than `send` returns, unless the request is cancelled first.
class HttpTransport
{
public:
    using RequestId = quint64; // 0 is never a valid id

    virtual ~HttpTransport() = default;

    // https anywhere; plain http only to this computer itself (localhost, 127.0.0.0/8, ::1).
    static bool mayFetch(const QUrl& url);
    // Whether a redirect from `from` to `to` may be followed: `to` may be fetched and it is not a step down from
    // https to http.
    static bool mayRedirect(const QUrl& from, const QUrl& to);

    virtual RequestId send(HttpRequest request, std::function<void(HttpReply)> done) = 0;
    // Stops the request; its `done` never runs. Unknown or finished ids are ignored.
    virtual void cancel(RequestId id) = 0;
};

inline bool HttpTransport::mayFetch(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host().toLower();
    if (host == u"localhost" || host == u"::1")
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts.front() != u"127")
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255 || part.size() > 3 || !part.front().isDigit())
            return false;
    }
    return true;
}

inline bool HttpTransport::mayRedirect(const QUrl& from, const QUrl& to)
{
    return mayFetch(to) && !(from.scheme().toLower() == u"https" && to.scheme().toLower() != u"https");
}

} // namespace zv
