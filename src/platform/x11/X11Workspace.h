#pragma once

#include "platform/Workspace.h"

#include <utility>

namespace zv {

class X11Display;

// The front application on X11: the window manager's active window (EWMH), or the window with the input focus
// when no window manager says; its _NET_WM_PID, the class of its WM_CLASS and the application id GTK sets.
class X11Workspace final : public Workspace
{
public:
    explicit X11Workspace(X11Display& display);
    ~X11Workspace() override;

    std::optional<RunningApplication> frontApplication() const override;
    // Through the file manager's FileManager1 service on the session bus.
    void revealFile(const QString& path) override;

private:
    void activeWindowChanged();
    unsigned long activeWindow() const;
    std::optional<RunningApplication> applicationOfWindow(unsigned long window) const;
    std::optional<QString> applicationId(unsigned long window) const;

    X11Display& m_display;
    int m_handler = 0;
    unsigned long m_activeAtom = 0, m_pidAtom = 0, m_applicationIdAtom = 0, m_utf8Atom = 0;
    std::optional<RunningApplication> m_lastFront;
    // The application of the last window asked about: the expander asks at every key press, and a window's
    // process and class do not change while it lives. Forgotten when the active window changes.
    mutable std::optional<std::pair<unsigned long, std::optional<RunningApplication>>> m_known;
};

} // namespace zv
