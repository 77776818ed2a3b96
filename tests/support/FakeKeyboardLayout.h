#pragma once

#include "platform/KeyboardLayout.h"

#include <QHash>

namespace zv::test {

// A keyboard layout whose keys are whatever the test puts into `characters` (key code to text).
class FakeKeyboardLayout final : public KeyboardLayout
{
public:
    QHash<int, QString> characters;

    std::optional<QString> characterForKeyCode(int keyCode) const override
    {
        auto it = characters.find(keyCode);
        if (it == characters.end())
            return std::nullopt;
        return *it;
    }
};

} // namespace zv::test
