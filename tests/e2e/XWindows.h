#pragma once

// The X server's top-level windows as xdotool finds them: by process, by title, new ones as they appear.
// Include after Qt headers: Xlib's macros break them.

#include "E2ESupport.h"

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zv::e2e {

// The visible top-level windows of process `pid`, as xdotool finds them.
inline QStringList visibleWindows(qint64 pid)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    if (!search.waitForFinished(3000)) {
        search.kill();
        search.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The first visible window that xdotool finds by `criteria` within `ms`, waiting for one to appear; none otherwise.
// This xdotool ends its search with an X error when a window it reads goes away meanwhile, as the first windows of
// a starting browser or office suite do: it is asked again until the time is up.
inline QString firstVisibleWindow(const QStringList& criteria, int ms)
{
    const QDeadlineTimer deadline(ms);
    QString window;
    while (window.isEmpty() && !deadline.hasExpired()) {
        const qint64 seconds = std::max<qint64>(1, deadline.remainingTime() / 1000);
        QProcess search;
        search.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        search.start("timeout",
                     QStringList {QString::number(seconds), "xdotool", "search", "--sync", "--onlyvisible"} + criteria);
        search.waitForFinished(int(seconds) * 1000 + 5000);
        window = QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
        if (window.isEmpty())
            settle(200);
    }
    return window;
}

inline QString windowName(const QString& window)
{
    QProcess info;
    info.start("xdotool", {"getwindowname", window});
    info.waitForFinished(3000);
    return QString::fromUtf8(info.readAllStandardOutput()).trimmed();
}

// The sizes of the pictures in the window's icon property (_NET_WM_ICON: width, height, then the pixels, for each).
inline QList<QSize> windowIconSizes(const QString& window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QList<QSize> sizes;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window.toULong(), icon, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i + 1 < count; i += 2 + values[i] * values[i + 1])
            sizes << QSize(int(values[i]), int(values[i + 1]));
    }
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return sizes;
}

// The window's X geometry: its size, for clicks placed relative to it.
inline QSize windowSize(const QString& window)
{
    QProcess geometry;
    geometry.start("xdotool", {"getwindowgeometry", "--shell", window});
    if (!geometry.waitForFinished(3000))
        return {};
    const QString shell = QString::fromUtf8(geometry.readAllStandardOutput());
    return {shell.section("WIDTH=", 1).section('\n', 0, 0).toInt(),
            shell.section("HEIGHT=", 1).section('\n', 0, 0).toInt()};
}

// A visible window of process `pid` that is not among `before`, once one appears within `ms`; none otherwise.
inline QString newWindow(qint64 pid, const QStringList& before, int ms = 10000)
{
    QString found;
    waitUntil(
        [&] {
            for (const QString& window : visibleWindows(pid))
                if (!before.contains(window))
                    found = window;
            return !found.isEmpty();
        },
        ms);
    return found;
}

// Those of them titled `name`.
inline QStringList windowsNamed(qint64 pid, const QString& name)
{
    QStringList named;
    for (const QString& window : visibleWindows(pid))
        if (windowName(window) == name)
            named << window;
    return named;
}

inline QString windowNamed(qint64 pid, const QString& name)
{
    const QStringList found = windowsNamed(pid, name);
    return found.isEmpty() ? QString() : found.first();
}

// A top-level window of the program by its title, while it is mapped; nothing otherwise.
inline std::optional<Window> mappedWindow(const QString& title)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    if (!search.waitForFinished(3000))
        return std::nullopt;
    const QString id = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return Window(id.toULong());
}

} // namespace zv::e2e
