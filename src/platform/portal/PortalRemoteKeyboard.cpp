#include "platform/portal/PortalRemoteKeyboard.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <memory>

namespace zv {

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One request's Response signal, from the portal's own connection only; it ends itself after the first.
class PortalRequest final : public QObject
{
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, std::function<void(uint, const QVariantMap&)> answer, QObject* parent)
        : QObject(parent)
        , m_bus(std::move(bus))
        , m_answer(std::move(answer))
    { }

    bool listen(const QString& path)
    {
        if (path == m_path)
            return true;
        if (!m_path.isEmpty())
            m_bus.disconnect(PortalRemoteKeyboard::service, m_path, requestInterface, QStringLiteral("Response"), this,
                             SLOT(response(uint, QVariantMap)));
        m_path = path;
        return m_bus.connect(PortalRemoteKeyboard::service, path, requestInterface, QStringLiteral("Response"), this,
                             SLOT(response(uint, QVariantMap)));
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap& results)
    {
        if (!m_answer)
            return;
        std::exchange(m_answer, nullptr)(code, results);
        deleteLater();
    }

private:
    QDBusConnection m_bus;
    std::function<void(uint, const QVariantMap&)> m_answer;
    QString m_path;
};

// The documentation gives the session handle as a text; an object path is taken too.
QString pathText(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalRemoteKeyboard::PortalRemoteKeyboard(QDBusConnection bus, QObject* parent)
    : RemoteKeyboard(parent)
    , m_bus(std::move(bus))
{ }

PortalRemoteKeyboard::~PortalRemoteKeyboard()
{
    if (!m_session.isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(service, m_session, sessionInterface, QStringLiteral("Close")),
                   QDBus::NoBlock);
}

void PortalRemoteKeyboard::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// The portal names the request object after the caller's unique bus name and the token it was handed.
QString PortalRemoteKeyboard::requestPath(const QString& token) const
{
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalRemoteKeyboard::request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer)
{
    const QString token = QStringLiteral("zivadari%1").arg(++m_tokens);
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    // Listening before the call: the answer may come before the call's own reply.
    auto* pending = new PortalRequest(m_bus, std::move(answer), this);
    pending->listen(requestPath(token));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, pending] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            pending->deleteLater();
            setState(State::Unavailable);
            return;
        }
        pending->listen(reply.value().path());
    });
}

void PortalRemoteKeyboard::connectKeyboard(const QString& restoreToken)
{
    if (m_state == State::Connecting || m_state == State::Ready)
        return;
    m_restoreToken = restoreToken;
    setState(State::Connecting);
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), QStringLiteral("zivadari"));
    request(QStringLiteral("CreateSession"), {}, options, [this](uint response, const QVariantMap& results) {
        m_session = pathText(results.value(QStringLiteral("session_handle")));
        if (response != 0 || m_session.isEmpty()) {
            setState(response == 1 ? State::Refused : State::Unavailable);
            return;
        }
        m_bus.connect(service, m_session, sessionInterface, QStringLiteral("Closed"), this, SLOT(sessionClosed()));
        QVariantMap select;
        select.insert(QStringLiteral("types"), keyboardDevice);
        select.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        if (!m_restoreToken.isEmpty())
            select.insert(QStringLiteral("restore_token"), m_restoreToken);
        request(QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(m_session))}, select,
                [this](uint selected, const QVariantMap&) { devicesSelected(selected); });
    });
}

void PortalRemoteKeyboard::devicesSelected(uint response)
{
    if (response != 0) {
        setState(response == 1 ? State::Refused : State::Unavailable);
        return;
    }
    request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {},
            [this](uint started, const QVariantMap& results) { this->started(started, results); });
}

void PortalRemoteKeyboard::started(uint response, const QVariantMap& results)
{
    const bool keyboard = results.value(QStringLiteral("devices")).toUInt() & keyboardDevice;
    if (response != 0 || !keyboard) {
        setState(response == 2 ? State::Unavailable : State::Refused);
        return;
    }
    const QString token = results.value(QStringLiteral("restore_token")).toString();
    if (!token.isEmpty())
        Q_EMIT restoreTokenReceived(token);
    setState(State::Ready);
}

void PortalRemoteKeyboard::sessionClosed()
{
    m_session.clear();
    setState(State::Idle);
}

void PortalRemoteKeyboard::pressKeysym(int keysym, bool pressed)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("NotifyKeyboardKeysym"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(), keysym, uint(pressed)});
    m_bus.call(call, QDBus::NoBlock);
}

bool PortalRemoteKeyboard::postPaste()
{
    if (m_state != State::Ready)
        return false;
    pressKeysym(shiftKeysym, true);
    pressKeysym(insertKeysym, true);
    pressKeysym(insertKeysym, false);
    pressKeysym(shiftKeysym, false);
    return true;
}

} // namespace zv

#include "PortalRemoteKeyboard.moc"
