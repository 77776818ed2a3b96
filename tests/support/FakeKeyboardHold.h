#pragma once

#include "core/Scheduler.h"
#include "platform/KeyboardHold.h"

#include <functional>
#include <optional>

namespace zv::test {

// Says whether the user's keys are held; `refuse` makes every hold fail, as when another program has the keyboard.
// With a scheduler and a `grabDelay`, the keys are taken only that long after they were first asked for, as on a
// busy machine, and a hold() that comes earlier finds them not taken.
class FakeKeyboardHold final : public KeyboardHold
{
public:
    FakeKeyboardHold() = default;
    FakeKeyboardHold(const Scheduler& clock, double grabDelay)
        : m_clock(&clock)
        , m_grabDelay(grabDelay)
    { }

    void ask() override
    {
        ++asks;
        if (!m_askedAt)
            m_askedAt = now();
    }
    bool isAnswered() const override { return !m_askedAt || now() >= *m_askedAt + m_grabDelay; }
    bool hold() override
    {
        ask();
        if (refuse || !isAnswered()) {
            m_askedAt.reset();
            return false;
        }
        change(true);
        return true;
    }
    void release() override
    {
        m_askedAt.reset();
        change(false);
    }

    bool refuse = false;
    bool holding = false;
    int asks = 0;
    // Called on every start and end of a hold, with the new state.
    std::function<void(bool)> onChange;

private:
    double now() const { return m_clock ? m_clock->elapsed() : 0; }
    void change(bool now)
    {
        holding = now;
        if (onChange)
            onChange(now);
    }

    const Scheduler* m_clock = nullptr;
    double m_grabDelay = 0;
    std::optional<double> m_askedAt;
};

} // namespace zv::test
