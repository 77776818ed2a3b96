#include "FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace zv {

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");
// -1: the server's own time for a notification to stay.
constexpr int serverTimeout = -1;

} // namespace

FreedesktopNotifications::FreedesktopNotifications(const QString& appName, const QString& icon, QDBusConnection bus,
                                                   QObject* parent)
    : m_appName(appName)
    , m_icon(icon)
    , m_bus(std::move(bus))
{
    setParent(parent);
    // The bus delivers the signal only from the owner of the server's name: no other program can click for the
    // user.
    if (m_bus.isConnected())
        m_bus.connect(service, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
}

QString FreedesktopNotifications::bodyFor(const QString& text, const QStringList& capabilities)
{
    return capabilities.contains(QStringLiteral("body-markup")) ? text.toHtmlEscaped() : text;
}

// The server's capabilities are asked once, before the first notification: what the body may hold depends on them.
void FreedesktopNotifications::show(const Notice& notice, quint32 replaces, std::function<void(quint32 id)> shown)
{
    if (!m_bus.isConnected()) {
        QTimer::singleShot(0, this, [shown = std::move(shown)] {
            if (shown)
                shown(0);
        });
        return;
    }
    if (m_capabilities) {
        notify(notice, replaces, shown);
        return;
    }
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice, replaces, shown = std::move(shown)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                if (reply.isError()) {
                    // No server, and none that the bus could start.
                    if (shown)
                        shown(0);
                    return;
                }
                m_capabilities = reply.value();
                notify(notice, replaces, shown);
            });
}

void FreedesktopNotifications::notify(const Notice& notice, quint32 replaces, const std::function<void(quint32)>& shown)
{
    const QStringList actions =
        notice.clickLabel.isEmpty() ? QStringList() : QStringList {defaultAction, notice.clickLabel};
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Notify"));
    call << m_appName << replaces << m_icon << notice.summary << bodyFor(notice.body, *m_capabilities) << actions
         << QVariantMap {{QStringLiteral("desktop-entry"), m_icon}} << serverTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const bool clickable = !notice.clickLabel.isEmpty();
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, shown, clickable](QDBusPendingCallWatcher* pending) {
                pending->deleteLater();
                const QDBusPendingReply<uint> reply = *pending;
                const quint32 id = reply.isError() ? 0 : reply.value();
                if (id && clickable)
                    m_clickable.insert(id);
                if (shown)
                    shown(id);
            });
}

void FreedesktopNotifications::actionInvoked(uint id, const QString& action)
{
    if (action == defaultAction && m_clickable.contains(id))
        Q_EMIT activated(id);
}

} // namespace zv
