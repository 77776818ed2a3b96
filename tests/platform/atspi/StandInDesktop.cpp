// A stand-in desktop on an accessibility bus, in a process of its own as every other application is: the registry,
// which lists one application, and that application ("editor"), with an active window holding a text field and a
// password field. It answers AT-SPI's calls as toolkits do and takes its orders from stdin, one a line, answering
// each with "ok" once done:
//   focus field|secret    the element takes the focus and says so (the one that had it says it lost it)
//   quietly field         the element takes the focus without a word, as before a client listened
//   vanish                the focused element stops existing without a word (a prompt that quit on Return)
//   silence               the application stops answering
//   peer calls            it says how many calls came over its direct connections ("peer calls N")
//   close peers           it closes its direct connections, as on quitting
// The application offers a direct connection, as GTK's do. It prints "ready" once it serves, and "registered EVENT"
// when a client asks the registry for an event.
//
//   atspi_stand_in_desktop BUS_ADDRESS

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

struct Ref
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Ref& ref)
{
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Ref& ref)
{
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

struct Extents
{
    int x = 0, y = 0, width = 0, height = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Extents& e)
{
    argument.beginStructure();
    argument << e.x << e.y << e.width << e.height;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Extents& e)
{
    argument.beginStructure();
    argument >> e.x >> e.y >> e.width >> e.height;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Ref)
Q_DECLARE_METATYPE(Extents)

namespace {

const QString Root = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString Window = QStringLiteral("/editor/window");
const QString Field = QStringLiteral("/editor/field");
const QString Secret = QStringLiteral("/editor/secret");

// The field's text has a character outside the BMP: AT-SPI counts it as one, UTF-16 as two.
const QString FieldText = QStringLiteral("Hi \U0001F600 there\nsecond line");
constexpr int FieldCaret = 5; // in code points: after "Hi 😀 "

uint stateBit(int state)
{
    return 1u << state;
}

constexpr int Active = 1, Focusable = 11, Focused = 12;
constexpr uint RoleApplication = 75, RoleFrame = 23, RoleText = 61, RolePassword = 40;

// Every object of one application, answered by path.
class Application final : public QDBusVirtualObject
{
public:
    QString focused;
    QString vanished;
    bool silent = false;
    QString service;
    QString peerAddress;
    int peerCalls = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (silent)
            return true; // no answer, ever
        if (connection.name() != QLatin1String("editor"))
            ++peerCalls;
        const QString path = message.path();
        if (path == vanished) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                                     QStringLiteral("gone")));
            return true;
        }
        const QVariantList answer = answerTo(path, message.interface(), message.member(), message.arguments());
        if (answer.isEmpty() && message.member() != QLatin1String("unanswered"))
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), message.member()));
        else
            connection.send(message.createReply(answer));
        return true;
    }

private:
    QVariant ref(const QString& path) const { return QVariant::fromValue(Ref {service, QDBusObjectPath(path)}); }

    QVariantList answerTo(const QString& path, const QString& interface, const QString& member,
                          const QVariantList& args) const
    {
        const bool text = path == Field || path == Secret;
        const QString content = path == Field ? FieldText : QStringLiteral("hunter2");
        if (member == QLatin1String("GetApplicationBusAddress") && path == Root)
            return {peerAddress};
        if (member == QLatin1String("GetRole")) {
            const uint role = path == Root ? RoleApplication
                : path == Window           ? RoleFrame
                : path == Field            ? RoleText
                                           : RolePassword;
            return {role};
        }
        if (member == QLatin1String("GetState")) {
            uint low = 0;
            if (path == Window)
                low |= stateBit(Active);
            if (text)
                low |= stateBit(Focusable) | (path == focused ? stateBit(Focused) : 0);
            return {QVariant::fromValue(QList<uint> {low, 0})};
        }
        if (member == QLatin1String("GetChildren")) {
            QList<Ref> children;
            if (path == Root)
                children.append(Ref {service, QDBusObjectPath(Window)});
            if (path == Window)
                children = {Ref {service, QDBusObjectPath(Field)}, Ref {service, QDBusObjectPath(Secret)}};
            return {QVariant::fromValue(children)};
        }
        if (member == QLatin1String("GetInterfaces")) {
            QStringList interfaces {QStringLiteral("org.a11y.atspi.Accessible")};
            if (text)
                interfaces << QStringLiteral("org.a11y.atspi.Text");
            if (path == Window)
                interfaces << QStringLiteral("org.a11y.atspi.Component") << QStringLiteral("org.a11y.atspi.Collection");
            return {interfaces};
        }
        if (member == QLatin1String("Get") && args.size() == 2) {
            const QString name = args.at(1).toString();
            if (name == QLatin1String("Parent"))
                return {QVariant::fromValue(QDBusVariant(
                    path == Root
                        ? QVariant::fromValue(Ref {QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath(Root)})
                        : path == Window ? ref(Root)
                                         : ref(Window)))};
            if (name == QLatin1String("CaretOffset") && text)
                return {QVariant::fromValue(QDBusVariant(path == Field ? FieldCaret : 7))};
            return {};
        }
        if (member == QLatin1String("GetMatches") && path == Window) {
            QList<Ref> matches;
            if (!focused.isEmpty())
                matches.append(Ref {service, QDBusObjectPath(focused)});
            return {QVariant::fromValue(matches)};
        }
        if (member == QLatin1String("GetExtents") && path == Window)
            return {QVariant::fromValue(Extents {10, 20, 800, 600})};
        if (!text || interface != QLatin1String("org.a11y.atspi.Text"))
            return {};
        // Character n (a code point) is 10 pixels wide at x = 100 + 10n on its line; lines are 16 pixels high.
        const QList<uint> points = content.toUcs4();
        const auto lineOf = [&](int offset) { return points.mid(0, offset).count(uint('\n')); };
        if (member == QLatin1String("GetText"))
            return {content};
        if (member == QLatin1String("GetNSelections"))
            return {0};
        const int characters = int(points.size());
        if (member == QLatin1String("GetCharacterExtents")) {
            // Past the end there is no character: an empty rectangle, as toolkits answer.
            const int offset = args.at(0).toInt();
            if (offset >= characters)
                return {0, 0, 0, 0};
            return {100 + 10 * offset, 200 + 16 * lineOf(offset), 10, 16};
        }
        if (member == QLatin1String("GetRangeExtents")) {
            const int start = args.at(0).toInt(), end = args.at(1).toInt();
            return {100 + 10 * start, 200 + 16 * lineOf(start), 10 * (end - start), 16};
        }
        if (member == QLatin1String("GetStringAtOffset")) {
            // The field's lines: code points 0-10 ("Hi 😀 there" and its line break), 11-21.
            const int start = path == Field && args.at(0).toInt() > 10 ? 11 : 0;
            const int end = path == Field && start == 0 ? 11 : characters;
            return {QString(), start, end};
        }
        if (member == QLatin1String("GetAttributeRun"))
            return {
                QVariant::fromValue(QMap<QString, QString> {{QStringLiteral("size"), QStringLiteral("12.5")},
                                                            {QStringLiteral("family-name"), QStringLiteral("Sans")}}),
                0, 5};
        return {};
    }
};

