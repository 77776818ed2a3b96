#pragma once

#include "platform/KeyCodes.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

class KeyboardLayout;

// One global keyboard shortcut: a virtual key code and modifier-flag bits (shift 0x20000, super 0x40000,
// alt 0x80000, ctrl 0x100000). Other bits may be present; every operation here ignores them.
struct KeyShortcut
{
    static constexpr quint64 shift = keys::ShiftFlag;
    static constexpr quint64 super = keys::SuperFlag;
    static constexpr quint64 alt = keys::AltFlag;
    static constexpr quint64 ctrl = keys::CtrlFlag;

    quint32 keyCode = 0;
    quint64 modifiers = 0;

    friend bool operator==(const KeyShortcut&, const KeyShortcut&) = default;

    // The stored form: {"keyCode": n, "modifiers": n}, never empty.
    QByteArray toJson() const;
    // Needs both members as whole numbers within their ranges; other members are ignored.
    static std::optional<KeyShortcut> fromJson(const QByteArray& bytes);

    // Modifier symbols followed directly by the key's name: ⌥Space, ⇧⌘K. Only for the synced "display" field,
    // which other computers read in this form.
    QString displayText(const KeyboardLayout* layout) const;
    // How the desktop spells the shortcut, everywhere it is shown: Ctrl, Alt, Shift and Super joined by "+" before
    // the key's name (Alt+Space, Ctrl+Shift+K).
    QString text(const KeyboardLayout* layout) const;
    // The key's name in the desktop's spelling: Space, Return, PgUp, F5, the layout's character in capitals.
    static QString desktopKeyName(quint32 keyCode, const KeyboardLayout* layout);

    static QString keyName(quint32 keyCode, const KeyboardLayout* layout);
    static QString modifierSymbols(quint64 modifiers);
    // Asks the layout afresh on every call, so that a layout change shows at the next display.
    static std::optional<QString> layoutCharacter(quint32 keyCode, const KeyboardLayout* layout);
    static QString keyEquivalent(quint32 keyCode, const KeyboardLayout* layout);
    // F1 to F20: these may be shortcuts without any modifier.
    static const QSet<quint32>& functionKeyCodes();
};

size_t qHash(const KeyShortcut& shortcut, size_t seed = 0);

} // namespace zv
