#include "platform/portal/PortalGlobalShortcuts.h"

#include "platform/KeyCodes.h"
#include "support/FakeKeyboardLayout.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <functional>

using namespace zv;
using test::waitUntil;
using State = GlobalShortcuts::State;

namespace {

// The portal's a(sa{sv}) as the stand-in reads and writes it.
struct Entry
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Entry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Entry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// A session bus of the test's own, which starts no services: the machine's own portal must not answer on it.
class PrivateBus
{
public:
    PrivateBus()
    {
        if (!m_config.open())
            return;
        m_config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                       "</busconfig>");
        m_config.flush();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + m_config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address, name); }

    QString address;

private:
    QTemporaryFile m_config;
    QProcess m_daemon;
};

// The portal as its documentation describes it: CreateSession and BindShortcuts answer with a request handle and
// then the Request's Response signal (0 success, 1 cancelled by the user, 2 another failure), the bound
// shortcuts come back with a trigger_description, Session.Close ends a session; Activated and ShortcutsChanged
// are sent for a session. `hasInterface` false: a portal without global shortcuts (GNOME before 48).
class StandInPortal : public QDBusVirtualObject
{
public:
    explicit StandInPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    bool hasInterface = true;
    uint bindResponse = 0;
    // The trigger the desktop's dialog ends with, per id; the preferred trigger when none is set.
    QMap<QString, QString> chosenTriggers;

    QList<Entry> asked; // the shortcuts of the last BindShortcuts
    QStringList sessions; // every session made
    QStringList closed;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QStringLiteral("org.freedesktop.portal.Session")) {
            closed.append(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (!hasInterface || message.interface() != shortcutsInterface) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such interface")));
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        const QString sender = QString(message.service()).mid(1).replace(u'.', u'_');
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.last());
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(portalPath, sender, options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (message.member() == QStringLiteral("CreateSession")) {
            const QString session =
                QStringLiteral("%1/session/%2/%3")
                    .arg(portalPath, sender, options.value(QStringLiteral("session_handle_token")).toString());
            sessions.append(session);
            respond(request, 0, {{QStringLiteral("session_handle"), session}});
        } else if (message.member() == QStringLiteral("BindShortcuts")) {
            asked = qdbus_cast<QList<Entry>>(arguments.at(1));
            respond(request, bindResponse,
                    bindResponse == 0 ? QVariantMap {{QStringLiteral("shortcuts"), QVariant::fromValue(bound())}}
                                      : QVariantMap {});
        }
        return true;
    }

    QList<Entry> bound() const
    {
        QList<Entry> entries;
        for (const Entry& entry : asked) {
            const QString trigger =
                chosenTriggers.value(entry.id, entry.properties.value(QStringLiteral("preferred_trigger")).toString());
            entries.append({entry.id,
                            {{QStringLiteral("description"), entry.properties.value(QStringLiteral("description"))},
                             {QStringLiteral("trigger_description"), trigger}}});
        }
        return entries;
    }

    void activate(const QString& session, const QString& id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1234) << QVariantMap();
        m_bus.send(signal);
    }

    void changeTriggers(const QString& session, const QMap<QString, QString>& triggers)
    {
        chosenTriggers = triggers;
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(bound());
        m_bus.send(signal);
    }

private:
    void respond(const QString& request, uint response, const QVariantMap& results)
    {
        QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << response << results;
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
};

// The stand-in portal on a private bus (none with `withPortal` false) and the program's side on its own
// connection, with the user's two combinations.
struct PortalRig
{
    explicit PortalRig(bool withPortal = true)
        : portalBus(bus.connect(QStringLiteral("portal")))
        , portal(portalBus)
    {
        qDBusRegisterMetaType<Entry>();
        qDBusRegisterMetaType<QList<Entry>>();
        if (withPortal) {
            portalBus.registerVirtualObject(portalPath, &portal, QDBusConnection::SubPath);
            portalBus.registerService(portalService);
        }
        layout.characters[keys::K] = QStringLiteral("k");
    }
    ~PortalRig()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    }

    void bind()
    {
        shortcuts.bind({{QStringLiteral("search"), QStringLiteral("Search Zivadari"), keys::Space,
                         keys::CtrlFlag | keys::ShiftFlag},
                        {QStringLiteral("clipboard-history"), QStringLiteral("Show Clipboard History"), keys::K,
                         keys::SuperFlag}});
    }

    PrivateBus bus;
    QDBusConnection portalBus;
    StandInPortal portal;
    test::FakeKeyboardLayout layout;
    PortalGlobalShortcuts shortcuts {bus.connect(QStringLiteral("program")), &layout};
};

} // namespace

