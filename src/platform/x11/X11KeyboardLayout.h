#pragma once

#include "platform/KeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>

namespace zv {

class X11Display;

// The keyboard layout of the X server through xkbcommon: the keymap of the core keyboard and the current group,
// kept in step with the server's keymap and state notifications.
class X11KeyboardLayout final : public KeyboardLayout
{
public:
    explicit X11KeyboardLayout(X11Display& display);
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    bool isValid() const { return m_keymap != nullptr; }

    std::optional<QString> characterForKeyCode(int keyCode) const override;

    // The server's current keymap and the context it was compiled in; null without XKB.
    xkb_keymap* keymap() const { return m_keymap; }
    xkb_context* context() const { return m_context; }

    // The X key and the modifiers to hold (core mask) for typing `keysym` in the current group, with the locks
    // (Caps Lock, Num Lock) as they are now; nothing when no key of the current group types it.
    struct Stroke
    {
        int xKeyCode = 0;
        unsigned modifiers = 0;
    };
    std::optional<Stroke> strokeForKeysym(xkb_keysym_t keysym) const;

    // Reads keymap and state from the server again (after a mapping change).
    void reload();
    // Goes up with every reload, so that what was read of the keymap elsewhere is known to be stale.
    int generation() const { return m_generation; }

private:
    void handleXkbEvent(void* event);
    xkb_layout_index_t group() const;
    xkb_keysym_t plainKeysym(int xKeyCode) const;

    X11Display& m_display;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    int m_deviceId = -1;
    int m_handler = 0;
    int m_generation = 0;
};

} // namespace zv
