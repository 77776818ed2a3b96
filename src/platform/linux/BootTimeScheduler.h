#pragma once

#include "core/Scheduler.h"

#include <QObject>

#include <memory>
#include <unordered_map>

class QSocketNotifier;

namespace zv {

// Timers that keep counting while the computer sleeps: each one is a timerfd on CLOCK_BOOTTIME, so a wait of an
// hour that spans a night's suspend is due as soon as the computer wakes. Runs on the main thread's event loop.
class BootTimeScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    explicit BootTimeScheduler(QObject* parent = nullptr);
    ~BootTimeScheduler() override;

    TimerId after(double delay, std::function<void()> task) override;
    TimerId every(double interval, std::function<void()> task) override;
    void cancel(TimerId id) override;
    // Seconds on CLOCK_BOOTTIME, sleep included.
    double elapsed() const override;

private:
    struct Timer;

    TimerId start(double seconds, bool repeating, std::function<void()> task);
    void fire(TimerId id);

    TimerId m_nextId = 1;
    std::unordered_map<TimerId, std::unique_ptr<Timer>> m_timers;
};

} // namespace zv