// The user's combinations go as preferred triggers; the desktop's answer, which may differ, is what the program
// reports; the desktop's activation reaches the program, an activation of another session does not.
TEST(PortalGlobalShortcuts, BindsThePreferredTriggersAndReportsWhatTheDesktopBound)
{
    PortalRig rig;
    ASSERT_FALSE(rig.bus.address.isEmpty()) << "no private bus";
    rig.portal.chosenTriggers = {{QStringLiteral("clipboard-history"), QStringLiteral("Super+V")}};
    QStringList activations;
    QObject::connect(&rig.shortcuts, &GlobalShortcuts::activated, [&](const QString& id) { activations << id; });
    rig.bind();
    EXPECT_EQ(rig.shortcuts.state(), State::Binding);
    ASSERT_TRUE(waitUntil([&] { return rig.shortcuts.state() == State::Bound; })) << int(rig.shortcuts.state());

    ASSERT_EQ(rig.portal.asked.size(), 2);
    EXPECT_EQ(rig.portal.asked[0].properties.value("preferred_trigger").toString(), "CTRL+SHIFT+space");
    EXPECT_EQ(rig.portal.asked[0].properties.value("description").toString(), "Search Zivadari");
    EXPECT_EQ(rig.portal.asked[1].properties.value("preferred_trigger").toString(), "LOGO+k");
    const QList<GlobalShortcuts::Binding> reported {{"search", "CTRL+SHIFT+space"}, {"clipboard-history", "Super+V"}};
    EXPECT_EQ(rig.shortcuts.bindings(), reported);

    ASSERT_EQ(rig.portal.sessions.size(), 1);
    rig.portal.activate(rig.portal.sessions[0], QStringLiteral("search"));
    rig.portal.activate(QStringLiteral("/org/freedesktop/portal/desktop/session/other/s1"),
                        QStringLiteral("clipboard-history"));
    rig.portal.activate(rig.portal.sessions[0], QStringLiteral("clipboard-history"));
    ASSERT_TRUE(waitUntil([&] { return activations.size() >= 2; }));
    EXPECT_EQ(activations, (QStringList {"search", "clipboard-history"}));

    // The user changes one in the desktop's settings: the program shows the new combination.
    rig.portal.changeTriggers(rig.portal.sessions[0], {{QStringLiteral("search"), QStringLiteral("Alt+F2")}});
    ASSERT_TRUE(waitUntil([&] { return rig.shortcuts.bindings().value(0).triggerDescription == "Alt+F2"; }));

    // A new combination takes a new session, the old one is closed.
    rig.bind();
    ASSERT_TRUE(waitUntil([&] { return rig.portal.sessions.size() == 2 && rig.shortcuts.state() == State::Bound; }));
    EXPECT_EQ(rig.portal.closed, QStringList {rig.portal.sessions[0]});
    rig.portal.activate(rig.portal.sessions[0], QStringLiteral("search"));
    rig.portal.activate(rig.portal.sessions[1], QStringLiteral("clipboard-history"));
    ASSERT_TRUE(waitUntil([&] { return activations.size() >= 3; }));
    EXPECT_EQ(activations.last(), "clipboard-history") << "the closed session's activation was taken";
}

// The user cancels the desktop's dialog (1) or the desktop fails (2); a session bus without the portal, or a portal
// without global shortcuts: each ends in a state the settings explain, with nothing bound.
TEST(PortalGlobalShortcuts, RefusalsAndAMissingPortalAreReported)
{
    const struct
    {
        const char* name;
        bool withPortal;
        bool hasInterface;
        uint response;
        State state;
    } cases[] = {
        {"cancelled in the dialog", true, true, 1, State::Refused},
        {"refused by the desktop", true, true, 2, State::Refused},
        {"no portal on the bus", false, true, 0, State::Missing},
        {"a portal without global shortcuts", true, false, 0, State::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortalRig rig(c.withPortal);
        ASSERT_FALSE(rig.bus.address.isEmpty()) << "no private bus";
        rig.portal.hasInterface = c.hasInterface;
        rig.portal.bindResponse = c.response;
        rig.bind();
        EXPECT_TRUE(waitUntil([&] { return rig.shortcuts.state() == c.state; })) << int(rig.shortcuts.state());
        EXPECT_TRUE(rig.shortcuts.bindings().isEmpty());
    }
}

TEST(PortalGlobalShortcuts, TriggersAreSpelledAsThePortalTakesThem)
{
    test::FakeKeyboardLayout layout;
    layout.characters[keys::K] = QStringLiteral("k");
    layout.characters[keys::Comma] = QStringLiteral(",");
    layout.characters[keys::Q] = QStringLiteral("й");
    const struct
    {
        int keyCode;
        quint64 flags;
        const char* trigger;
    } cases[] = {
        {keys::Space, keys::CtrlFlag | keys::AltFlag, "CTRL+ALT+space"},
        {keys::K, keys::SuperFlag | keys::ShiftFlag, "SHIFT+LOGO+k"},
        {keys::Comma, keys::CtrlFlag, "CTRL+comma"},
        {keys::Q, keys::AltFlag, "ALT+Cyrillic_shorti"},
        {keys::F5, 0, "F5"},
        {keys::PageUp, keys::CtrlFlag, "CTRL+Prior"},
        {keys::Digit1, keys::CtrlFlag, ""}, // a key the layout gives no character
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalGlobalShortcuts::trigger(c.keyCode, c.flags, &layout), QString::fromUtf8(c.trigger))
            << c.trigger;
}
