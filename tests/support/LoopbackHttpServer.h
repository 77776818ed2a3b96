#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace zv::test {

// A small HTTP/1.1 server on 127.0.0.1 inside the test process: answers per path, records every request as
// it arrived. Each answer closes its connection.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
        QByteArray body;
        QByteArray raw; // the request line, headers and body exactly as received

        QByteArray header(const QByteArray& name) const;
    };

    struct Response
    {
        Response(int code = 200, QByteArray content = {}, QList<std::pair<QByteArray, QByteArray>> fields = {})
            : status(code)
            , body(std::move(content))
            , headers(std::move(fields))
        { }
        static Response held()
        {
            Response r;
            r.hold = true;
            return r;
        }
        static Response partial(QByteArray body, qint64 sent)
        {
            Response r(200, std::move(body));
            r.sendOnly = sent;
            return r;
        }

        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Never answer (the client's time-out or cancellation ends it).
        bool hold = false;
        // Send the headers (with the whole body's length) and only this many body bytes, then stay silent until
        // sendMore.
        qint64 sendOnly = -1;
    };

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>/"
    QUrl root() const;
    QUrl url(const QByteArray& path) const;

    void route(const QByteArray& path, Response response);
    void route(const QByteArray& path, Handler handler);

    // Sends the next `bytes` of every partly sent body, as a slow server lets a little through now and then.
    void sendMore(qint64 bytes);

    const QList<Request>& requests() const { return m_requests; }
    int count(const QByteArray& path) const;

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer* m_server;
    std::map<QByteArray, Handler> m_routes;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    // Partly sent answers: the whole body and how much of it went out.
    std::map<QTcpSocket*, std::pair<QByteArray, qint64>> m_partial;
    QList<Request> m_requests;
};

} // namespace zv::test
