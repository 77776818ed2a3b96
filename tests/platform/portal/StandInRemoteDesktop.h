#pragma once

// A stand-in for the desktop portal's remote-desktop service on a private session bus, answering as the portal's
// documentation says: each method returns its request object's path at once and answers later with the request's
// Response signal (0 success, 1 cancelled by the user, 2 other). The test chooses the user's answer and reads what
// the program asked for.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>

namespace zv::test {

// A session bus of the test's own, ended with the test.
class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    bool isUp() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString& name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

class StandInRemoteDesktop : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
public:
    // What the user answers in the consent dialog that Start shows.
    uint startResponse = 0;
    uint devicesGranted = 1;
    QString tokenGiven = QStringLiteral("token-from-the-portal");

    // What the program asked for.
    QList<QVariantMap> selectOptions;
    QList<std::pair<int, uint>> keysyms;
    int starts = 0;

    explicit StandInRemoteDesktop(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
        m_bus.registerObject("/org/freedesktop/portal/desktop", this, QDBusConnection::ExportAllSlots);
        m_bus.registerService("org.freedesktop.portal.Desktop");
    }

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message)
    {
        const QVariantMap results {{"session_handle", QString("/org/freedesktop/portal/desktop/session/1/x")}};
        return answerLater(message, options, 0, results);
    }

    QDBusObjectPath SelectDevices(const QDBusObjectPath&, const QVariantMap& options, const QDBusMessage& message)
    {
        selectOptions.append(options);
        return answerLater(message, options, 0, {});
    }

    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options,
                          const QDBusMessage& message)
    {
        ++starts;
        QVariantMap results;
        if (startResponse == 0) {
            results.insert("devices", devicesGranted);
            results.insert("restore_token", tokenGiven);
        }
        return answerLater(message, options, startResponse, results);
    }

    void NotifyKeyboardKeysym(const QDBusObjectPath&, const QVariantMap&, int keysym, uint state)
    {
        keysyms.append({keysym, state});
    }

private:
    // The request object's path, from the caller's unique name and its token; its Response after the reply.
    QDBusObjectPath answerLater(const QDBusMessage& message, const QVariantMap& options, uint response,
                                const QVariantMap& results)
    {
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString request =
            "/org/freedesktop/portal/desktop/request/" + sender + '/' + options.value("handle_token").toString();
        QTimer::singleShot(10, this, [this, request, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
            signal << response << results;
            m_bus.send(signal);
        });
        return QDBusObjectPath(request);
    }

    QDBusConnection m_bus;
};

} // namespace zv::test
