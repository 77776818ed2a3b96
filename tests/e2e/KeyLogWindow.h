#pragma once

// A window of the test's own that logs the keys it receives.
// Include after Qt headers: Xlib's macros break them.

#include "E2ESupport.h"

#include <QProcess>
#include <QString>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zv::e2e {

// A window of the test's own that logs the key presses it receives, with the keysym they give and the state they
// came with. It takes no paste: an insertion into it keeps the user's keys held for the hold's longest time, long
// enough to press keys inside it on purpose.
class KeyLogWindow
{
public:
    struct Press
    {
        std::string keysym;
        bool shifted = false;
        bool operator==(const Press&) const = default;
    };

    KeyLogWindow()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 300, 100, 0, 0, 0);
        // The program expands only in windows that say which application they are.
        XClassHint hint {const_cast<char*>("keylog"), const_cast<char*>("KeyLog")};
        XSetClassHint(m_display, m_window, &hint);
        XSelectInput(m_display, m_window, KeyPressMask);
        // A key held on purpose across a hold must not repeat meanwhile.
        XKeyboardState keyboard;
        XGetKeyboardControl(m_display, &keyboard);
        m_autoRepeat = keyboard.global_auto_repeat == AutoRepeatModeOn;
        XAutoRepeatOff(m_display);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        m_focused =
            QProcess::execute("timeout", {"10", "xdotool", "windowfocus", "--sync", QString::number(m_window)}) == 0;
    }
    ~KeyLogWindow()
    {
        if (m_display) {
            if (m_autoRepeat)
                XAutoRepeatOn(m_display);
            XCloseDisplay(m_display);
        }
        focusEditor();
    }
    KeyLogWindow(const KeyLogWindow&) = delete;
    KeyLogWindow& operator=(const KeyLogWindow&) = delete;

    bool isFocused() const { return m_focused; }

    // Every press received so far.
    const std::vector<Press>& presses()
    {
        while (m_display && XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress)
                continue;
            char text[8];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            const char* name = XKeysymToString(keysym);
            m_presses.push_back({name ? name : "?", (event.xkey.state & ShiftMask) != 0});
        }
        return m_presses;
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    bool m_focused = false;
    bool m_autoRepeat = false;
    std::vector<Press> m_presses;
};

} // namespace zv::e2e
