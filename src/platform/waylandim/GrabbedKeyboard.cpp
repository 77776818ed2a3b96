#include "GrabbedKeyboard.h"

#include "platform/KeyCodes.h"

namespace zv {

namespace {

// The character a keysym types by itself; nothing for keys that type no text (BackSpace, Return, arrows).
QString plainText(xkb_keysym_t keysym)
{
    const char32_t c = xkb_keysym_to_utf32(keysym);
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return {};
    return QString::fromUcs4(&c, 1);
}

} // namespace

GrabbedKeyboard::GrabbedKeyboard(Ports ports, const QByteArray& composeLocale)
    : m_ports(std::move(ports))
    , m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
    , m_compose(composeLocale)
{ }

GrabbedKeyboard::~GrabbedKeyboard()
{
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

bool GrabbedKeyboard::setKeymap(const QByteArray& keymap)
{
    xkb_keymap* compiled = m_context
        ? xkb_keymap_new_from_buffer(m_context, keymap.constData(), size_t(keymap.size()), XKB_KEYMAP_FORMAT_TEXT_V1,
                                     XKB_KEYMAP_COMPILE_NO_FLAGS)
        : nullptr;
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = compiled;
    m_state = compiled ? xkb_state_new(compiled) : nullptr;
    if (m_state)
        xkb_state_update_mask(m_state, m_modifiers.depressed, m_modifiers.latched, m_modifiers.locked, 0, 0,
                              m_modifiers.group);
    return m_state;
}

void GrabbedKeyboard::setModifiers(const Modifiers& modifiers)
{
    m_modifiers = modifiers;
    if (m_state)
        xkb_state_update_mask(m_state, modifiers.depressed, modifiers.latched, modifiers.locked, 0, 0, modifiers.group);
    m_ports.passModifiers(modifiers);
}

void GrabbedKeyboard::setActive(bool active)
{
    m_active = active;
    m_compose.reset();
}

void GrabbedKeyboard::resetCompose()
{
    m_compose.reset();
}

void GrabbedKeyboard::key(quint32 time, quint32 key, bool pressed, const InputMethodEngine::Handler& handler)
{
    m_lastTime = time;
    if (!pressed) {
        if (!m_kept.remove(key))
            m_ports.passKey(time, key, false);
        return;
    }
    if (m_active && m_state && handleKey(time, key, handler)) {
        m_kept.insert(key);
        return;
    }
    m_ports.passKey(time, key, true);
}

bool GrabbedKeyboard::movesCaretOrText(quint32 key) const
{
    if (!m_state)
        return false;
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(m_state, key + keys::evdevToX);
    const bool modifierKey = (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
        (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Last_Group_Lock);
    if (modifierKey)
        return false;
    const bool command = xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0 ||
        xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0 ||
        xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_LOGO, XKB_STATE_MODS_EFFECTIVE) > 0;
    return command || plainText(keysym).isEmpty();
}

// True when the key stays here: the handler used it, it begins or continues a sequence, or it completed one whose
// text went in as a commit (the key itself would type the sequence's last character).
bool GrabbedKeyboard::handleKey(quint32, quint32 key, const InputMethodEngine::Handler& handler)
{
    const xkb_keycode_t code = key + keys::evdevToX;
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(m_state, code);
    InputMethodKey typed;
    typed.keysym = keysym;
    typed.keycode = key;
    typed.state = m_modifiers.depressed | m_modifiers.latched;
    typed.keyCode = keys::keyCodeForXKeyCode(int(code));
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(m_state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    typed.flags = (active(XKB_MOD_NAME_SHIFT) ? keys::ShiftFlag : 0) |
        (active(XKB_MOD_NAME_CTRL) ? keys::CtrlFlag : 0) | (active(XKB_MOD_NAME_ALT) ? keys::AltFlag : 0) |
        (active(XKB_MOD_NAME_LOGO) ? keys::SuperFlag : 0);
    bool composed = false;
    switch (m_compose.feed(keysym)) {
    case KeysymCompose::Step::Plain:
        typed.text = plainText(keysym);
        break;
    case KeysymCompose::Step::Composing:
    case KeysymCompose::Step::Cancelled:
        return true;
    case KeysymCompose::Step::Composed:
        typed.text = m_compose.text();
        composed = true;
        break;
    }
    if (handler && handler({InputMethodEvent::Type::KeyDown, typed}))
        return true;
    if (composed)
        m_ports.commitText(typed.text);
    return composed;
}

// A composed character is committed, as no key of the keymap types it.
void GrabbedKeyboard::replay(const InputMethodKey& key)
{
    if (!key.text.isEmpty() && key.text != plainText(key.keysym)) {
        m_ports.commitText(key.text);
        return;
    }
    pressAndRelease(key.keycode, {key.state, 0, m_modifiers.locked, m_modifiers.group});
}

void GrabbedKeyboard::post(quint32 evdevKey, quint64 flags)
{
    pressAndRelease(evdevKey, modifiersFor(flags));
}

GrabbedKeyboard::Modifiers GrabbedKeyboard::modifiersFor(quint64 flags) const
{
    quint32 depressed = 0;
    const auto add = [&](quint64 flag, const char* name) {
        if (!(flags & flag) || !m_keymap)
            return;
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap, name);
        if (index != XKB_MOD_INVALID)
            depressed |= 1u << index;
    };
    add(keys::ShiftFlag, XKB_MOD_NAME_SHIFT);
    add(keys::CtrlFlag, XKB_MOD_NAME_CTRL);
    add(keys::AltFlag, XKB_MOD_NAME_ALT);
    add(keys::SuperFlag, XKB_MOD_NAME_LOGO);
    return {depressed, 0, m_modifiers.locked, m_modifiers.group};
}

// The field sees the key with the given modifiers, and the user's own modifier state again right after.
void GrabbedKeyboard::pressAndRelease(quint32 key, const Modifiers& modifiers)
{
    const bool differ = !(modifiers == m_modifiers);
    if (differ)
        m_ports.passModifiers(modifiers);
    m_ports.passKey(m_lastTime, key, true);
    m_ports.passKey(m_lastTime, key, false);
    if (differ)
        m_ports.passModifiers(m_modifiers);
}

} // namespace zv
