#pragma once

namespace zv {

// Keeps what the user types from the applications for a moment and then hands it on, in the order typed, so that
// keys typed while this process's own keys and paste are under way cannot overtake them. Nothing typed is dropped:
// a hold also ends by itself after a short while, whatever becomes of the caller.
class KeyboardHold
{
public:
    virtual ~KeyboardHold() = default;

    // Starts keeping the user's keys; true when they are kept from now on (also when they already were), false
    // when they cannot be, and they go on to the applications as usual.
    virtual bool hold() = 0;
    // Hands the kept keys on, in order, after everything this process posted before the call, and lets the
    // keyboards type into the applications again.
    virtual void release() = 0;
};

} // namespace zv
