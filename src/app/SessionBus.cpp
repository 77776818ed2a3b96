#include "SessionBus.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {
const QByteArray noBus = "disabled:";

// The bus socket a session manager starts at $XDG_RUNTIME_DIR/bus, when it is a socket of ours.
bool isOwnSocket(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        info.st_uid == ::geteuid();
}
} // namespace

QByteArray SessionBus::addressToUse(const QByteArray& currentAddress, const QString& runtimeDir)
{
    if (!currentAddress.isEmpty())
        return {};
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir)) {
        const QString socket = QDir(runtimeDir).filePath(QStringLiteral("bus"));
        if (isOwnSocket(socket))
            return "unix:path=" + QFile::encodeName(socket);
    }
    return noBus;
}

bool SessionBus::preventAutolaunch()
{
    const QByteArray address =
        addressToUse(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (address.isEmpty())
        return true;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    if (address != noBus)
        return true;
    qCInfo(log::app) << "no session bus: desktop settings, accessibility and revealing files stay off";
    return false;
}

} // namespace zv
