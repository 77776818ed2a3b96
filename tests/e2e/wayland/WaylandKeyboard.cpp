// The user's keyboard on a Wayland compositor for the end-to-end runs: one virtual keyboard that stays connected
// for a whole run and types what it reads from stdin. A virtual keyboard made for each string (wtype's way) loses
// its first keys: the compositor hands the new keyboard's keymap to the focused application while the first keys
// are already on their way. This one is made once, with the US layout, and the runs warm it up once.
//
//   wayland_keyboard            (WAYLAND_DISPLAY names the compositor)
//
// Commands, one a line; each is answered with "ok" once the compositor has taken its keys, or "error: WHY":
//   type MS TEXT     presses and releases the keys of TEXT (Shift where a character needs it), one key every MS
//   key COMBO        one chord: modifier names and a key name joined by '+' (ctrl+a, shift+Left, BackSpace)
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Where a keysym sits on the keymap: its key and the modifier keys that reach its level.
struct KeyPlace
{
    xkb_keycode_t keycode = 0;
    std::vector<xkb_keycode_t> modifiers;
};

class VirtualKeyboard
{
public:
    ~VirtualKeyboard()
    {
        if (m_keyboard)
            zwp_virtual_keyboard_v1_destroy(m_keyboard);
        if (m_display)
            wl_display_disconnect(m_display);
        xkb_state_unref(m_state);
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }

    // Connects, finds the seat and the virtual keyboard manager, and hands the compositor the keymap; the
    // problem in words when any of it fails.
    std::optional<std::string> connect()
    {
        m_display = wl_display_connect(nullptr);
        if (!m_display)
            return "cannot connect to the Wayland compositor (WAYLAND_DISPLAY)";
        wl_registry* registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(registry, &registryListener, this);
        wl_display_roundtrip(m_display);
        if (!m_seat)
            return "the compositor offers no seat";
        if (!m_manager)
            return "the compositor offers no virtual keyboard (zwp_virtual_keyboard_manager_v1)";
        m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_seat);
        if (auto problem = uploadKeymap())
            return problem;
        if (wl_display_roundtrip(m_display) < 0)
            return "the compositor closed the connection";
        return std::nullopt;
    }

    std::optional<std::string> type(int msPerKey, const std::u32string& text)
    {
        std::vector<KeyPlace> places;
        for (const char32_t c : text) {
            const xkb_keysym_t keysym = c == U'\n' ? XKB_KEY_Return : xkb_utf32_to_keysym(c);
            const auto place = m_places.find(keysym);
            if (place == m_places.end())
                return "no key types U+" + hex(c);
            places.push_back(place->second);
        }
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < places.size(); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(msPerKey * i));
            if (auto problem = chord(places[i]))
                return problem;
        }
        return std::nullopt;
    }

    std::optional<std::string> key(const std::string& combo)
    {
        KeyPlace place;
        std::stringstream parts(combo);
        std::string part;
        std::vector<std::string> names;
        while (std::getline(parts, part, '+'))
            names.push_back(part);
        if (names.empty())
            return "no key named";
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            const auto modifier = modifierKeys.find(names[i]);
            if (modifier == modifierKeys.end())
                return "unknown modifier " + names[i];
            const auto found = m_places.find(modifier->second);
            if (found == m_places.end())
                return "no key for modifier " + names[i];
            place.modifiers.push_back(found->second.keycode);
        }
        const xkb_keysym_t keysym = xkb_keysym_from_name(names.back().c_str(), XKB_KEYSYM_NO_FLAGS);
        const auto found = m_places.find(keysym);
        if (keysym == XKB_KEY_NoSymbol || found == m_places.end())
            return "unknown key " + names.back();
        place.keycode = found->second.keycode;
        // The key's own level modifiers (shift for '?') add to those asked for.
        place.modifiers.insert(place.modifiers.end(), found->second.modifiers.begin(), found->second.modifiers.end());
        return chord(place);
    }

