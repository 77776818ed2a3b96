#pragma once

#include "platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <QSet>
#include <QStringList>

#include <optional>

namespace zv {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the session bus).
// Nothing is shown, and nothing is reported as an error, where no server runs or can be started on the bus.
class FreedesktopNotifications final : public DesktopNotifications
{
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    // `appName` and `icon` (a theme icon name) go with every notification.
    FreedesktopNotifications(const QString& appName, const QString& icon,
                             QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void show(const Notice& notice, quint32 replaces, std::function<void(quint32 id)> shown) override;

    // The body as the server shows it: servers with "body-markup" read a subset of HTML, so text from outside
    // (file and snippet names) is escaped for them and left as it is for the others.
    static QString bodyFor(const QString& text, const QStringList& capabilities);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);

private:
    void notify(const Notice& notice, quint32 replaces, const std::function<void(quint32)>& shown);

    const QString m_appName;
    const QString m_icon;
    QDBusConnection m_bus;
    std::optional<QStringList> m_capabilities; // once the server answered
    QSet<quint32> m_clickable; // our notifications with a click label
};

} // namespace zv
