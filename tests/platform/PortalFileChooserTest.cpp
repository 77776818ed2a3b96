#include "platform/portal/PortalFileChooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

// The FileChooser portal as a desktop runs it, answering each request with the Response signal of its request
// object as the portal does: a chosen file, or the user's cancel.
class StandInPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)

public:
    explicit StandInPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    uint version() const { return 4; }

    uint response = 0; // 0 chosen, 1 cancelled
    QString chosenUri;
    QString method, parentWindow, title;
    QVariantMap options;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString& parent, const QString& windowTitle, const QVariantMap& given,
                             const QDBusMessage& message)
    {
        return request(QStringLiteral("OpenFile"), parent, windowTitle, given, message);
    }
    QDBusObjectPath SaveFile(const QString& parent, const QString& windowTitle, const QVariantMap& given,
                             const QDBusMessage& message)
    {
        return request(QStringLiteral("SaveFile"), parent, windowTitle, given, message);
    }

private:
    QDBusObjectPath request(const QString& name, const QString& parent, const QString& windowTitle,
                            const QVariantMap& given, const QDBusMessage& message)
    {
        method = name;
        parentWindow = parent;
        title = windowTitle;
        options = given;
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
            given.value(QStringLiteral("handle_token")).toString();
        // The user answers after the call has returned.
        QTimer::singleShot(0, this, [this, path] {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), "Response");
            QVariantMap results;
            if (response == 0)
                results.insert(QStringLiteral("uris"), QStringList {chosenUri});
            signal << response << results;
            m_bus.send(signal);
        });
        return QDBusObjectPath(path);
    }

    QDBusConnection m_bus;
};

// A session bus of the test's own (dbus-daemon), so that no desktop's portal answers.
class PortalFileChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000)) << "dbus-daemon did not start";
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
    }
    void TearDown() override
    {
        portal.reset();
        for (const QString& name : {QStringLiteral("portal"), QStringLiteral("client")})
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    void startPortal()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        ASSERT_TRUE(bus.isConnected());
        portal = std::make_unique<StandInPortal>(bus);
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get(),
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    QDBusConnection client() const { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }

    std::unique_ptr<StandInPortal> portal;

private:
    QProcess m_daemon;
    QString m_address;
};

const FileChoice exportChoice {FileChoice::Kind::Save,
                               QStringLiteral("Export Zivadari"),
                               QStringLiteral("Export"),
                               {QStringLiteral("JSON (*.json)")},
                               QStringLiteral("/home/ada/Documents"),
                               QStringLiteral("zivadari.json")};

} // namespace

TEST_F(PortalFileChooserTest, TheChosenFileComesBackAsItsPath)
{
    startPortal();
    portal->chosenUri = QStringLiteral("file:///home/ada/Documents/my%20snippets.json");
    PortalFileChooser chooser(client());
    ASSERT_TRUE(chooser.isAvailable());
    const FileChooserAnswer answer = chooser.choose(exportChoice, QStringLiteral("x11:3a00007"));
    EXPECT_EQ(answer,
              (FileChooserAnswer {FileChooserAnswer::Outcome::Chosen,
                                  QStringLiteral("/home/ada/Documents/my snippets.json")}));
    EXPECT_EQ(portal->method, QStringLiteral("SaveFile"));
    EXPECT_EQ(portal->parentWindow, QStringLiteral("x11:3a00007"));
    EXPECT_EQ(portal->title, QStringLiteral("Export Zivadari"));
    EXPECT_EQ(portal->options.value(QStringLiteral("current_name")).toString(), QStringLiteral("zivadari.json"));
    EXPECT_EQ(portal->options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Export"));
    EXPECT_EQ(portal->options.value(QStringLiteral("current_folder")).toByteArray(),
              QByteArray("/home/ada/Documents\0", 20));
    EXPECT_TRUE(portal->options.value(QStringLiteral("modal")).toBool());
    EXPECT_EQ(portal->options.value(QStringLiteral("filters")).value<QDBusArgument>().currentSignature(),
              QStringLiteral("a(sa(us))"));

    FileChoice open = exportChoice;
    open.kind = FileChoice::Kind::Open;
    portal->chosenUri = QStringLiteral("file:///tmp/import.json");
    EXPECT_EQ(chooser.choose(open, {}).path, QStringLiteral("/tmp/import.json"));
    EXPECT_EQ(portal->method, QStringLiteral("OpenFile"));
    EXPECT_FALSE(portal->options.contains(QStringLiteral("current_name")));
}

// A cancel is the user's answer; a file that is not local, or no portal at all, is no answer, and the program
// shows its own chooser instead.
TEST_F(PortalFileChooserTest, CancelAndMissingPortalAreToldApart)
{
    {
        PortalFileChooser chooser(client());
        EXPECT_FALSE(chooser.isAvailable());
        EXPECT_EQ(chooser.choose(exportChoice, {}).outcome, FileChooserAnswer::Outcome::Failed);
    }
    startPortal();
    PortalFileChooser chooser(client());
    portal->response = 1;
    EXPECT_EQ(chooser.choose(exportChoice, {}).outcome, FileChooserAnswer::Outcome::Cancelled);
    portal->response = 0;
    portal->chosenUri = QStringLiteral("sftp://server/home/ada/zivadari.json");
    EXPECT_EQ(chooser.choose(exportChoice, {}).outcome, FileChooserAnswer::Outcome::Failed);
}

// Qt's name filters reach the portal as its filters: a name and its globs (kind 0) each.
TEST_F(PortalFileChooserTest, NameFiltersBecomeGlobsUnderTheirNames)
{
    startPortal();
    portal->chosenUri = QStringLiteral("file:///tmp/a.png");
    PortalFileChooser chooser(client());
    FileChoice picture;
    picture.title = QStringLiteral("Insert Picture");
    picture.nameFilters = {QStringLiteral("Pictures (*.png *.jpg)"), QStringLiteral("*.json")};
    ASSERT_EQ(chooser.choose(picture, {}).outcome, FileChooserAnswer::Outcome::Chosen);
    const QDBusArgument filters = portal->options.value(QStringLiteral("filters")).value<QDBusArgument>();
    ASSERT_EQ(filters.currentSignature(), QStringLiteral("a(sa(us))"));
    QStringList read;
    filters.beginArray();
    while (!filters.atEnd()) {
        QString name;
        filters.beginStructure();
        filters >> name;
        QStringList globs;
        filters.beginArray();
        while (!filters.atEnd()) {
            uint kind = 9;
            QString glob;
            filters.beginStructure();
            filters >> kind >> glob;
            filters.endStructure();
            globs << QString::number(kind) + QLatin1Char(':') + glob;
        }
        filters.endArray();
        filters.endStructure();
        read << name + QLatin1Char('=') + globs.join(QLatin1Char(','));
    }
    filters.endArray();
    EXPECT_EQ(read, (QStringList {QStringLiteral("Pictures=0:*.png,0:*.jpg"), QStringLiteral("*.json=0:*.json")}));
}

#include "PortalFileChooserTest.moc"
