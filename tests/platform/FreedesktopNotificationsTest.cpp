#include "platform/notifications/FreedesktopNotifications.h"

#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace zv;
using test::waitUntil;
using zv::test::PrivateBus;

namespace {

// The notification server a desktop runs, standing in: keeps the arguments of every Notify.
class StandInServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString appName;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    QStringList capabilities = {QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")};
    QList<Call> calls;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        calls.append({appName, replaces, icon, summary, body, actions, hints, timeout});
        return replaces ? replaces : uint(40 + calls.size());
    }
};

struct FreedesktopNotificationsTest : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start"; }

    // Shows `notice` and waits for the answer: the id, or 0.
    std::optional<quint32> show(const DesktopNotifications::Notice& notice, quint32 replaces = 0)
    {
        std::optional<quint32> id;
        notifications.show(notice, replaces, [&id](quint32 shown) { id = shown; });
        waitUntil([&id] { return id.has_value(); }, 10000);
        return id;
    }
    void serve()
    {
        QDBusConnection connection = bus.connect(QStringLiteral("server"));
        ASSERT_TRUE(
            connection.registerObject(FreedesktopNotifications::path, &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(FreedesktopNotifications::service));
    }
    // The server's ActionInvoked signal, sent from the connection named `connectionName`. The bus has it before
    // this returns: a call to the bus behind it waits until the bus took both, so signals sent one after another
    // from different connections reach the program in that order.
    void invoke(const QString& connectionName, uint id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(FreedesktopNotifications::path, QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        QDBusConnection connection = bus.connect(connectionName);
        connection.send(signal);
        connection.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }

    PrivateBus bus;
    StandInServer server;
    FreedesktopNotifications notifications {QStringLiteral("Lumeno Zivadari"), QStringLiteral("lumeno-zivadari"),
                                            bus.connect(QStringLiteral("program"))};
};

} // namespace

TEST_F(FreedesktopNotificationsTest, NotifyCarriesTheNoticeAndReplacesTheOneOfTheSameCause)
{
    serve();
    const std::optional<quint32> id =
        show({QStringLiteral("Import finished"), QStringLiteral("3 snippets <new> & more")});
    ASSERT_EQ(id, 41u);
    ASSERT_EQ(server.calls.size(), 1);
    const StandInServer::Call& call = server.calls.first();
    EXPECT_EQ(call.appName, "Lumeno Zivadari");
    EXPECT_EQ(call.replaces, 0u);
    EXPECT_EQ(call.icon, "lumeno-zivadari");
    EXPECT_EQ(call.summary, "Import finished");
    EXPECT_EQ(call.body, "3 snippets &lt;new&gt; &amp; more") << "the server reads markup in the body";
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), "lumeno-zivadari");
    EXPECT_EQ(call.timeout, -1);

    EXPECT_EQ(show({QStringLiteral("Import failed"), QStringLiteral("x")}, *id), *id);
    EXPECT_EQ(server.calls.last().replaces, *id);
}

TEST_F(FreedesktopNotificationsTest, BodyIsLeftAsItIsForAServerWithoutMarkup)
{
    server.capabilities = {QStringLiteral("body")};
    serve();
    show({QStringLiteral("s"), QStringLiteral("a <b> & c")});
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls.first().body, "a <b> & c");
}

// Only the server's own click counts, and only on a notification of ours that offered one.
TEST_F(FreedesktopNotificationsTest, ClickComesOnlyFromTheServerAndForANoticeThatOffersIt)
{
    serve();
    QList<quint32> activated;
    QObject::connect(&notifications, &DesktopNotifications::activated,
                     [&activated](quint32 id) { activated.append(id); });
    const quint32 clickable =
        show({QStringLiteral("Update"), QStringLiteral("2.1"), QStringLiteral("Show")}).value_or(0);
    const quint32 plain = show({QStringLiteral("Other"), QStringLiteral("x")}).value_or(0);
    ASSERT_NE(clickable, 0u);
    EXPECT_EQ(server.calls.first().actions, (QStringList {"default", "Show"}));

    invoke(QStringLiteral("intruder"), clickable);
    invoke(QStringLiteral("server"), plain);
    invoke(QStringLiteral("server"), clickable);
    // The server's last signal comes last: whatever was let through before it is in the list by then.
    EXPECT_TRUE(waitUntil([&activated, clickable] { return activated.contains(clickable); }, 10000));
    EXPECT_EQ(activated, QList<quint32> {clickable});
}

TEST_F(FreedesktopNotificationsTest, WithoutAServerNothingIsShownAndNothingFails)
{
    EXPECT_EQ(show({QStringLiteral("s"), QStringLiteral("b")}), 0u);
    EXPECT_TRUE(server.calls.isEmpty());

    FreedesktopNotifications noBus(QStringLiteral("Lumeno Zivadari"), QStringLiteral("lumeno-zivadari"),
                                   QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none")));
    std::optional<quint32> id;
    noBus.show({QStringLiteral("s"), QStringLiteral("b")}, 0, [&id](quint32 shown) { id = shown; });
    EXPECT_TRUE(waitUntil([&id] { return id.has_value(); }, 10000));
    EXPECT_EQ(id, 0u);
}

#include "FreedesktopNotificationsTest.moc"
