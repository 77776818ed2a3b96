#pragma once

#include <QString>
#include <QtGlobal>

namespace zv {

// The kind of graphical session the program runs in, which decides how it sees and edits other applications'
// text: in an X11 session the key tap watches the X server and posts keys to it; in a Wayland session the X server
// is only XWayland, which sees the keys of X11 windows alone, so expansion goes through the input method engine.
enum class SessionType { X11, Wayland };

// XDG_SESSION_TYPE as the login manager sets it decides; without a graphical one ("tty" for a compositor started
// from a console, or nothing at all) a Wayland display in the environment does.
inline SessionType sessionTypeOf(const QString& xdgSessionType, const QString& waylandDisplay)
{
    if (xdgSessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return SessionType::Wayland;
    if (xdgSessionType.compare(QLatin1String("x11"), Qt::CaseInsensitive) == 0)
        return SessionType::X11;
    return waylandDisplay.isEmpty() ? SessionType::X11 : SessionType::Wayland;
}

inline SessionType currentSessionType()
{
    return sessionTypeOf(qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}

} // namespace zv
