#pragma once

#include "platform/KeyboardHold.h"

#include <functional>

namespace zv::test {

// Says whether the user's keys are held; `refuse` makes every hold fail, as when another program has the keyboard.
class FakeKeyboardHold final : public KeyboardHold
{
public:
    bool hold() override
    {
        if (refuse)
            return false;
        change(true);
        return true;
    }
    void release() override { change(false); }

    bool refuse = false;
    bool holding = false;
    // Called on every start and end of a hold, with the new state.
    std::function<void(bool)> onChange;

private:
    void change(bool now)
    {
        holding = now;
        if (onChange)
            onChange(now);
    }
};

} // namespace zv::test
