#include "platform/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>

#include <atomic>

namespace zv {

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString responseSignal = QStringLiteral("Response");

// Tokens are unique in the process: every portal client may share one connection, and each request object path
// must be new on it.
QString nextToken()
{
    static std::atomic<quint64> tokens {0};
    return QStringLiteral("zv_request_%1").arg(++tokens);
}

QVariantMap mapFrom(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, Answer answer, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_answer(std::move(answer))
{ }

PortalRequest::~PortalRequest()
{
    listen({});
}

QString PortalRequest::requestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QString PortalRequest::objectPath(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

void PortalRequest::listen(const QString& at)
{
    if (at == m_path)
        return;
    if (!m_path.isEmpty())
        m_bus.disconnect(service, m_path, requestInterface, responseSignal, this, SLOT(responded(QDBusMessage)));
    m_path = at;
    if (!m_path.isEmpty())
        m_bus.connect(service, m_path, requestInterface, responseSignal, this, SLOT(responded(QDBusMessage)));
}

QDBusMessage PortalRequest::prepare(const QString& interface, const QString& method, QVariantList arguments,
                                    QVariantMap options)
{
    const QString token = nextToken();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    listen(requestPath(m_bus, token));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return call;
}

void PortalRequest::handleReplied(const QString& handle)
{
    if (!handle.isEmpty())
        listen(handle);
}

void PortalRequest::responded(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (message.path() != m_path || arguments.size() < 2 || !m_answer)
        return;
    listen({});
    std::exchange(m_answer, nullptr)(arguments.at(0).toUInt(), mapFrom(arguments.at(1)));
}

void PortalRequest::cancel()
{
    listen({});
    m_answer = nullptr;
    deleteLater();
}

PortalRequest* PortalRequest::send(const QDBusConnection& bus, const QString& interface, const QString& method,
                                   QVariantList arguments, QVariantMap options, Answer answer, Failure failed,
                                   QObject* parent)
{
    auto* request = new PortalRequest(bus, nullptr, parent);
    // It ends before the caller hears: the caller may start the next request from the answer.
    request->m_answer = [request, answer = std::move(answer)](uint response, const QVariantMap& results) {
        request->deleteLater();
        answer(response, results);
    };
    const QDBusMessage call = request->prepare(interface, method, std::move(arguments), std::move(options));
    auto* watcher = new QDBusPendingCallWatcher(request->m_bus.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher, failed = std::move(failed)] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (!request->m_answer)
            return;
        if (reply.isError()) {
            request->cancel();
            failed(reply.error());
            return;
        }
        request->handleReplied(reply.value().path());
    });
    return request;
}

std::optional<PortalRequest::Response> PortalRequest::call(const QDBusConnection& bus, const QString& interface,
                                                           const QString& method, QVariantList arguments,
                                                           QVariantMap options, int callTimeoutMs)
{
    std::optional<Response> response;
    bool gone = false;
    QEventLoop loop;
    PortalRequest request(
        bus,
        [&](uint code, const QVariantMap& results) {
            response = Response {code, results};
            loop.quit();
        },
        nullptr);
    // A portal that goes away never answers; watched from before the call, whose wait may see it go.
    QDBusServiceWatcher watcher(service, request.m_bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
        gone = true;
        loop.quit();
    });
    const QDBusMessage call = request.prepare(interface, method, std::move(arguments), std::move(options));
    const QDBusMessage reply = request.m_bus.call(call, QDBus::BlockWithGui, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    request.handleReplied(reply.arguments().first().value<QDBusObjectPath>().path());
    if (!response && !gone)
        loop.exec();
    return response;
}

} // namespace zv
