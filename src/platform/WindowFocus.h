#pragma once

#include <QRect>
#include <QtGlobal>

#include <optional>

namespace zv {

// The keyboard focus between top-level windows of the desktop. A floating panel takes the keyboard while it is
// open (X11 gives keys only to the active window), so it remembers the window that had it and hands the keyboard
// back before anything is pasted there. Windows are the window system's ids.
class WindowFocus
{
public:
    using WindowId = quint64;

    virtual ~WindowFocus() = default;

    // The window that has the keyboard now; nothing when none does or there is no desktop.
    virtual std::optional<WindowId> activeWindow() const = 0;
    // Where `window` lies on the desktop in device pixels, its inside without the window manager's frame; nothing
    // when it no longer exists.
    virtual std::optional<QRect> windowGeometry(WindowId window) const = 0;
    // Gives the keyboard back to `window`; nothing happens when it no longer exists.
    virtual void activate(WindowId window) = 0;
    // Asks the window manager to keep `window` (one of ours, just shown) on every desktop. A window manager places a
    // window on a workspace when it maps it, so the request comes after the showing: asked before, some take "all
    // desktops" for a workspace number and put the window on their last workspace, out of sight.
    virtual void showOnAllDesktops(WindowId window) = 0;
};

} // namespace zv
