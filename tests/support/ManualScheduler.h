#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"

#include <map>
#include <utility>

namespace zv::test {

// Virtual time for tests: nothing runs until advance() moves the clock past a timer's due time. It is also the
// wall clock, so dates written by the code under test move with it.
class ManualScheduler final : public Scheduler, public Clock
{
public:
    explicit ManualScheduler(Date start = Date::fromSeconds(1'700'000'000))
        : m_start(start)
    { }

    TimerId after(double delay, std::function<void()> task) override;
    TimerId every(double interval, std::function<void()> task) override;
    void cancel(TimerId id) override;
    double elapsed() const override { return m_now; }
    Date now() const override { return m_start.plus(m_now); }

    // Moves time forward by `seconds`, running every timer that falls due on the way, in due order.
    void advance(double seconds);
    // Runs what is due now (a zero-delay timer) without moving time.
    void runDue() { advance(0); }
    void setWallClock(Date date) { m_start = date.plus(-m_now); }

    int pendingCount() const { return int(m_timers.size()); }
    bool isPending(TimerId id) const;

private:
    struct Timer
    {
        TimerId id;
        double interval; // 0 for one-shot timers
        std::function<void()> task;
    };

    TimerId add(double due, double interval, std::function<void()> task);

    Date m_start;
    double m_now = 0;
    TimerId m_nextId = 1;
    // Keyed by (due time, id) so that timers due together run in the order they were made.
    std::multimap<std::pair<double, TimerId>, Timer> m_timers;
};

} // namespace zv::test
