#pragma once

#include <QByteArray>
#include <QString>

namespace zv {

// Started without a session bus, libdbus would "autolaunch" one through the X display on the first D-Bus call
// (and the accessibility daemons with it), all of which outlive the program. Before anything touches D-Bus,
// this names the bus to use, or an address that cannot connect, so that the features that need the bus
// (desktop settings, accessibility, revealing files) stay off instead.
class SessionBus
{
public:
    // The value DBUS_SESSION_BUS_ADDRESS should take: empty to leave a set address alone; the user's bus
    // socket in `runtimeDir` when one is there; else "disabled:", which no D-Bus library connects to.
    static QByteArray addressToUse(const QByteArray& currentAddress, const QString& runtimeDir);

    // Applies addressToUse to the environment, with a logged note when there is no bus. True when a bus is
    // named.
    static bool preventAutolaunch();
};

} // namespace zv