// The registry: the desktop's root lists the one application; event registrations are reported.
class Registry final : public QDBusVirtualObject
{
public:
    QString application;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("RegisterEvent") && !message.arguments().isEmpty()) {
            std::printf("registered %s\n", qPrintable(message.arguments().first().toString()));
            std::fflush(stdout);
            connection.send(message.createReply());
        } else if (message.member() == QLatin1String("GetChildren")) {
            const QList<Ref> apps {Ref {application, QDBusObjectPath(Root)}};
            connection.send(message.createReply(QVariant::fromValue(apps)));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }
};

void emitFocus(const QDBusConnection& connection, const QString& path, bool focused)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal << QStringLiteral("focused") << int(focused) << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    connection.send(signal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    qDBusRegisterMetaType<Extents>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QString address = QString::fromLocal8Bit(argv[1]);

    QDBusConnection registryBus = QDBusConnection::connectToBus(address, QStringLiteral("registry"));
    QDBusConnection editorBus = QDBusConnection::connectToBus(address, QStringLiteral("editor"));
    Registry registry;
    registry.application = editorBus.baseService();
    Application editor;
    editor.service = editorBus.baseService();
    if (!registryBus.registerVirtualObject(QStringLiteral("/org/a11y/atspi"), &registry, QDBusConnection::SubPath) ||
        !registryBus.registerService(QStringLiteral("org.a11y.atspi.Registry")) ||
        !editorBus.registerVirtualObject(QStringLiteral("/"), &editor, QDBusConnection::SubPath))
        return 1;

    QDBusServer peerServer(QStringLiteral("unix:tmpdir=/tmp"));
    QStringList peers;
    QObject::connect(&peerServer, &QDBusServer::newConnection, [&](const QDBusConnection& connection) {
        QDBusConnection(connection).registerVirtualObject(QStringLiteral("/"), &editor, QDBusConnection::SubPath);
        peers.append(connection.name());
    });
    editor.peerAddress = peerServer.address();

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        const QString order = QString::fromStdString(line);
        const QString object = order.section(QLatin1Char(' '), 1) == QLatin1String("secret") ? Secret : Field;
        if (order.startsWith(QLatin1String("focus "))) {
            if (!editor.focused.isEmpty())
                emitFocus(editorBus, editor.focused, false);
            editor.focused = object;
            emitFocus(editorBus, object, true);
        } else if (order.startsWith(QLatin1String("quietly "))) {
            editor.focused = object;
        } else if (order == QLatin1String("vanish")) {
            editor.vanished = editor.focused;
            editor.focused.clear();
        } else if (order == QLatin1String("silence")) {
            editor.silent = true;
        } else if (order == QLatin1String("peer calls")) {
            std::printf("peer calls %d\n", editor.peerCalls);
        } else if (order == QLatin1String("close peers")) {
            for (const QString& name : std::as_const(peers))
                QDBusConnection::disconnectFromPeer(name);
            peers.clear();
        }
        // The signals above reach the bus before the answer: a call to the bus waits behind them.
        editorBus.interface()->isServiceRegistered(QStringLiteral("org.a11y.atspi.Registry"));
        std::printf("ok\n");
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
