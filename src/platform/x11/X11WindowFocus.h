#pragma once

#include "platform/SessionType.h"
#include "platform/WindowFocus.h"

namespace zv {

class X11Display;

// The keyboard focus on X11: the window manager's active window (EWMH _NET_ACTIVE_WINDOW), or the X input focus
// where no window manager runs. Activation goes through the window manager when one announces itself, so that it
// raises the window and keeps its own idea of the active window; without one the input focus is set directly.
class X11WindowFocus final : public WindowFocus
{
public:
    // In a Wayland session the X server is XWayland, which does not see the Wayland windows: it tells no window's
    // geometry there, since the window with the keyboard may be one it does not know.
    explicit X11WindowFocus(X11Display& display, SessionType session = SessionType::X11);

    std::optional<WindowId> activeWindow() const override;
    std::optional<QRect> windowGeometry(WindowId window) const override;
    void activate(WindowId window) override;
    void showOnAllDesktops(WindowId window) override;

private:
    bool hasWindowManager() const;

    X11Display& m_display;
    SessionType m_session;
    unsigned long m_activeAtom = 0;
    unsigned long m_checkAtom = 0;
    unsigned long m_desktopAtom = 0;
};

} // namespace zv
