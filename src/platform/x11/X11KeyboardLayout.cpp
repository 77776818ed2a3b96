#include "platform/x11/X11KeyboardLayout.h"

#include "platform/KeyCodes.h"
#include "platform/x11/X11Display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace zv {

namespace {

std::optional<QString> textOfKeysym(xkb_keysym_t keysym)
{
    const uint32_t code = xkb_keysym_to_utf32(keysym);
    if (code == 0 || code < 0x20 || code == 0x7f)
        return std::nullopt;
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

} // namespace

X11KeyboardLayout::X11KeyboardLayout(X11Display& display)
    : m_display(display)
{
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!display.isOpen() || display.xkbEventBase() < 0 || !m_context)
        return;
    xcb_connection_t* connection = XGetXCBConnection(display.display());
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return;
    m_deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    XkbSelectEvents(display.display(), XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask);
    reload();
    m_handler = display.addEventHandler([this](XEvent& event) {
        if (event.type == m_display.xkbEventBase())
            handleXkbEvent(&event);
    });
}

X11KeyboardLayout::~X11KeyboardLayout()
{
    if (m_handler)
        m_display.removeEventHandler(m_handler);
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

void X11KeyboardLayout::reload()
{
    ++m_generation;
    if (m_deviceId < 0)
        return;
    xcb_connection_t* connection = XGetXCBConnection(m_display.display());
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(m_context, connection, m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return;
    xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, m_deviceId);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;
}

void X11KeyboardLayout::handleXkbEvent(void* raw)
{
    auto* event = static_cast<XkbEvent*>(raw);
    switch (event->any.xkb_type) {
    case XkbNewKeyboardNotify:
    case XkbMapNotify:
        reload();
        break;
    case XkbStateNotify:
        if (m_state) {
            const XkbStateNotifyEvent& s = event->state;
            xkb_state_update_mask(m_state, s.base_mods, s.latched_mods, s.locked_mods, s.base_group, s.latched_group,
                                  s.locked_group);
        }
        break;
    default:
        break;
    }
}

xkb_layout_index_t X11KeyboardLayout::group() const
{
    return m_state ? xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE) : 0;
}

xkb_keysym_t X11KeyboardLayout::plainKeysym(int xKeyCode) const
{
    if (!m_keymap)
        return XKB_KEY_NoSymbol;
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(m_keymap, xKeyCode, group(), 0, &syms);
    return count == 1 ? syms[0] : XKB_KEY_NoSymbol;
}

std::optional<QString> X11KeyboardLayout::characterForKeyCode(int keyCode) const
{
    const auto xKey = keys::xKeyCode(keyCode);
    if (!xKey)
        return std::nullopt;
    return textOfKeysym(plainKeysym(*xKey));
}

std::optional<X11KeyboardLayout::Stroke> X11KeyboardLayout::strokeForKeysym(xkb_keysym_t keysym) const
{
    if (!m_keymap || !m_state || keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    const xkb_mod_mask_t locked = xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED);
    const xkb_layout_index_t layout = group();
    xkb_state* scratch = xkb_state_new(m_keymap);
    if (!scratch)
        return std::nullopt;
    // Shift and the third-level shift (Mod5 on every common layout) reach the characters printed on a key.
    const unsigned candidates[] = {0, ShiftMask, Mod5Mask, ShiftMask | Mod5Mask};
    std::optional<Stroke> found;
    const xkb_keycode_t min = xkb_keymap_min_keycode(m_keymap), max = xkb_keymap_max_keycode(m_keymap);
    for (const unsigned mods : candidates) {
        for (xkb_keycode_t key = min; key <= max && key < 256 && !found; ++key) {
            xkb_state_update_mask(scratch, mods, 0, locked, 0, 0, layout);
            if (xkb_state_key_get_one_sym(scratch, key) == keysym)
                found = Stroke {int(key), mods};
        }
        if (found)
            break;
    }
    xkb_state_unref(scratch);
    return found;
}

} // namespace zv
