#include "platform/portal/PortalRequest.h"

#include "StandInRemoteDesktop.h"
#include "support/WaitUntil.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusPendingCallWatcher>
#include <gtest/gtest.h>

#include <optional>

using namespace zv;
using namespace zv::test;

namespace {

// How the stand-in portal answers a request, around its true Response: 0 with {"true": true}.
enum class Answering {
    AfterReply,
    // Within the call, so the Response crosses the bus before the call's reply.
    BeforeReply,
    // An older portal's own request object, which its reply names; it answers there when told.
    AtItsOwnPath,
    // A Response for another request first, on the same connection.
    OtherRequestFirst,
    // Another connection's Response on the request's path first.
    OtherSenderFirst,
    Refusing,
    // The portal leaves the bus without a Response.
    GoingAway,
};

class StandInPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.StandIn")
public:
    StandInPortal(QDBusConnection bus, QDBusConnection intruder)
        : m_bus(std::move(bus))
        , m_intruder(std::move(intruder))
    {
        m_bus.registerObject(PortalRequest::path, this, QDBusConnection::ExportAllSlots);
        m_bus.registerService(PortalRequest::service);
    }

    Answering answering = Answering::AfterReply;
    QString first;
    QVariantMap options;

public Q_SLOTS:
    QDBusObjectPath Ask(const QString& given, const QVariantMap& givenOptions)
    {
        first = given;
        options = givenOptions;
        QString sender = message().service().mid(1);
        sender.replace(u'.', u'_');
        QString request = PortalRequest::path + QStringLiteral("/request/") + sender + u'/' +
            options.value(QStringLiteral("handle_token")).toString();
        switch (answering) {
        case Answering::AfterReply:
            break;
        case Answering::BeforeReply:
            respond(m_bus, request, true);
            return QDBusObjectPath(request);
        case Answering::AtItsOwnPath:
            m_ownPath = PortalRequest::path + QStringLiteral("/request/its_own");
            return QDBusObjectPath(m_ownPath);
        case Answering::OtherRequestFirst:
            respond(m_bus, request + QStringLiteral("_other"), false);
            break;
        case Answering::OtherSenderFirst:
            respond(m_intruder, request, false);
            // A round trip: the intruder's signal is through the bus before the portal's.
            m_intruder.interface()->isServiceRegistered(PortalRequest::service);
            break;
        case Answering::Refusing:
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not allowed"));
            return {};
        case Answering::GoingAway:
            QTimer::singleShot(0, this, [this] { m_bus.unregisterService(PortalRequest::service); });
            return QDBusObjectPath(request);
        }
        QTimer::singleShot(0, this, [this, request] { respond(m_bus, request, true); });
        return QDBusObjectPath(request);
    }

    // Answered in turn: once the caller has the reply to this, it has every earlier one.
    void Ping() { }

public:
    void respondAtItsOwnPath() { respond(m_bus, m_ownPath, true); }

private:
    // The true Response says 0 and "true"; a stray one 1 and "false".
    static void respond(QDBusConnection& bus, const QString& request, bool real)
    {
        QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << uint(real ? 0 : 1) << QVariantMap {{QStringLiteral("true"), real}};
        bus.send(signal);
    }

    QDBusConnection m_bus;
    QDBusConnection m_intruder;
    QString m_ownPath;
};

struct Heard
{
    uint code = 2;
    QVariantMap results;
};

struct Rig
{
    Rig()
    {
        if (bus.isUp())
            portal = std::make_unique<StandInPortal>(bus.connect("portal"), bus.connect("intruder"));
    }

    // Sends the request and waits for its end, as a client running its event loop does.
    std::optional<Heard> send()
    {
        done = false;
        error = QDBusError();
        std::optional<Heard> heard;
        PortalRequest::send(
            client, interface, QStringLiteral("Ask"), {QStringLiteral("first")}, {{QStringLiteral("kept"), 1}},
            [&](uint code, const QVariantMap& results) {
                heard = Heard {code, results};
                done = true;
            },
            [&](const QDBusError& failed) {
                error = failed;
                done = true;
            },
            nullptr);
        if (portal->answering == Answering::AtItsOwnPath) {
            // The request listens where the reply says once it has the reply.
            QDBusPendingCallWatcher ping(client.asyncCall(
                QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path, interface, "Ping")));
            waitUntil([&] { return ping.isFinished(); });
            portal->respondAtItsOwnPath();
        }
        waitUntil([this] { return done; });
        return heard;
    }

    const QString interface = QStringLiteral("org.freedesktop.portal.StandIn");
    PrivateBus bus;
    std::unique_ptr<StandInPortal> portal;
    QDBusConnection client = bus.connect("client");
    bool done = false;
    QDBusError error;
};

} // namespace

