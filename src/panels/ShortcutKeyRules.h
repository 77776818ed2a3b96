#pragma once

#include "preferences/KeyShortcut.h"

#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace zv {

// What a key press means to a shortcut being recorded. A global shortcut needs Ctrl, Alt or Super, except
// for the function keys, which may stand alone; Delete and Escape without modifiers clear and cancel.
namespace ShortcutKeyRules {

enum class Outcome {
    Record, // `shortcut` becomes the new shortcut
    Clear, // the shortcut is removed
    Cancel, // the shortcut stays as it was
    Refuse, // alert, and go on recording
};

struct Decision
{
    Outcome outcome = Outcome::Refuse;
    std::optional<KeyShortcut> shortcut;

    friend bool operator==(const Decision&, const Decision&) = default;
};

// A global shortcut needs one of these, unless its key is a function key.
inline constexpr quint64 shortcutModifiers = keys::CtrlFlag | keys::AltFlag | keys::SuperFlag;

Decision decide(int keyCode, quint64 flags);

// The system's key code and modifier flags of a key press this process received: the X key code when the event
// carries one (the key's position, whatever the layout), else the key Qt reports. Nothing for a key that has neither.
std::optional<int> keyCodeFor(const QKeyEvent& event);
// A modifier pressed on its own is no key of a shortcut (the press that completes it follows).
bool isModifierKey(const QKeyEvent& event);
quint64 flagsFor(Qt::KeyboardModifiers modifiers);

} // namespace ShortcutKeyRules

} // namespace zv
