#pragma once

#include "platform/RemoteKeyboard.h"
#include "platform/portal/PortalRequest.h"

#include <QDBusConnection>
#include <QVariantMap>

namespace zv {

// The keyboard of the desktop portal's remote-desktop service (org.freedesktop.portal.RemoteDesktop): a session
// with the keyboard alone, kept for as long as the program runs, persistent until the user revokes it (persist mode
// 2), so that the token it gives opens the next start's session without the consent dialog. Every call is
// asynchronous; the portal's answers arrive as Response signals of request objects, taken only from the portal.
class PortalRemoteKeyboard final : public RemoteKeyboard
{
    Q_OBJECT
public:
    static inline const QString service = PortalRequest::service;
    static inline const QString path = PortalRequest::path;
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
    // The portal's device type bit for the keyboard, and the keysyms of the paste keystroke.
    static constexpr uint keyboardDevice = 1;
    static constexpr uint persistUntilRevoked = 2;
    static constexpr int shiftKeysym = 0xffe1;
    static constexpr int insertKeysym = 0xff63;

    explicit PortalRemoteKeyboard(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalRemoteKeyboard() override;

    State state() const override { return m_state; }
    void connectKeyboard(const QString& restoreToken) override;
    bool postPaste() override;

private Q_SLOTS:
    void sessionClosed();

private:
    using Answer = PortalRequest::Answer;
    // Calls `method` with the arguments and options (a handle token added) and runs `answer` with the request's
    // Response; a call the portal refuses at once makes the keyboard unavailable.
    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer);
    void devicesSelected(uint response);
    void started(uint response, const QVariantMap& results);
    void setState(State state);
    void pressKeysym(int keysym, bool pressed);

    QDBusConnection m_bus;
    State m_state = State::Idle;
    QString m_session; // the session's object path while there is one
    QString m_restoreToken;
};

} // namespace zv
