#pragma once

namespace zv {

// Keeps what the user types from the applications for a moment and then hands it on, in the order typed, so that
// keys typed while this process's own keys and paste are under way cannot overtake them. Nothing typed is dropped:
// a hold also ends by itself after a short while, whatever becomes of the caller.
class KeyboardHold
{
public:
    virtual ~KeyboardHold() = default;

    // Starts taking the user's keys without waiting for them to be taken: taking them can outlast the moment
    // before an insertion on a busy machine. hold() then finds them taken, or waits for the answer.
    virtual void ask() = 0;
    // Whether the last ask has its answer (taken or refused), so that hold() returns at once. True when nothing
    // was asked.
    virtual bool isAnswered() const = 0;
    // Keeps the user's keys (asking first when nothing was asked); true when they are kept from now on (also when
    // they already were), false when they cannot be, and they go on to the applications as usual.
    virtual bool hold() = 0;
    // Hands the kept keys on, in order, after everything this process posted before the call, and lets the
    // keyboards type into the applications again. Also drops an ask not answered yet.
    virtual void release() = 0;
};

} // namespace zv
