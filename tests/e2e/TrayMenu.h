#pragma once

// The program's tray icon, hosted by trayer, and its menu worked with the keyboard as a user does.
// Include after Qt headers: Xlib's macros break them.

#include "E2ESupport.h"
#include "ProgramRun.h"

#include <QString>
#include <QStringList>

#include <algorithm>

#include "XWindows.h"

namespace zv::e2e {

// Opens the tray menu with a click on the icon and presses `keys` in it. Counted from the bottom row (Quit), which
// is the same in every state: Up from no choice selects the last row.
inline void chooseInTrayMenu(qint64 pid, const QStringList& keys)
{
    QString icon;
    ASSERT_TRUE(waitUntil([&] { return !(icon = windowNamed(pid, "Lumeno Zivadari")).isEmpty(); }, 10000))
        << "no tray icon";
    // Away from the icon first: its tooltip is a window of its own.
    xdotool({"mousemove", "640", "700"});
    settle(500);
    const QStringList before = visibleWindows(pid);
    const auto opened = [&] {
        const QStringList now = visibleWindows(pid);
        return std::any_of(now.begin(), now.end(), [&](const QString& window) { return !before.contains(window); });
    };
    // A click that lands while the tray is still placing the icon is lost (seen once in CI); a user clicks again.
    bool shown = false;
    for (int click = 0; click < 2 && !shown; ++click) {
        xdotool({"mousemove", "--window", icon, "11", "12", "click", "1"});
        shown = waitUntil(opened, 3000);
    }
    ASSERT_TRUE(shown) << "the tray menu did not open";
    xdotool(QStringList {"key", "--delay", "80"} + keys);
}

inline const QStringList pauseForOneHour {"Up", "Up", "Up", "Up", "Up", "Up", "Right", "Return"};
inline const QStringList resumeExpansion {"Up", "Up", "Up", "Up", "Up", "Up", "Return"};
inline const QStringList aboutZivadari {"Up", "Up", "Return"};
inline const QStringList quitProgram {"Up", "Return"};

inline const QStringList openSettings {"Up", "Up", "Up", "Up", "Up", "Return"};
inline const QString settingsTitle = QStringLiteral("Zivadari");

inline QString openSettingsFromTheTray(const RunningApp& app)
{
    chooseInTrayMenu(app.pid(), openSettings);
    QString window;
    waitUntil([&] { return !(window = windowNamed(app.pid(), settingsTitle)).isEmpty(); }, 10000);
    return window;
}

} // namespace zv::e2e
