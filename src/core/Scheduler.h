#pragma once

#include <QtGlobal>

#include <functional>

namespace zv {

// Main-thread timers. Production runs them on the Qt event loop; tests use a manual scheduler that advances
// virtual time, so that no test waits for a real timer.
class Scheduler
{
public:
    using TimerId = quint64; // 0 is never a valid id

    virtual ~Scheduler() = default;

    // Runs task once, delay seconds from now.
    virtual TimerId after(double delay, std::function<void()> task) = 0;
    // Runs task every interval seconds until cancelled.
    virtual TimerId every(double interval, std::function<void()> task) = 0;
    // Cancelling an unknown, finished or already cancelled timer does nothing.
    virtual void cancel(TimerId id) = 0;
    // Monotonic seconds, for measuring how long something took (not a date).
    virtual double elapsed() const = 0;
};

} // namespace zv
