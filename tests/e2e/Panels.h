#pragma once

// The program's search and clipboard history panels, opened from the keyboard and watched on the X server.
// Include after Qt headers: Xlib's macros break them.

#include "E2ESupport.h"

#include <QString>

#include <chrono>
#include <optional>

#include "XConnection.h"
#include "XWindows.h"

namespace zv::e2e {

// The default shortcuts as the tests press them: free under every window manager the tests run under.
inline QString searchKeys()
{
    return QStringLiteral("ctrl+shift+space");
}
inline QString historyKeys()
{
    return QStringLiteral("ctrl+alt+space");
}

inline const QString searchTitle = QStringLiteral("Search Zivadari");
inline const QString historyTitle = QStringLiteral("Clipboard History");

// Presses `keys` with xdotool and waits until the panel `title` is mapped and has the keyboard; the time it took.
// A panel window already known is watched over the X connection alone, without starting a search program.
inline std::optional<double> openPanel(const XConnection& x, const QString& keys, const QString& title,
                                       std::optional<Window> panel = std::nullopt)
{
    const auto started = std::chrono::steady_clock::now();
    xdotool({"key", keys});
    const bool shown = waitUntil(
        [&] {
            if (!panel)
                panel = mappedWindow(title);
            return panel && x.isMapped(*panel) && x.hasFocus(*panel);
        },
        5000);
    if (!shown)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

inline bool panelGone(const XConnection& x, const QString& title)
{
    return waitUntil([&] { return !mappedWindow(title); }, 5000);
}

// Waits until the panel `title` is mapped and has the keyboard.
inline bool panelHasTheKeyboard(const XConnection& x, const QString& title)
{
    return waitUntil(
        [&] {
            const std::optional<Window> panel = mappedWindow(title);
            return panel && x.isMapped(*panel) && x.hasFocus(*panel);
        },
        10000);
}

} // namespace zv::e2e
