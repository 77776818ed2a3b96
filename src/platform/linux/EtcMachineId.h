#pragma once

#include "platform/MachineId.h"

#include <QByteArray>
#include <QStringList>

namespace zv {

// The system's machine id (/etc/machine-id, else /var/lib/dbus/machine-id), turned into this application's own
// id by HMAC-SHA-256 under a key of the application, as systemd's app-specific ids are: other programs cannot
// link it to the machine id or to their own ids.
class EtcMachineId final : public MachineId
{
public:
    explicit EtcMachineId(QStringList paths = defaultPaths());

    static QStringList defaultPaths();
    std::optional<QString> appSpecificId() const override;

    // The derivation itself: nothing for a text that is not a machine id (32 hexadecimal digits after trimming).
    static std::optional<QString> derive(const QByteArray& machineIdFile);

private:
    QStringList m_paths;
};

} // namespace zv
