#include "platform/x11/X11Accessibility.h"

#include "platform/x11/X11Display.h"

namespace zv {

X11Accessibility::X11Accessibility(const X11Display& display, SessionType session,
                                   std::function<bool()> passwordFocused, std::function<void()> checkPasswordFieldAgain)
    : m_display(display)
    , m_session(session)
    , m_passwordFocused(std::move(passwordFocused))
    , m_checkPasswordFieldAgain(std::move(checkPasswordFieldAgain))
{ }

bool X11Accessibility::isTrusted() const
{
    if (m_session == SessionType::Wayland)
        return false;
    return m_display.isOpen() && m_display.hasRecord() && m_display.hasXTest();
}

} // namespace zv