private:
    static inline const std::map<std::string, xkb_keysym_t> modifierKeys {
        {"shift", XKB_KEY_Shift_L},
        {"ctrl", XKB_KEY_Control_L},
        {"alt", XKB_KEY_Alt_L},
        {"super", XKB_KEY_Super_L},
    };

    static std::string hex(char32_t c)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04X", unsigned(c));
        return buffer;
    }

    std::optional<std::string> uploadKeymap()
    {
        m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names {"evdev", "pc105", "us", "", ""};
        m_keymap = m_context ? xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        if (!m_keymap)
            return "cannot compile the US keymap (is xkb-data installed?)";
        m_state = xkb_state_new(m_keymap);
        findPlaces();

        char* text = xkb_keymap_get_as_string(m_keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        const bool written = fd >= 0 && write(fd, text, size) == ssize_t(size);
        std::free(text);
        if (!written)
            return "cannot write the keymap for the compositor";
        zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
        close(fd);
        return std::nullopt;
    }

    // Every keysym of the first layout, at its lowest level, with the modifier keys that reach that level.
    void findPlaces()
    {
        std::map<xkb_mod_mask_t, xkb_keycode_t> modifierKeycodes;
        for (const auto& [name, keysym] : modifierKeys) {
            (void)name;
            if (const auto keycode = firstKeycode(keysym))
                modifierKeycodes[modMaskOf(keysym)] = *keycode;
        }
        for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap); keycode <= xkb_keymap_max_keycode(m_keymap);
             ++keycode) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(m_keymap, keycode, 0);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, level, &syms) != 1)
                    continue;
                xkb_mod_mask_t mask = 0;
                if (level > 0 && xkb_keymap_key_get_mods_for_level(m_keymap, keycode, 0, level, &mask, 1) < 1)
                    continue;
                KeyPlace place {keycode, {}};
                for (const auto& [modMask, modifierKeycode] : modifierKeycodes)
                    if (mask & modMask) {
                        place.modifiers.push_back(modifierKeycode);
                        mask &= ~modMask;
                    }
                // A level that needs a modifier no key here sets (Caps Lock, AltGr) is left out.
                if (mask == 0)
                    m_places.try_emplace(syms[0], place);
            }
        }
    }

    std::optional<xkb_keycode_t> firstKeycode(xkb_keysym_t keysym) const
    {
        for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap); keycode <= xkb_keymap_max_keycode(m_keymap);
             ++keycode) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms) == 1 && syms[0] == keysym)
                return keycode;
        }
        return std::nullopt;
    }

    // The modifier a modifier key sets, found by pressing it on a scratch state.
    xkb_mod_mask_t modMaskOf(xkb_keysym_t keysym) const
    {
        const auto keycode = firstKeycode(keysym);
        if (!keycode)
            return 0;
        xkb_state* scratch = xkb_state_new(m_keymap);
        xkb_state_update_key(scratch, *keycode, XKB_KEY_DOWN);
        const xkb_mod_mask_t mask = xkb_state_serialize_mods(scratch, XKB_STATE_MODS_DEPRESSED);
        xkb_state_unref(scratch);
        return mask;
    }

    // Presses the modifier keys, taps the key and lets the modifiers go, as fingers do.
    std::optional<std::string> chord(const KeyPlace& place)
    {
        for (const xkb_keycode_t modifier : place.modifiers)
            send(modifier, XKB_KEY_DOWN);
        send(place.keycode, XKB_KEY_DOWN);
        send(place.keycode, XKB_KEY_UP);
        for (auto it = place.modifiers.rbegin(); it != place.modifiers.rend(); ++it)
            send(*it, XKB_KEY_UP);
        if (wl_display_roundtrip(m_display) < 0)
            return "the compositor closed the connection";
        return std::nullopt;
    }

    // One key event, with the modifier state it leaves behind (the protocol carries the two separately).
    void send(xkb_keycode_t keycode, xkb_key_direction direction)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
        // The protocol speaks evdev codes, xkb keycodes less 8.
        zwp_virtual_keyboard_v1_key(m_keyboard, uint32_t(ms.count()), keycode - 8,
                                    direction == XKB_KEY_DOWN ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                              : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (xkb_state_update_key(m_state, keycode, direction) & XKB_STATE_MODS_EFFECTIVE)
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
                                              xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED),
                                              xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED),
                                              xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
        wl_display_flush(m_display);
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        auto* self = static_cast<VirtualKeyboard*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
            self->m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
    static inline const wl_registry_listener registryListener {&VirtualKeyboard::global,
                                                               &VirtualKeyboard::globalRemove};

    wl_display* m_display = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    std::map<xkb_keysym_t, KeyPlace> m_places;
};

std::u32string decodeUtf8(const std::string& bytes)
{
    std::u32string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char lead = bytes[i];
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < bytes.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        text.push_back(c);
        i += length;
    }
    return text;
}

std::optional<std::string> run(VirtualKeyboard& keyboard, const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "key") {
        std::string combo;
        words >> combo;
        return keyboard.key(combo);
    }
    if (command == "type") {
        int ms = 0;
        if (!(words >> ms) || ms < 0)
            return "type needs a time per key in ms";
        // The text is the rest of the line after the one space that ends the time.
        std::string text;
        if (words.get() == ' ')
            std::getline(words, text);
        return keyboard.type(ms, decodeUtf8(text));
    }
    return "unknown command: " + command;
}

} // namespace

int main()
{
    VirtualKeyboard keyboard;
    if (const auto problem = keyboard.connect()) {
        std::cerr << "wayland_keyboard: " << *problem << '\n';
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto problem = run(keyboard, line);
        std::cout << (problem ? "error: " + *problem : std::string("ok")) << std::endl;
    }
    return 0;
}
