#pragma once

#include "core/Scheduler.h"
#include "platform/HttpTransport.h"

#include <QObject>

#include <unordered_map>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

// HttpTransport on Qt Network: certificates verified (Qt's default, never ignored), redirects checked one by
// one, no cookies or caches kept between requests, idle time-outs on the scheduler.
class QtHttpTransport final : public QObject, public HttpTransport
{
    Q_OBJECT
public:
    // What a streamed body (one with onChunk) may hold in memory before it is handed on: Qt's network thread stops
    // reading the socket there, so a body faster than its receiver waits in the kernel and at the server instead
    // of filling memory, and no chunk takes its receiver long on the main thread.
    static constexpr qint64 streamBufferBytes = 256 * 1024;

    explicit QtHttpTransport(Scheduler& scheduler, QObject* parent = nullptr);
    ~QtHttpTransport() override;

    RequestId send(HttpRequest request, std::function<void(HttpReply)> done) override;
    void cancel(RequestId id) override;

private:
    struct Pending
    {
        HttpRequest request;
        std::function<void(HttpReply)> done;
        QNetworkReply* reply = nullptr;
        Scheduler::TimerId timer = 0;
        Scheduler::TimerId deadline = 0;
        qint64 received = 0;
        QByteArray body;
    };

    void watch(RequestId id, QNetworkReply* reply);
    void armTimeout(RequestId id);
    void armDeadline(RequestId id);
    void readBody(RequestId id);
    void onRedirected(RequestId id, const QUrl& to);
    void onFinished(RequestId id);
    // Removes the request and stops its timer and transfer; gives back its callback, empty when it was not pending.
    std::function<void(HttpReply)> forget(RequestId id);
    void finish(RequestId id, HttpReply reply);
    void finishLater(RequestId id, HttpReply::Error error);

    Scheduler& m_scheduler;
    QNetworkAccessManager* m_network;
    RequestId m_nextId = 1;
    std::unordered_map<RequestId, Pending> m_pending;
};

} // namespace zv
