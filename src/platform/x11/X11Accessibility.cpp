#include "platform/x11/X11Accessibility.h"

#include "platform/x11/X11Display.h"

namespace zv {

X11Accessibility::X11Accessibility(const X11Display& display, std::function<bool()> passwordFocused,
                                   std::function<void()> checkPasswordFieldAgain)
    : m_display(display)
    , m_passwordFocused(std::move(passwordFocused))
    , m_checkPasswordFieldAgain(std::move(checkPasswordFieldAgain))
{ }

bool X11Accessibility::isTrusted() const
{
    // On a Wayland session the X server is only XWayland: it sees the keys of X11 windows alone.
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        return false;
    return m_display.isOpen() && m_display.hasRecord() && m_display.hasXTest();
}

} // namespace zv
