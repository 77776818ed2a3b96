#include "app/SessionBus.h"
#include "support/TempDir.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zv;

namespace {
// A listening socket file, as a session bus leaves at $XDG_RUNTIME_DIR/bus.
int makeSocketFile(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}
} // namespace

TEST(SessionBus, NamesABusOrOneThatCannotConnect)
{
    test::TempDir withBus;
    const int socket = makeSocketFile(withBus.file(QStringLiteral("bus")));
    test::TempDir withoutBus;
    test::TempDir withFileNamedBus;
    QFile plain(withFileNamedBus.file(QStringLiteral("bus")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));

    struct Case
    {
        const char* name;
        QByteArray current;
        QString runtimeDir;
        QByteArray expected;
    };
    const Case cases[] = {
        {"an address is set", "unix:path=/run/user/1/bus", withoutBus.path(), {}},
        {"the user's bus socket", {}, withBus.path(), "unix:path=" + QFile::encodeName(withBus.file("bus"))},
        {"no socket", {}, withoutBus.path(), "disabled:"},
        {"a plain file named bus", {}, withFileNamedBus.path(), "disabled:"},
        {"no runtime folder", {}, QString(), "disabled:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionBus::addressToUse(c.current, c.runtimeDir), c.expected);
    }
    ::close(socket);
}

// With a display and no bus address, libdbus would start a bus through X11; the program's first D-Bus use
// must instead find no bus, at once.
TEST(SessionBus, WithoutABusNothingIsLaunched)
{
    test::TempDir runtime;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("DISPLAY", ":4711");
    EXPECT_FALSE(SessionBus::preventAutolaunch());
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));

    const QDBusConnection bus = QDBusConnection::sessionBus();
    EXPECT_FALSE(bus.isConnected());
    EXPECT_FALSE(bus.lastError().message().contains(QLatin1String("autolaunch"), Qt::CaseInsensitive))
        << bus.lastError().message().toStdString();
}
