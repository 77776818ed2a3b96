#include "EtcMachineId.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QStringList>

namespace zv {

namespace {

// Fixed for the application, so that one computer always gives the same id.
const QByteArray kApplicationKey = QByteArrayLiteral("com.vexo.LumenoZivadari machine id v1");

bool isMachineId(const QByteArray& id)
{
    if (id.size() != 32)
        return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

EtcMachineId::EtcMachineId(QStringList paths)
    : m_paths(std::move(paths))
{ }

QStringList EtcMachineId::defaultPaths()
{
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

std::optional<QString> EtcMachineId::appSpecificId() const
{
    for (const QString& path : m_paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (auto id = derive(file.read(256)))
            return id;
    }
    return std::nullopt;
}

std::optional<QString> EtcMachineId::derive(const QByteArray& machineIdFile)
{
    const QByteArray id = machineIdFile.trimmed().toLower();
    if (!isMachineId(id))
        return std::nullopt;
    const QByteArray mac = QMessageAuthenticationCode::hash(id, kApplicationKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toHex());
}

} // namespace zv
