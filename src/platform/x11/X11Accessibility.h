#pragma once

#include "platform/Accessibility.h"
#include "platform/SessionType.h"

#include <functional>

namespace zv {

class X11Display;

// Watching and posting keys works in an X11 session whose server has RECORD and XTEST; nothing needs to be
// granted, and a server's extensions stay as they are for as long as the connection lasts, so the answer never
// changes and there is nothing to watch. Secret input is told by whoever knows the focused element (the accessibility
// bus). In a Wayland session the server is XWayland: a tap there would see the keys of X11 windows alone, and
// while it ran the input method engine would leave expansion to it, so it is not offered at all.
class X11Accessibility final : public Accessibility
{
public:
    X11Accessibility(const X11Display& display, SessionType session, std::function<bool()> passwordFocused,
                     std::function<void()> checkPasswordFieldAgain);

    bool isTrusted() const override;
    bool isSecureInput() const override { return m_passwordFocused && m_passwordFocused(); }
    void checkSecureInputAgain() const override
    {
        if (m_checkPasswordFieldAgain)
            m_checkPasswordFieldAgain();
    }

private:
    const X11Display& m_display;
    SessionType m_session;
    std::function<bool()> m_passwordFocused;
    std::function<void()> m_checkPasswordFieldAgain;
};

} // namespace zv
