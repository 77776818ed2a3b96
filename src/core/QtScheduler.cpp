#include "QtScheduler.h"

#include "Clock.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>

namespace zv {

Date SystemClock::now() const
{
    return Date {QDateTime::currentMSecsSinceEpoch() / 1000.0};
}

QtScheduler::QtScheduler(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
}

QtScheduler::~QtScheduler()
{
    for (auto& [id, timer] : m_timers)
        delete timer;
}

Scheduler::TimerId QtScheduler::after(double delay, std::function<void()> task)
{
    return start(delay, false, std::move(task));
}

Scheduler::TimerId QtScheduler::every(double interval, std::function<void()> task)
{
    return start(interval, true, std::move(task));
}

Scheduler::TimerId QtScheduler::start(double seconds, bool repeating, std::function<void()> task)
{
    const TimerId id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeating);
    // Repeating timers of a second or more fire on whole seconds, so that they wake the process together.
    timer->setTimerType(repeating && seconds >= 1 ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
    timer->setInterval(std::max(0, int(std::lround(seconds * 1000))));
    connect(timer, &QTimer::timeout, this, [this, id, repeating, task = std::move(task)] {
        if (!repeating)
            cancel(id); // forget it first: the task may schedule or cancel timers
        task();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    it->second->deleteLater(); // the timer may be the one whose signal is being delivered
    m_timers.erase(it);
}

double QtScheduler::elapsed() const
{
    return m_clock.nsecsElapsed() / 1e9;
}

} // namespace zv
