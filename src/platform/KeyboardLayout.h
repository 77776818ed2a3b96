#pragma once
#include <QString>
#include <optional>
namespace zv {
// The current keyboard layout: which character a key types.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;
    // Character the key (original virtual key code) types with no modifiers in the current layout; nothing when none.
    virtual std::optional<QString> characterForKeyCode(int keyCode) const = 0;
};
} // namespace zv
