#include "platform/portal/PortalRemoteKeyboard.h"

#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

namespace zv {

namespace {

const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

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

void PortalRemoteKeyboard::request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer)
{
    PortalRequest::send(
        m_bus, interface, method, std::move(arguments), std::move(options), std::move(answer),
        [this](const QDBusError&) { setState(State::Unavailable); }, this);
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
        m_session = PortalRequest::objectPath(results.value(QStringLiteral("session_handle")));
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
