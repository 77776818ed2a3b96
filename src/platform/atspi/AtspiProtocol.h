#pragma once

#include <QString>

// The names and numbers of AT-SPI as it is spoken over D-Bus: the services, paths and interfaces asked, and the
// values of its enumerations that the queries use.
namespace zv::atspi {

inline const QString BusLauncher = QStringLiteral("org.a11y.Bus");
inline const QString BusLauncherPath = QStringLiteral("/org/a11y/bus");
inline const QString BusDaemon = QStringLiteral("org.freedesktop.DBus");
inline const QString BusDaemonPath = QStringLiteral("/org/freedesktop/DBus");
inline const QString Registry = QStringLiteral("org.a11y.atspi.Registry");
inline const QString RegistryPath = QStringLiteral("/org/a11y/atspi/registry");
inline const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
inline const QString NullPath = QStringLiteral("/org/a11y/atspi/null");
inline const QString Accessible = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString Application = QStringLiteral("org.a11y.atspi.Application");
inline const QString Text = QStringLiteral("org.a11y.atspi.Text");
inline const QString Component = QStringLiteral("org.a11y.atspi.Component");
inline const QString Collection = QStringLiteral("org.a11y.atspi.Collection");
inline const QString EventObject = QStringLiteral("org.a11y.atspi.Event.Object");
inline const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
// The event the registry is asked to have applications send: a change of an element's "focused" state.
inline const QString FocusEvent = QStringLiteral("object:state-changed:focused");

// Bits of the state set GetState answers with (two 32-bit words, the lower first).
enum State : int {
    StateActive = 1,
    StateDefunct = 6,
    StateFocused = 12,
};

enum Role : unsigned {
    RolePasswordText = 40,
    RoleApplication = 75,
};

enum Granularity : unsigned {
    GranularityLine = 3,
};

enum MatchType : int {
    MatchAll = 1,
    MatchNone = 3,
};

enum SortOrder : unsigned {
    SortCanonical = 1,
};

enum CoordType : unsigned {
    CoordScreen = 0,
};

} // namespace zv::atspi
