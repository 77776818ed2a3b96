#include "ShortcutKeyRules.h"

#include <QKeyEvent>

#include <utility>

namespace zv::ShortcutKeyRules {

Decision decide(int keyCode, quint64 flags)
{
    const quint64 m = flags & keys::ModifierFlags;
    const KeyShortcut shortcut {quint32(keyCode), m};
    if (m == 0) {
        if (keyCode == keys::Delete || keyCode == keys::ForwardDelete)
            return {Outcome::Clear, std::nullopt};
        if (keyCode == keys::Escape)
            return {Outcome::Cancel, std::nullopt};
    }
    if (KeyShortcut::functionKeyCodes().contains(quint32(keyCode)) || (m & shortcutModifiers) != 0)
        return {Outcome::Record, shortcut};
    return {Outcome::Refuse, std::nullopt};
}

namespace {

// Keys by what Qt calls them, for events without an X key code (other platforms, events made by tests).
constexpr std::pair<int, int> qtKeyTable[] = {
    {Qt::Key_A, keys::A},
    {Qt::Key_B, keys::B},
    {Qt::Key_C, keys::C},
    {Qt::Key_D, keys::D},
    {Qt::Key_E, keys::E},
    {Qt::Key_F, keys::F},
    {Qt::Key_G, keys::G},
    {Qt::Key_H, keys::H},
    {Qt::Key_I, keys::I},
    {Qt::Key_J, keys::J},
    {Qt::Key_K, keys::K},
    {Qt::Key_L, keys::L},
    {Qt::Key_M, keys::M},
    {Qt::Key_N, keys::N},
    {Qt::Key_O, keys::O},
    {Qt::Key_P, keys::P},
    {Qt::Key_Q, keys::Q},
    {Qt::Key_R, keys::R},
    {Qt::Key_S, keys::S},
    {Qt::Key_T, keys::T},
    {Qt::Key_U, keys::U},
    {Qt::Key_V, keys::V},
    {Qt::Key_W, keys::W},
    {Qt::Key_X, keys::X},
    {Qt::Key_Y, keys::Y},
    {Qt::Key_Z, keys::Z},
    {Qt::Key_0, keys::Digit0},
    {Qt::Key_1, keys::Digit1},
    {Qt::Key_2, keys::Digit2},
    {Qt::Key_3, keys::Digit3},
    {Qt::Key_4, keys::Digit4},
    {Qt::Key_5, keys::Digit5},
    {Qt::Key_6, keys::Digit6},
    {Qt::Key_7, keys::Digit7},
    {Qt::Key_8, keys::Digit8},
    {Qt::Key_9, keys::Digit9},
    {Qt::Key_Space, keys::Space},
    {Qt::Key_Return, keys::Return},
    {Qt::Key_Enter, keys::KeypadEnter},
    {Qt::Key_Tab, keys::Tab},
    {Qt::Key_Backspace, keys::Delete},
    {Qt::Key_Delete, keys::ForwardDelete},
    {Qt::Key_Escape, keys::Escape},
    {Qt::Key_Home, keys::Home},
    {Qt::Key_End, keys::End},
    {Qt::Key_PageUp, keys::PageUp},
    {Qt::Key_PageDown, keys::PageDown},
    {Qt::Key_Left, keys::LeftArrow},
    {Qt::Key_Right, keys::RightArrow},
    {Qt::Key_Up, keys::UpArrow},
    {Qt::Key_Down, keys::DownArrow},
    {Qt::Key_F1, keys::F1},
    {Qt::Key_F2, keys::F2},
    {Qt::Key_F3, keys::F3},
    {Qt::Key_F4, keys::F4},
    {Qt::Key_F5, keys::F5},
    {Qt::Key_F6, keys::F6},
    {Qt::Key_F7, keys::F7},
    {Qt::Key_F8, keys::F8},
    {Qt::Key_F9, keys::F9},
    {Qt::Key_F10, keys::F10},
    {Qt::Key_F11, keys::F11},
    {Qt::Key_F12, keys::F12},
    {Qt::Key_F13, keys::F13},
    {Qt::Key_F14, keys::F14},
    {Qt::Key_F15, keys::F15},
    {Qt::Key_F16, keys::F16},
    {Qt::Key_F17, keys::F17},
    {Qt::Key_F18, keys::F18},
    {Qt::Key_F19, keys::F19},
    {Qt::Key_F20, keys::F20},
};

} // namespace

bool isModifierKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

std::optional<int> keyCodeFor(const QKeyEvent& event)
{
    // On X11 the native scan code is the X key code, never 0 for a real key.
    if (const quint32 xKey = event.nativeScanCode(); xKey > 0 && xKey < 256)
        return keys::keyCodeForXKeyCode(int(xKey));
    for (const auto& [qtKey, keyCode] : qtKeyTable) {
        if (qtKey == event.key())
            return keyCode;
    }
    return std::nullopt;
}

quint64 flagsFor(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= keys::ShiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= keys::CtrlFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= keys::SuperFlag;
    if (modifiers & Qt::AltModifier)
        flags |= keys::AltFlag;
    return flags;
}

} // namespace zv::ShortcutKeyRules