TEST(PortalRequest, TheAnswerIsTheResponseOfItsOwnRequestFromThePortal)
{
    const struct
    {
        const char* name;
        Answering answering;
        // Whether the waiting call is checked too: it moves to the path the reply names only once the call has
        // returned, and the stand-in, in the same thread, cannot be held back until then.
        bool waiting;
    } cases[] = {
        {"after the reply", Answering::AfterReply, true},
        {"before the reply", Answering::BeforeReply, true},
        {"at the path the reply names", Answering::AtItsOwnPath, false},
        {"another request's Response is not this one's", Answering::OtherRequestFirst, true},
        {"a Response from another connection is not the portal's", Answering::OtherSenderFirst, true},
    };
    Rig rig;
    ASSERT_TRUE(rig.bus.isUp()) << "dbus-daemon did not start";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.portal->answering = c.answering;
        const std::optional<Heard> heard = rig.send();
        ASSERT_TRUE(heard.has_value()) << rig.error.message().toStdString();
        EXPECT_EQ(heard->code, 0u);
        EXPECT_EQ(heard->results, (QVariantMap {{QStringLiteral("true"), true}}));
        // The arguments go as given, the options with the token.
        EXPECT_EQ(rig.portal->first, QStringLiteral("first"));
        EXPECT_EQ(rig.portal->options.value(QStringLiteral("kept")).toInt(), 1);
        EXPECT_FALSE(rig.portal->options.value(QStringLiteral("handle_token")).toString().isEmpty());

        if (!c.waiting)
            continue;
        const std::optional<PortalRequest::Response> waited =
            PortalRequest::call(rig.client, rig.interface, QStringLiteral("Ask"), {QStringLiteral("first")}, {}, 5000);
        ASSERT_TRUE(waited.has_value());
        EXPECT_EQ(waited->code, 0u);
        EXPECT_EQ(waited->results, (QVariantMap {{QStringLiteral("true"), true}}));
    }
}

TEST(PortalRequest, ARefusedCallIsAFailureAndNoAnswer)
{
    Rig rig;
    ASSERT_TRUE(rig.bus.isUp()) << "dbus-daemon did not start";
    rig.portal->answering = Answering::Refusing;
    EXPECT_FALSE(rig.send().has_value());
    EXPECT_EQ(rig.error.type(), QDBusError::AccessDenied);
    EXPECT_FALSE(
        PortalRequest::call(rig.client, rig.interface, QStringLiteral("Ask"), {QString()}, {}, 5000).has_value());
}

TEST(PortalRequest, AWaitEndsWhenThePortalGoesAwayUnanswered)
{
    Rig rig;
    ASSERT_TRUE(rig.bus.isUp()) << "dbus-daemon did not start";
    rig.portal->answering = Answering::GoingAway;
    EXPECT_FALSE(
        PortalRequest::call(rig.client, rig.interface, QStringLiteral("Ask"), {QString()}, {}, 5000).has_value());
}

TEST(PortalRequest, ACancelledRequestIsNotAnswered)
{
    Rig rig;
    ASSERT_TRUE(rig.bus.isUp()) << "dbus-daemon did not start";
    bool answered = false;
    PortalRequest::send(
        rig.client, rig.interface, QStringLiteral("Ask"), {QString()}, {},
        [&](uint, const QVariantMap&) { answered = true; }, [&](const QDBusError&) { answered = true; }, nullptr)
        ->cancel();
    // The portal answers requests in turn: once the next one is answered, the cancelled one's Response has come.
    ASSERT_TRUE(rig.send().has_value());
    EXPECT_FALSE(answered);
}

#include "PortalRequestTest.moc"
