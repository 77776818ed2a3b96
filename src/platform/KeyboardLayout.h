#pragma once
#include <QString>
#include <optional>
namespace zv {
// The current keyboard layout: which character a key types, and which key types a character.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;
    // Character the key (original virtual key code) types with no modifiers in the current layout; nothing when none.
    virtual std::optional<QString> characterForKeyCode(int keyCode) const = 0;
    // Virtual key code of the key that types `character` without modifiers; nothing when no key does.
    virtual std::optional<int> keyCodeForCharacter(QChar character) const = 0;
};
} // namespace zv
